#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

class QObject;

// Downloads the resource at url into the file at path: true when the whole body
// of a 2xx answer was written, false on any failure (no message). The body goes
// to a new file of this call's own beside path and is renamed onto path only when
// complete and synced: a failure leaves the old file as it was, and a link at path
// is replaced, never written through. written, when given, receives the body, so
// that a caller need not read back a file another program may replace meanwhile.
// Waits in a local event loop on the calling (GUI) thread, so the window keeps
// working; callers guard their own re-entry.
// timeoutMs is the connect and inactivity limit (Environment::downloadTimeoutMs);
// the whole download, redirects included, is given at most four times as long.
// A redirect is followed only to the same scheme, host and port, at most
// DownloadMaxRedirects times; any other one fails the download.
bool DownloadToFile(const QString &url, const QString &path, int timeoutMs, QByteArray *written = nullptr);

// The same, telling a local fault (the file could not be made, written or put in
// place: a read-only folder, a full disk) from a failed download.
enum class DownloadResult { Done, DownloadFailed, FileFailed };
DownloadResult DownloadToFileWithResult(const QString &url, const QString &path, int timeoutMs,
                                        QByteArray *written = nullptr);

// The same without waiting: returns at once, and done(ok) runs later from the
// event loop. The download belongs to context: destroying it cancels the
// download, and done is then never called.
void DownloadToFileInBackground(const QString &url, const QString &path, int timeoutMs, QObject *context,
                                std::function<void(bool)> done);

inline constexpr int DownloadMaxRedirects = 5;

// Larger bodies are refused, as soon as they pass it: both feeds are a few kilobytes.
inline constexpr qint64 DownloadMaxBytes = 4 * 1024 * 1024;
