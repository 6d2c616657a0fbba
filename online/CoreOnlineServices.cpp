/*
 * Backs the online services with the core library. Update runs and history access each wrap one
 * UpdateService or one History, and most other methods forward directly to core functions. A page
 * fetch is a self-deleting object parented to the caller's context. It starts the request, gathers
 * the body as it arrives, and aborts on either a size limit or a wall-clock limit. When the reply
 * finishes, it hands the caller one FetchedPage and deletes itself.
 */
#include "online/CoreOnlineServices.h"

#include "core/notify/DesktopNotification.h"
#include "core/history/History.h"
#include "core/net/ThreadNetwork.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

namespace {

// Adapts one UpdateService, built once from the given settings, to UpdateRuns. Each run passes the
// caller's stop token on.
class CoreUpdateRuns final : public UpdateRuns
{
public:
    explicit CoreUpdateRuns(UpdateService::Settings settings) : m_service(std::move(settings)) {}
    UpdateService::Report run(int source, QDate bulletinDate, QTime startTime, const QString &storePath,
                              std::stop_token stop) override
    {
        return m_service.Run(source, bulletinDate, startTime, storePath, std::move(stop));
    }

private:
    UpdateService m_service;
};

// Holds one History open on the given path for the object's whole lifetime and answers every
// HistoryAccess call from it. unusableReason is the history's status reason.
class CoreHistoryAccess final : public HistoryAccess
{
public:
    CoreHistoryAccess(const QString &path, int busyTimeoutMs) : m_history(path, busyTimeoutMs) {}
    std::optional<QList<Alarms::Rule>> alarmRules() override { return m_history.AlarmRules(); }
    std::optional<qint64> saveAlarmRule(const Alarms::Rule &rule) override { return m_history.SaveAlarmRule(rule); }
    bool removeAlarmRule(qint64 id) override { return m_history.RemoveAlarmRule(id); }
    std::optional<QList<Alarms::Firing>> checkAlarms(const RateStoreSnapshot &store, QDate today,
                                                     const QDateTime &now) override
    {
        return m_history.CheckAlarms(store, today, now);
    }
    std::optional<QList<History::FiredAlarm>> firedAlarms(int limit) override { return m_history.FiredAlarms(limit); }
    QString takeNotice() override { return m_history.takeNotice(); }
    QString unusableReason() override { return m_history.status().reason; }

private:
    History m_history;
};

// One fetch, owned by the caller's context object: destroying the context
// cancels it, and its end is then never reported.
class PageFetch final : public QObject
{
public:
    PageFetch(QObject *context, qint64 sizeLimit, std::function<void(const FetchedPage &)> done)
        : QObject(context), m_sizeLimit(sizeLimit), m_done(std::move(done))
    {
    }

    // Still running when its context goes. Its connections to the reply are cut before the abort,
    // so finish never runs on this dying object and done is never called.
    ~PageFetch() override
    {
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    void start(const QUrl &url, int timeoutMs)
    {
        QNetworkRequest request(url);
        request.setTransferTimeout(timeoutMs);
        // A redirect must not lead the fetch to another host.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        m_reply = ThreadNetworkManager(NetworkUse::Feeds).get(request);
        // The transfer time-out only notices silence; this bounds a trickling server too.
        QTimer::singleShot(timeoutMs, this, [this] {
            if (m_reply)
                m_reply->abort();
        });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] {
            m_body += m_reply->readAll();
            // Bounds memory while reading. Past the limit the reply is aborted, which ends in
            // finished with an error, so page.ok stays false.
            if (m_body.size() > m_sizeLimit)
                m_reply->abort();
        });
        connect(m_reply, &QNetworkReply::finished, this, &PageFetch::finish);
    }

private:
    void finish()
    {
        // Clearing m_reply first keeps a pending timer and the destructor from aborting or
        // deleting the reply a second time.
        QNetworkReply *reply = std::exchange(m_reply, nullptr);
        reply->deleteLater();
        FetchedPage page;
        if (reply->error() == QNetworkReply::NoError) {
            m_body += reply->readAll();
            // The final read can still push the body past the limit, so the size is checked again
            // before the page counts as ok.
            page.ok = m_body.size() <= m_sizeLimit;
        }
        if (page.ok) {
            page.body = std::exchange(m_body, {});
            page.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        }
        // done is moved out before deleteLater. Deletion is deferred, so this object is still
        // alive while done runs, and done is called exactly once.
        const auto done = std::move(m_done);
        deleteLater();
        done(page);
    }

    QNetworkReply *m_reply = nullptr;
    qint64 m_sizeLimit;
    QByteArray m_body;
    std::function<void(const FetchedPage &)> m_done;
};

} // namespace

std::unique_ptr<UpdateRuns> CoreOnlineServices::updateRuns(UpdateService::Settings settings)
{
    return std::make_unique<CoreUpdateRuns>(std::move(settings));
}

QString CoreOnlineServices::failureReason(const UpdateResult &result)
{
    return FailureReason(result);
}

OnlineServices::FuelDownload CoreOnlineServices::downloadFuelFeed(const QString &hostPort, int cityEntry,
                                                                  const QString &copyPath, int timeoutMs)
{
    FuelDownload download;
    QByteArray body;
    // The body is parsed only when the download reports Done. Otherwise feed keeps its default
    // value and the caller reads result alone.
    download.result = DownloadToFileWithResult(FuelFeedUrl(hostPort, cityEntry), copyPath, timeoutMs, &body);
    if (download.result == DownloadResult::Done)
        download.feed = ReadFuelFeed(body);
    return download;
}

void CoreOnlineServices::downloadAdvFeed(const QString &hostPort, const QString &path, int timeoutMs,
                                         QObject *context, std::function<void(bool)> done)
{
    DownloadToFileInBackground(AdvFeedUrl(hostPort), path, timeoutMs, context, std::move(done));
}

std::optional<AdvEntry> CoreOnlineServices::readAdvEntryFile(const QString &path)
{
    return ReadAdvEntryFile(path, AdvFeedRandom());
}

// Nothing is returned. The fetch lives under context and deletes itself once done has been called.
void CoreOnlineServices::fetchPage(const QUrl &url, int timeoutMs, qint64 sizeLimit, QObject *context,
                                   std::function<void(const FetchedPage &)> done)
{
    (new PageFetch(context, sizeLimit, std::move(done)))->start(url, timeoutMs);
}

std::unique_ptr<HistoryAccess> CoreOnlineServices::openHistory(const QString &path, int busyTimeoutMs)
{
    return std::make_unique<CoreHistoryAccess>(path, busyTimeoutMs);
}

bool CoreOnlineServices::sendNotification(const QString &summary, const QString &body, int timeoutMs)
{
    return SendDesktopNotification(summary, body, timeoutMs);
}
