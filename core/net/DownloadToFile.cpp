#include "core/net/DownloadToFile.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <optional>
#include <utility>

namespace {
std::atomic<int> g_timeoutMs{15000};
}

int DownloadTimeoutMs()
{
    return g_timeoutMs.load();
}

void SetDownloadTimeoutMsForTesting(int milliseconds)
{
    g_timeoutMs.store(milliseconds);
}

namespace {

// One download into one file, owned by the caller's context object: destroying
// the context cancels it, and its end is then never reported.
class FileDownload final : public QObject
{
public:
    FileDownload(const QString &path, QObject *context, std::function<void(bool)> done)
        : QObject(context)
        , m_file(path)
        , m_done(std::move(done))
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
        // Written beside the target and renamed into place only when complete.
        if (!address.isValid() || address.host().isEmpty()
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            || !m_file.open(QIODevice::WriteOnly)) {
            // Reported from the event loop like every other end, never from within start.
            QMetaObject::invokeMethod(this, [this] { finish(false); }, Qt::QueuedConnection);
            return;
        }
        auto *manager = new QNetworkAccessManager(this);
        QNetworkRequest request(address);
        request.setTransferTimeout(DownloadTimeoutMs());
        m_reply = manager->get(request);
        connect(m_reply, &QNetworkReply::readyRead, this, &FileDownload::readChunk);
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64, qint64 total) {
            if (total > DownloadMaxBytes)
                fail();
        });
        connect(m_reply, &QNetworkReply::finished, this, &FileDownload::replyFinished);
        // The transfer time-out only watches inactivity; a trickling server is cut off here.
        QTimer::singleShot(4 * DownloadTimeoutMs(), this, [this] { fail(); });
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

    void readChunk()
    {
        const QByteArray chunk = m_reply->readAll();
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
        if (m_file.write(chunk) != chunk.size())
            fail();
    }

    void replyFinished()
    {
        if (m_failed || m_reply->error() != QNetworkReply::NoError || !statusOk())
            return finish(false);
        const QByteArray rest = m_reply->readAll();
        m_received += rest.size();
        if (m_received > DownloadMaxBytes || m_file.write(rest) != rest.size())
            return finish(false);
        finish(m_file.commit());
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

    QSaveFile m_file;
    std::function<void(bool)> m_done;
    QNetworkReply *m_reply = nullptr;
    qint64 m_received = 0;
    bool m_failed = false;
    bool m_aborting = false;
};

} // namespace

void DownloadToFileInBackground(const QString &url, const QString &path, QObject *context,
                                std::function<void(bool)> done)
{
    (new FileDownload(path, context, std::move(done)))->start(url);
}

bool DownloadToFile(const QString &url, const QString &path)
{
    std::optional<bool> result;
    QEventLoop loop;
    {
        QObject context;
        DownloadToFileInBackground(url, path, &context, [&](bool ok) {
            result = ok;
            loop.quit();
        });
        loop.exec();
        // Without a result the application is quitting and ended every loop: the
        // context's end cancels the download.
    }
    return result.value_or(false);
}
