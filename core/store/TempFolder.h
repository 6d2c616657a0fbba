#pragma once
#include <QString>

// The folder every file of the program lives in, ending with the separator.
// On a system whose temporary folder is shared by all users this is a private
// per-user folder "tarvena-<uid>" (mode 0700) inside it; a folder that is a link
// or belongs to another user is refused with std::runtime_error, whose message
// (Turkish, UTF-8) names the folder and the reason.
// Called anew at every use: nothing caches it.
QString TempFolderPath();
