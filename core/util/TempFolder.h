#pragma once
#include <QString>

#include <stdexcept>

// The folder cannot be used; what() is a Turkish sentence for the user (UTF-8)
// naming the folder and what to do.
class TempFolderError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The folder every file of the program lives in, ending with the separator.
// On a system whose temporary folder is shared by all users this is a private
// per-user folder "tarvena-<uid>" (mode 0700) inside it; a folder that is a link,
// belongs to another user or is writable by others is refused with TempFolderError,
// whose message (Turkish, UTF-8) names the folder and the reason.
// Called anew at every use: nothing caches it. base: the temporary folder to make
// it in; empty for the system's (TMPDIR honoured).
QString TempFolderPath(const QString &base = {});
