#include "core/net/HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

// A rate page is a few hundred kilobytes at most; anything larger is a server gone
// wrong, and a run holds 22 copies of its page until it cuts them.
constexpr qint64 MaxBodyBytes = 2 * 1024 * 1024;

} // namespace

HttpClient::HttpClient(int timeoutMs)
    : m_manager(std::make_unique<QNetworkAccessManager>())
    , m_timeoutMs(timeoutMs)
{
    m_manager->setProxy(QNetworkProxy::NoProxy);
    // Redirects are not followed: a moved page is a failed download.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() = default;

QByteArray HttpClient::Get(const QString &hostPort, const QString &pathAndQuery, QDeadlineTimer deadline)
{
    if (deadline.hasExpired())
        throw HttpError("Time allowed for the update is over: " + (hostPort + pathAndQuery).toStdString());
    const QUrl url(QStringLiteral("http://") + hostPort + pathAndQuery);
    if (!url.isValid() || url.host().isEmpty())
        throw HttpError("Invalid address: " + url.toString().toStdString());

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("text/html, */*"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/html"));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(timeoutMs());

    std::unique_ptr<QNetworkReply> reply(m_manager->get(request));
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&reply, &tooLarge](qint64 received, qint64 total) {
                         if (!tooLarge && (received > MaxBodyBytes || total > MaxBodyBytes)) {
                             tooLarge = true;
                             // Not from within the reply's own signal: queued to the loop below.
                             QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
                         }
                     });
    // This thread has no event loop of its own; the reply needs one to progress.
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer time-out only watches inactivity; a server that trickles its page
    // would otherwise hold the run, and a closing window waiting for it, for good.
    bool tooSlow = false;
    bool pastDeadline = false;
    const qint64 ownLimit = 4 * qint64(timeoutMs());
    const qint64 remaining = deadline.remainingTime(); // -1: forever
    const bool deadlineFirst = remaining >= 0 && remaining < ownLimit;
    QTimer::singleShot(std::chrono::milliseconds(deadlineFirst ? remaining : ownLimit), &loop,
                       [&reply, &tooSlow, &pastDeadline, deadlineFirst] {
                           (deadlineFirst ? pastDeadline : tooSlow) = true;
                           reply->abort();
                       });
    // A worker asked to stop (the window is closing) gives up the download under
    // way at once rather than when the server is done with it.
    bool interrupted = false;
    QTimer stopWatch;
    stopWatch.setInterval(50);
    QObject::connect(&stopWatch, &QTimer::timeout, &loop, [&reply, &interrupted] {
        if (QThread::currentThread()->isInterruptionRequested()) {
            interrupted = true;
            reply->abort();
        }
    });
    stopWatch.start();
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    stopWatch.stop();

    if (tooLarge)
        throw HttpError("Response too large: " + url.toString().toStdString());
    if (tooSlow)
        throw HttpError("Response too slow: " + url.toString().toStdString());
    if (interrupted)
        throw HttpError("Stopped: " + url.toString().toStdString());
    if (pastDeadline)
        throw HttpError("Time allowed for the update is over: " + url.toString().toStdString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        // A 4xx/5xx answer is reported as an error too; the status is checked below either way.
        throw HttpError(reply->errorString().toStdString(), status);
    }
    if (status < 200 || status > 299)
        throw HttpError("HTTP status " + std::to_string(status) + ": " + url.toString().toStdString(), status);
    return reply->readAll();
}
