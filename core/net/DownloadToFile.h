#pragma once
#include <QString>
#include <QtGlobal>

// Downloads the resource at url into the file at path: true when the whole body
// of a 2xx answer was written, false on any failure (no message). The file is
// replaced whole or left as it was. Waits in a local event loop on the calling
// (GUI) thread, so the window keeps working; callers guard their own re-entry.
// timeoutMs is the connect and inactivity limit (Environment::downloadTimeoutMs);
// the whole download is given at most four times as long.
bool DownloadToFile(const QString &url, const QString &path, int timeoutMs);

// Larger bodies are refused: both feeds are a few kilobytes.
inline constexpr qint64 DownloadMaxBytes = 4 * 1024 * 1024;
