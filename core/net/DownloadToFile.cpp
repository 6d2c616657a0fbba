#include "core/net/DownloadToFile.h"

#include "core/net/ThreadNetwork.h"
#include "core/store/PrivateFile.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace {

// A download is over within four time-outs; a temporary file older than this
// belongs to a program that was killed.
constexpr qint64 LeftoverAgeSeconds = 600;

// One download into one file, owned by the caller's context object: destroying
// the context cancels it, and its end is then never reported.
class FileDownload final : public QObject
{
public:
    FileDownload(const QString &path, int timeoutMs, QObject *context, std::function<void(DownloadResult)> done,
                 QByteArray *written)
        : QObject(context)
        , m_path(path)
        , m_done(std::move(done))
        , m_timeoutMs(timeoutMs)
        , m_written(written)
    {
    }

    ~FileDownload() override { dropReply(); }

    void start(const QString &url)
    {
        const QUrl address(url, QUrl::StrictMode);
        const QString scheme = address.scheme().toLower();
        // Written to a file of this download's own, beside the target, and renamed
        // into place only when complete: a failure keeps the old copy, and programs
        // sharing the folder never write into or delete each other's file.
        if (address.isValid() && !address.host().isEmpty()
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
            RemovePrivateLeftovers(m_path, LeftoverAgeSeconds);
            m_file = std::make_unique<PrivateFileReplacement>(m_path);
        }
        if (!m_file || !m_file->isOpen()) {
            const DownloadResult result = m_file ? DownloadResult::FileFailed : DownloadResult::DownloadFailed;
            // Reported from the event loop like every other end, never from within start.
            QMetaObject::invokeMethod(this, [this, result] { finish(result); }, Qt::QueuedConnection);
            return;
        }
        m_origin = address;
        get(address);
        // The transfer time-out only watches inactivity; a trickling server is cut off here.
        QTimer::singleShot(4 * m_timeoutMs, this, [this] { fail(); });
    }

private:
    // The feeds are fetched from compiled hosts: a moved path on the same server is
    // followed, but no answer may send the program to another server or scheme.
    // Followed here, one answer per reply, so that nothing of a redirect's answer
    // (its body, its length) is taken for the page's.
    void get(const QUrl &address)
    {
        QNetworkRequest request(address);
        request.setTransferTimeout(m_timeoutMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // The manager is shared by every download of the thread; each used to start
        // without cookies, and still does.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        QNetworkAccessManager &manager = ThreadNetworkManager(NetworkUse::Feeds);
        m_reply = manager.get(request);
        // Qt's HTTP thread holds no more than this ahead of readChunk, whatever the server sends.
        m_reply->setReadBufferSize(NetworkReadBufferBytes);
        connect(m_reply, &QNetworkReply::readyRead, this, &FileDownload::readChunk);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (!isRedirect() && length.isValid() && length.toLongLong() > DownloadMaxBytes)
                fail();
        });
        connect(m_reply, &QNetworkReply::finished, this, &FileDownload::replyFinished);
    }

    // The next address of a redirect this download may follow; none otherwise.
    std::optional<QUrl> redirectTarget() const
    {
        // The raw field: Qt's parsed one takes no relative address.
        const QUrl location(QString::fromUtf8(m_reply->rawHeader("Location")), QUrl::StrictMode);
        if (!location.isValid() || location.isEmpty())
            return std::nullopt;
        const QUrl next = m_reply->url().resolved(location);
        const auto port = [](const QUrl &url) { return url.port(url.scheme().toLower() == u"https" ? 443 : 80); };
        if (next.scheme().compare(m_origin.scheme(), Qt::CaseInsensitive) != 0
            || next.host().compare(m_origin.host(), Qt::CaseInsensitive) != 0 || port(next) != port(m_origin))
            return std::nullopt;
        return next;
    }

    bool statusOk() const
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int code = status.toInt();
        return !status.isValid() || (code >= 200 && code < 300);
    }

    // The reply is stopped at once, so that no more bytes arrive; its end is
    // reported from the event loop, as the caller may end this object meanwhile.
    void fail(DownloadResult result = DownloadResult::DownloadFailed)
    {
        if (!m_reply)
            return;
        dropReply();
        QMetaObject::invokeMethod(this, [this, result] { finish(result); }, Qt::QueuedConnection);
    }

    // Our signals go first: the abort reports the reply's end, which is not ours to report.
    void dropReply()
    {
        QNetworkReply *reply = std::exchange(m_reply, nullptr);
        if (!reply)
            return;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        // The manager is the thread's and outlives this download.
        reply->deleteLater();
    }

    bool isRedirect() const
    {
        const int code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return code >= 300 && code < 400;
    }

    void readChunk()
    {
        const QByteArray chunk = m_reply->readAll();
        // A redirect's own body is never the file, whether it is followed or not.
        if (isRedirect())
            return;
        m_received += chunk.size();
        if (m_received > DownloadMaxBytes)
            return fail();
        if (m_failed)
            return;
        if (!statusOk()) {
            // The reply has its error already; an abort on top would report a second one.
            m_failed = true;
            return;
        }
        if (!m_file->write(chunk))
            fail(DownloadResult::FileFailed);
        else if (m_written)
            m_body.append(chunk);
    }

    void replyFinished()
    {
        if (!m_failed && isRedirect()) {
            const std::optional<QUrl> next = redirectTarget();
            if (!next || ++m_redirects > DownloadMaxRedirects)
                return finish(DownloadResult::DownloadFailed);
            dropReply();
            return get(*next);
        }
        if (m_failed || m_reply->error() != QNetworkReply::NoError || !statusOk())
            return finish(DownloadResult::DownloadFailed);
        const QByteArray rest = m_reply->readAll();
        m_received += rest.size();
        if (m_received > DownloadMaxBytes)
            return finish(DownloadResult::DownloadFailed);
        // A connection closed before the declared length is no feed.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && !m_reply->hasRawHeader("Content-Encoding") && m_received < length.toLongLong())
            return finish(DownloadResult::DownloadFailed);
        if (!m_file->write(rest) || !m_file->commit())
            return finish(DownloadResult::FileFailed);
        if (m_written)
            *m_written = m_body + rest;
        finish(DownloadResult::Done);
    }

    void finish(DownloadResult result)
    {
        if (!m_done)
            return;
        const std::function<void(DownloadResult)> done = std::exchange(m_done, nullptr);
        if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
            disconnect(reply, nullptr, this, nullptr);
            reply->deleteLater();
        }
        deleteLater();
        // Last: the caller may end the context, and this object with it.
        done(result);
    }

    QString m_path;
    std::unique_ptr<PrivateFileReplacement> m_file;
    std::function<void(DownloadResult)> m_done;
    int m_timeoutMs;
    QByteArray *m_written;
    QByteArray m_body;
    QNetworkReply *m_reply = nullptr;
    qint64 m_received = 0;
    QUrl m_origin;
    int m_redirects = 0;
    bool m_failed = false;
};

} // namespace

void DownloadToFileInBackground(const QString &url, const QString &path, int timeoutMs, QObject *context,
                                std::function<void(bool)> done)
{
    (new FileDownload(path, timeoutMs, context,
                      [done = std::move(done)](DownloadResult result) { done(result == DownloadResult::Done); },
                      nullptr))
        ->start(url);
}

DownloadResult DownloadToFileWithResult(const QString &url, const QString &path, int timeoutMs, QByteArray *written)
{
    std::optional<DownloadResult> result;
    QEventLoop loop;
    {
        QObject context;
        (new FileDownload(path, timeoutMs, &context, [&](DownloadResult end) {
            result = end;
            loop.quit();
        }, written))->start(url);
        loop.exec();
        // Without a result the application is quitting and ended every loop: the
        // context's end cancels the download.
    }
    return result.value_or(DownloadResult::DownloadFailed);
}

bool DownloadToFile(const QString &url, const QString &path, int timeoutMs, QByteArray *written)
{
    return DownloadToFileWithResult(url, path, timeoutMs, written) == DownloadResult::Done;
}
