#include "core/net/DownloadToFile.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <memory>

bool DownloadToFile(const QString &url, const QString &path, int timeoutMs)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;

    // Written beside the target and renamed into place only when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs);
    // The feeds are fetched from compiled hosts: a moved path on the same server is
    // followed, but no answer may send the program to another server or scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(DownloadMaxRedirects);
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
    auto isRedirect = [&] {
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return code >= 300 && code < 400;
    };
    // Compared with the first address: the reply's own already names the target.
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl &target) {
        if (target.scheme().compare(scheme, Qt::CaseInsensitive) == 0
            && target.host().compare(address.host(), Qt::CaseInsensitive) == 0
            && target.port(defaultPort) == address.port(defaultPort))
            emit reply->redirectAllowed();
        else
            fail();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        // A redirect's own body is never the file, whether it is followed or not.
        if (isRedirect())
            return;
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
        if (file.write(chunk) != chunk.size())
            fail();
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64, qint64 total) {
        if (total > DownloadMaxBytes)
            fail();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer time-out only watches inactivity; a trickling server is cut off here.
    QTimer::singleShot(4 * timeoutMs, &loop, fail);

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
    if (received > DownloadMaxBytes || file.write(rest) != rest.size())
        return false;
    return file.commit();
}
