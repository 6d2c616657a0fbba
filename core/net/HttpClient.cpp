#include "core/net/HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <atomic>

namespace {

std::atomic<int> g_timeoutMs{15000};

// A rate page is a few hundred kilobytes at most; anything larger is a server gone
// wrong, and a run holds 22 copies of its page until it cuts them.
constexpr qint64 MaxBodyBytes = 2 * 1024 * 1024;

} // namespace

HttpClient::HttpClient()
    : m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setProxy(QNetworkProxy::NoProxy);
    // Redirects are not followed: a moved page is a failed download.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() = default;

int HttpClient::timeoutMs()
{
    return g_timeoutMs.load();
}

void HttpClient::setTimeoutMsForTesting(int milliseconds)
{
    g_timeoutMs.store(milliseconds);
}

QByteArray HttpClient::Get(const QString &hostPort, const QString &pathAndQuery)
{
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
    QTimer::singleShot(4 * timeoutMs(), &loop, [&reply, &tooSlow] {
        tooSlow = true;
        reply->abort();
    });
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (tooLarge)
        throw HttpError("Response too large: " + url.toString().toStdString());
    if (tooSlow)
        throw HttpError("Response too slow: " + url.toString().toStdString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        // A 4xx/5xx answer is reported as an error too; the status is checked below either way.
        throw HttpError(reply->errorString().toStdString(), status);
    }
    if (status < 200 || status > 299)
        throw HttpError("HTTP status " + std::to_string(status) + ": " + url.toString().toStdString(), status);
    return reply->readAll();
}
