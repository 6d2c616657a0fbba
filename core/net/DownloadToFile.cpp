#include "core/net/DownloadToFile.h"

#include "core/store/PrivateFile.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>

namespace {
std::atomic<int> g_timeoutMs{15000};

// A download is over within four time-outs; a temporary file older than this
// belongs to a program that was killed.
constexpr qint64 LeftoverAgeSeconds = 600;
}

int DownloadTimeoutMs()
{
    return g_timeoutMs.load();
}

void SetDownloadTimeoutMsForTesting(int milliseconds)
{
    g_timeoutMs.store(milliseconds);
}

bool DownloadToFile(const QString &url, const QString &path, QByteArray *written)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;

    // Written to a file of this download's own, beside the target, and renamed
    // into place only when complete: a failure keeps the old copy, and programs
    // sharing the folder never write into or delete each other's file.
    RemovePrivateLeftovers(path, LeftoverAgeSeconds);
    PrivateFileReplacement file(path);
    if (!file.isOpen())
        return false;
    QByteArray body;

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setTransferTimeout(DownloadTimeoutMs());
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    bool failed = false;
    bool aborting = false;
    qint64 received = 0;
    QEventLoop loop;
    // Aborted from the event loop: aborting inside the reply's own signals upsets its bookkeeping.
    auto fail = [&] {
        failed = true;
        if (aborting)
            return;
        aborting = true;
        QMetaObject::invokeMethod(
            reply.get(), [r = reply.get()] { if (!r->isFinished()) r->abort(); }, Qt::QueuedConnection);
    };
    auto statusOk = [&] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int code = status.toInt();
        return !status.isValid() || (code >= 200 && code < 300);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (received > DownloadMaxBytes)
            return fail();
        if (failed)
            return;
        if (!statusOk()) {
            // The reply has its error already; an abort on top would report a second one.
            failed = true;
            return;
        }
        if (!file.write(chunk))
            fail();
        else if (written)
            body.append(chunk);
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64, qint64 total) {
        if (total > DownloadMaxBytes)
            fail();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer time-out only watches inactivity; a trickling server is cut off here.
    QTimer::singleShot(4 * DownloadTimeoutMs(), &loop, fail);

    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished()) {
        // The application is quitting and ended every loop: give up.
        reply->abort();
        return false;
    }
    if (failed || reply->error() != QNetworkReply::NoError || !statusOk())
        return false;
    const QByteArray rest = reply->readAll();
    received += rest.size();
    if (received > DownloadMaxBytes || !file.write(rest))
        return false;
    if (!file.commit())
        return false;
    if (written)
        *written = body + rest;
    return true;
}
