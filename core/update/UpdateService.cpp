/*
 * Runs one update of a source, or of a past bulletin, and turns its result into a Report.
 * contextFor builds a RunContext from the settings, and runWithClient fills in the downloads:
 * either the settings' get, or closures over an HttpClient that lives only for that run. Run
 * copies the source's page validators out of m_known under m_knownMutex, runs without the lock,
 * and writes validators back only after a stored run. It then appends to the history under
 * m_pendingMutex. FailureReason maps each failing outcome to a short Turkish message.
 */
#include "core/update/UpdateService.h"

#include "core/net/FailureWords.h"
#include "core/net/HttpClient.h"
#include "core/sources/Sources.h"


#include <utility>

UpdateService::UpdateService(Settings settings)
    : m_settings(std::move(settings))
{
}

// Only the settings and the given date and time go in; stop, known and storePath overrides are
// filled in by the callers. The page host is picked by the kind of the source.
RunContext UpdateService::contextFor(int source, QDate bulletinDate, QTime startTime) const
{
    RunContext context;
    context.get = m_settings.get;
    context.timeLimit = m_settings.timeLimit;
    context.hostPort = m_settings.environment.pageHost(Sources::At(source).kind);
    context.storePath = m_settings.storePath;
    context.bulletinDate = bulletinDate;
    context.startTime = startTime;
    context.clock = m_settings.environment.clock;
    return context;
}

// An injected get is used as it stands and no conditional get is set up. Otherwise both closures
// hold a reference to the local client, so the context must not outlive this call. Conditional
// gets are offered only when figures will be stored; RunPastBulletin turns storing off and so
// always downloads in full.
UpdateResult UpdateService::runWithClient(int source, RunContext context) const
{
    if (context.get)
        return RunUpdate(source, context);
    HttpClient client(m_settings.environment.httpTimeoutMs);
    context.get = [&client](const QString &hostPort, const QString &path, QDeadlineTimer deadline) {
        return client.Get(hostPort, path, deadline);
    };
    if (m_settings.conditionalGets && context.storeFigures)
        context.getIfChanged = [&client](const QString &hostPort, const QString &path, const PageValidators &known,
                                         QDeadlineTimer deadline) {
            return client.GetIfChanged(hostPort, path, known, deadline);
        };
    return RunUpdate(source, context);
}

// The source indexes m_known directly, so it must lie in 0..Sources::Count-1. Each mutex is held
// only for a copy, so runs of other sources are not blocked while this one downloads.
UpdateService::Report UpdateService::Run(int source, QDate bulletinDate, QTime startTime, const QString &storePath,
                                         std::stop_token stop)
{
    RunContext context = contextFor(source, bulletinDate, startTime);
    context.stop = std::move(stop);
    if (!storePath.isEmpty())
        context.storePath = storePath;
    {
        const std::lock_guard lock(m_knownMutex);
        context.known = m_known[std::size_t(source)];
    }
    Report report;
    report.result = runWithClient(source, std::move(context));
    // A run that was not stored leaves the previous validators in place, so the next run still
    // asks on condition.
    if (report.result.stored()) {
        const std::lock_guard lock(m_knownMutex);
        m_known[std::size_t(source)] = report.result.known;
    }
    report.fetched = m_settings.environment.clock();
    // The history never fails an update: the figures are in the store already.
    if (m_settings.keepHistory && report.result.stored())
        append(report);
    return report;
}

// The pending list is moved out (m_pending left empty) into a fresh History. Whatever that History
// still could not take is moved back for the next append.
void UpdateService::append(Report &report)
{
    // One append at a time, so that runs held back while the history was paused
    // go in before the newer ones and none is taken twice.
    const std::lock_guard lock(m_pendingMutex);
    History history(m_settings.historyPath, m_settings.historyBusyTimeoutMs);
    history.keepPending(std::exchange(m_pending, {}));
    report.history = history.Append(report.result, report.fetched);
    report.historyNotice = history.takeNotice();
    m_pending = history.takePending();
}

// Always source 0, started at the current clock time. m_known is neither read nor updated, pending
// runs are not retried, and the caller's history takes the figures only when there are any.
UpdateService::Report UpdateService::RunPastBulletin(QDate date, History &history)
{
    constexpr int Tcmb = 0;
    RunContext context = contextFor(Tcmb, date, m_settings.environment.clock().time());
    context.storeFigures = false;
    Report report;
    report.result = runWithClient(Tcmb, std::move(context));
    report.fetched = m_settings.environment.clock();
    if (report.result.hasFigures()) {
        report.history = history.Append(report.result, report.fetched);
        report.historyNotice = history.takeNotice();
    }
    return report;
}

namespace {

// Returns empty for a row outside 0..RowCount-1. For non-gold sources the word list is read one
// entry further on, so row 0 names entry 1.
QString itemName(int source, int row)
{
    if (row < 0 || row >= Sources::RowCount)
        return {};
    if (source == Sources::Gold)
        return Sources::GoldKinds()[std::size_t(row)].spoken.toString();
    return Sources::CurrencyWordList()[std::size_t(row) + 1].name.toString();
}

} // namespace

// Outcomes that are not failures fall through to an empty string. For OtherDate the message shows
// the date the server actually published, as dd.MM.yyyy.
QString FailureReason(const UpdateResult &result)
{
    const QString item = itemName(result.source, result.badRow);
    switch (result.outcome) {
    case RunOutcome::DownloadFailed:
        return DownloadFailureWords(result.downloadFailure, result.httpStatus);
    case RunOutcome::NoRates:
        return QStringLiteral("sayfa okunamadı");
    case RunOutcome::BadFigure:
        return item.isEmpty() ? QStringLiteral("sayfa okunamadı") : QStringLiteral("sayfa okunamadı (%1)").arg(item);
    case RunOutcome::Implausible:
        return QStringLiteral("%1 için gelen kur olağan dışı, saklanmadı").arg(item);
    case RunOutcome::OtherDate:
        return QStringLiteral("sunucu %1 tarihli bülteni verdi, istenen gün için saklanmadı")
            .arg(result.publishedDate.toString(u"dd.MM.yyyy"));
    case RunOutcome::StoreFailed:
        return QStringLiteral("kur deposuna yazılamadı");
    case RunOutcome::Stored:
    case RunOutcome::Read:
    case RunOutcome::NoBulletin:
    case RunOutcome::Stopped:
    case RunOutcome::Unchanged:
        break;
    }
    return {};
}
