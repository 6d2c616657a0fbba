#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

class QObject;

// Downloads the resource at url into the file at path: true when the whole body
// of a 2xx answer was written, false on any failure (no message). The file is
// replaced whole or left as it was. Waits in a local event loop on the calling
// (GUI) thread, so the window keeps working; callers guard their own re-entry.
bool DownloadToFile(const QString &url, const QString &path);

// The same without waiting: returns at once, and done(ok) runs later from the
// event loop. The download belongs to context: destroying it cancels the
// download, and done is then never called.
void DownloadToFileInBackground(const QString &url, const QString &path, QObject *context,
                                std::function<void(bool)> done);

// Connect and inactivity limit of a download, in milliseconds (15000); a whole
// download is given at most four times as long.
int DownloadTimeoutMs();
void SetDownloadTimeoutMsForTesting(int milliseconds);

// Larger bodies are refused: both feeds are a few kilobytes.
inline constexpr qint64 DownloadMaxBytes = 4 * 1024 * 1024;
