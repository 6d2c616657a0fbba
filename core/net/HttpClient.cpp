#include "core/net/HttpClient.h"

#include "core/net/ThreadNetwork.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

HttpClient::HttpClient(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

HttpClient::~HttpClient() = default;

namespace {

using Kind = HttpError::Kind;

// The kind of a failure Qt reported, the request's own limits aside.
Kind KindOfReplyError(QNetworkReply::NetworkError error, bool answered)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::OperationCanceledError: // the transfer time-out: nothing came for too long
    case QNetworkReply::TimeoutError:
        if (!answered)
            return Kind::NoAnswer;
        return error == QNetworkReply::RemoteHostClosedError ? Kind::CutShort : Kind::TooSlow;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return answered ? Kind::CutShort : Kind::BadAnswer;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return Kind::Proxy;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return Kind::ProxyLogin;
    default:
        return Kind::NoConnection;
    }
}

// Whether requests for url go through a proxy: Qt then reports a proxy it cannot
// reach as an unreachable server.
bool Proxied(QNetworkAccessManager &manager, const QUrl &url)
{
    QNetworkProxyFactory *factory = manager.proxyFactory();
    if (!factory)
        return false;
    const QList<QNetworkProxy> proxies = factory->queryProxy(QNetworkProxyQuery(url));
    return !proxies.isEmpty() && proxies.first().type() != QNetworkProxy::NoProxy
        && proxies.first().type() != QNetworkProxy::DefaultProxy;
}

// A validator is sent back as it came; one no server would send is not kept.
constexpr qsizetype MaxValidatorBytes = 200;

PageValidators validatorsOf(const QNetworkReply &reply)
{
    const auto keep = [](const QByteArray &value) {
        return value.size() <= MaxValidatorBytes ? value : QByteArray();
    };
    return {keep(reply.rawHeader(QByteArrayLiteral("Last-Modified"))), keep(reply.rawHeader(QByteArrayLiteral("ETag")))};
}

} // namespace

QByteArray HttpClient::Get(const QString &hostPort, const QString &pathAndQuery, QDeadlineTimer deadline)
{
    return GetIfChanged(hostPort, pathAndQuery, {}, deadline).body;
}

HttpAnswer HttpClient::GetIfChanged(const QString &hostPort, const QString &pathAndQuery, const PageValidators &known,
                                    QDeadlineTimer deadline)
{
    if (deadline.hasExpired())
        throw HttpError(Kind::TimeUp, "Time allowed for the update is over: " + (hostPort + pathAndQuery).toStdString());
    const QUrl url(QStringLiteral("http://") + hostPort + pathAndQuery);
    if (!url.isValid() || url.host().isEmpty())
        throw HttpError(Kind::NoConnection, "Invalid address: " + url.toString().toStdString());
    const std::string where = url.toString().toStdString();

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("text/html, */*"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/html"));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs());
    if (!known.lastModified.isEmpty())
        request.setRawHeader(QByteArrayLiteral("If-Modified-Since"), known.lastModified);
    if (!known.etag.isEmpty())
        request.setRawHeader(QByteArrayLiteral("If-None-Match"), known.etag);

    QNetworkAccessManager &manager = ThreadNetworkManager(NetworkUse::Pages);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // Set before the first bytes arrive: Qt's HTTP thread then holds no more than
    // this ahead of us, whatever the server sends.
    reply->setReadBufferSize(NetworkReadBufferBytes);

    // The reply is stopped the moment a limit is passed; the first reason wins.
    std::optional<Kind> ownEnd;
    auto stop = [&reply, &ownEnd](Kind why) {
        if (ownEnd)
            return;
        ownEnd = why;
        reply->abort();
    };

    QByteArray body;
    bool answered = false;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        answered = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > MaxBodyBytes)
            stop(Kind::TooLarge);
        else if (length.isValid())
            body.reserve(qsizetype(length.toLongLong()));
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        answered = true;
        // Checked before the bytes are taken: the body never grows past the limit.
        if (body.size() + reply->bytesAvailable() > MaxBodyBytes)
            return stop(Kind::TooLarge);
        body += reply->readAll();
    });

    // This thread has no event loop of its own; the reply needs one to progress.
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer time-out only watches inactivity; a server that trickles its page
    // would otherwise hold the run, and a closing window waiting for it, for good.
    const qint64 ownLimit = 4 * qint64(timeoutMs());
    const qint64 remaining = deadline.remainingTime(); // -1: forever
    const bool deadlineFirst = remaining >= 0 && remaining < ownLimit;
    QTimer::singleShot(std::chrono::milliseconds(deadlineFirst ? remaining : ownLimit), &loop,
                       [&stop, deadlineFirst] { stop(deadlineFirst ? Kind::TimeUp : Kind::TooSlow); });
    // A worker asked to stop (the window is closing) gives up the download under
    // way at once rather than when the server is done with it.
    QTimer stopWatch;
    stopWatch.setInterval(50);
    QObject::connect(&stopWatch, &QTimer::timeout, &loop, [&stop] {
        if (QThread::currentThread()->isInterruptionRequested())
            stop(Kind::Stopped);
    });
    stopWatch.start();
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    stopWatch.stop();

    if (ownEnd) {
        switch (*ownEnd) {
        case Kind::TooLarge: throw HttpError(Kind::TooLarge, "Response too large: " + where);
        case Kind::TooSlow: throw HttpError(Kind::TooSlow, "Response too slow: " + where);
        case Kind::Stopped: throw HttpError(Kind::Stopped, "Stopped: " + where);
        default: throw HttpError(Kind::TimeUp, "Time allowed for the update is over: " + where);
        }
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answered = answered || status > 0;
    if (reply->error() != QNetworkReply::NoError) {
        if (reply->error() == QNetworkReply::ProxyAuthenticationRequiredError || status == 407)
            throw HttpError(Kind::ProxyLogin, "Proxy asks for a login: " + where);
        // A 4xx/5xx answer is reported as an error too: its status says more than the error.
        if (status > 0 && (status < 200 || status > 299))
            throw HttpError(Kind::Status, "HTTP status " + std::to_string(status) + ": " + where, status);
        Kind kind = KindOfReplyError(reply->error(), answered);
        if (!answered && (kind == Kind::NoConnection || kind == Kind::NoAnswer)
            && Proxied(ThreadNetworkManager(NetworkUse::Pages), url))
            kind = Kind::Proxy;
        throw HttpError(kind, reply->errorString().toStdString() + ": " + where);
    }
    HttpAnswer answer;
    answer.validators = validatorsOf(*reply);
    // Unchanged only as an answer to validators sent: a 304 out of the blue is no page.
    if (status == 304 && !known.isEmpty()) {
        answer.notModified = true;
        if (answer.validators.isEmpty())
            answer.validators = known;
        return answer;
    }
    if (status < 200 || status > 299)
        throw HttpError(Kind::Status, "HTTP status " + std::to_string(status) + ": " + where, status);
    if (body.size() + reply->bytesAvailable() > MaxBodyBytes)
        throw HttpError(Kind::TooLarge, "Response too large: " + where);
    body += reply->readAll();
    // A connection closed before the declared length is no page, whatever Qt made of
    // it. Only an unencoded body's length can be compared with what arrived.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && !reply->hasRawHeader("Content-Encoding") && body.size() < length.toLongLong())
        throw HttpError(Kind::CutShort, "Body cut short (" + std::to_string(body.size()) + " of "
                                            + std::to_string(length.toLongLong()) + " bytes): " + where);
    answer.body = std::move(body);
    return answer;
}
