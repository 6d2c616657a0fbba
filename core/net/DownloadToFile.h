#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Downloads the resource at url into the file at path: true when the whole body
// of a 2xx answer was written, false on any failure (no message). The body goes
// to a new file of this call's own beside path and is renamed onto path only when
// complete and synced: a failure leaves the old file as it was, and a link at path
// is replaced, never written through. written, when given, receives the body, so
// that a caller need not read back a file another program may replace meanwhile.
// Waits in a local event loop on the calling (GUI) thread, so the window keeps
// working; callers guard their own re-entry.
bool DownloadToFile(const QString &url, const QString &path, QByteArray *written = nullptr);

// Connect and inactivity limit of a download, in milliseconds (15000); a whole
// download is given at most four times as long.
int DownloadTimeoutMs();
void SetDownloadTimeoutMsForTesting(int milliseconds);

// Larger bodies are refused: both feeds are a few kilobytes.
inline constexpr qint64 DownloadMaxBytes = 4 * 1024 * 1024;
