#include "core/net/DownloadToFile.h"

#include "core/store/PrivateFile.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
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
    FileDownload(const QString &path, int timeoutMs, QObject *context, std::function<void(bool)> done,
                 QByteArray *written)
        : QObject(context)
        , m_path(path)
        , m_done(std::move(done))
        , m_timeoutMs(timeoutMs)
        , m_written(written)
    {
    }

    ~FileDownload() override
    {
        if (m_reply) {
            disconnect(m_reply, nullptr, this, nullptr);
            m_reply->abort();
        }
    }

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
            // Reported from the event loop like every other end, never from within start.
            QMetaObject::invokeMethod(this, [this] { finish(false); }, Qt::QueuedConnection);
            return;
        }
        auto *manager = new QNetworkAccessManager(this);
        QNetworkRequest request(address);
        request.setTransferTimeout(m_timeoutMs);
        // The feeds are fetched from compiled hosts: a moved path on the same server is
        // followed, but no answer may send the program to another server or scheme.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        request.setMaximumRedirectsAllowed(DownloadMaxRedirects);
        m_reply = manager->get(request);
        connect(m_reply, &QNetworkReply::readyRead, this, &FileDownload::readChunk);
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64, qint64 total) {
            if (total > DownloadMaxBytes)
                fail();
        });
        connect(m_reply, &QNetworkReply::finished, this, &FileDownload::replyFinished);
        // The transfer time-out only watches inactivity; a trickling server is cut off here.
        QTimer::singleShot(4 * m_timeoutMs, this, [this] { fail(); });
    }

private:
    bool statusOk() const
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int code = status.toInt();
        return !status.isValid() || (code >= 200 && code < 300);
    }

    // Aborted from the event loop: aborting inside the reply's own signals upsets its bookkeeping.
    void fail()
    {
        m_failed = true;
        if (m_aborting || !m_reply)
            return;
        m_aborting = true;
        QMetaObject::invokeMethod(
            m_reply, [r = m_reply] { if (!r->isFinished()) r->abort(); }, Qt::QueuedConnection);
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
            fail();
        else if (m_written)
            m_body.append(chunk);
    }

    void replyFinished()
    {
        if (m_failed || m_reply->error() != QNetworkReply::NoError || !statusOk())
            return finish(false);
        const QByteArray rest = m_reply->readAll();
        m_received += rest.size();
        if (m_received > DownloadMaxBytes || !m_file->write(rest) || !m_file->commit())
            return finish(false);
        if (m_written)
            *m_written = m_body + rest;
        finish(true);
    }

    void finish(bool ok)
    {
        if (!m_done)
            return;
        const std::function<void(bool)> done = std::exchange(m_done, nullptr);
        if (m_reply) {
            disconnect(m_reply, nullptr, this, nullptr);
            m_reply = nullptr;
        }
        deleteLater();
        // Last: the caller may end the context, and this object with it.
        done(ok);
    }

    QString m_path;
    std::unique_ptr<PrivateFileReplacement> m_file;
    std::function<void(bool)> m_done;
    int m_timeoutMs;
    QByteArray *m_written;
    QByteArray m_body;
    QNetworkReply *m_reply = nullptr;
    qint64 m_received = 0;
    bool m_failed = false;
    bool m_aborting = false;
};

} // namespace

void DownloadToFileInBackground(const QString &url, const QString &path, int timeoutMs, QObject *context,
                                std::function<void(bool)> done)
{
    (new FileDownload(path, timeoutMs, context, std::move(done), nullptr))->start(url);
}

bool DownloadToFile(const QString &url, const QString &path, int timeoutMs, QByteArray *written)
{
    std::optional<bool> result;
    QEventLoop loop;
    {
        QObject context;
        (new FileDownload(path, timeoutMs, &context, [&](bool ok) {
            result = ok;
            loop.quit();
        }, written))->start(url);
        loop.exec();
        // Without a result the application is quitting and ended every loop: the
        // context's end cancels the download.
    }
    return result.value_or(false);
}
