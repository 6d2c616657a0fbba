#include "gui/update/UpdateBinding.h"

#include "gui/calc/CalcBinding.h"
#include "gui/model/SourceModel.h"
#include "gui/desktop/MessageBox.h"
#include "core/compare/Comparison.h"
#include "core/history/History.h"
#include "core/update/ReaderSteps.h"
#include "core/update/UpdateService.h"
#include "core/update/Worker.h"
#include "core/sources/Sources.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Time for Orca to work through a run's box events before the end is announced.
constexpr int EndNoteDelayMs = 1200;

// What a screen reader is told when a run ends: its source, then how it went.
QString EndNote(int source, const UpdateResult &result, const QString &failure)
{
    const QString caption = Sources::At(source).caption.toString();
    if (!failure.isEmpty())
        return caption + QStringLiteral(": ") + failure;
    switch (result.outcome) {
    case RunOutcome::Stored: {
        QStringList parts;
        for (const Trend trend : {Trend::Rose, Trend::Fell, Trend::Unchanged}) {
            const auto n = std::count_if(result.rows.begin(), result.rows.end(),
                                         [trend](const RowFigures &row) { return row.trend == trend; });
            if (n > 0)
                parts.append(QString::number(n) + QLatin1Char(' ') + TrendWord(trend));
        }
        return caption + QStringLiteral(" güncellendi") + (parts.isEmpty() ? QString() : QStringLiteral(": ") + parts.join(QStringLiteral(", "))) + QLatin1Char('.');
    }
    case RunOutcome::NoBulletin:
        return caption + QStringLiteral(": Bu Tarihe Ait Döviz Kuru Bulunamadı !");
    case RunOutcome::NoRates:
        return caption + QStringLiteral(": Kur bilgisi yok");
    case RunOutcome::Unchanged:
        return caption + QStringLiteral(": yeni kur yok, kurlar değişmedi.");
    case RunOutcome::Read:
    case RunOutcome::DownloadFailed:
    case RunOutcome::BadFigure:
    case RunOutcome::OtherDate:
    case RunOutcome::Implausible:
    case RunOutcome::StoreFailed:
    case RunOutcome::Stopped:
        break;
    }
    return {};
}

} // namespace

UpdateBinding::UpdateBinding(SourceModels &models, Calculators &calculators, const WindowEnvironment &environment,
                             Announcer announce, QWidget *window)
    : QObject(window)
    , m_models(models)
    , m_calculators(calculators)
    , m_environment(environment)
    , m_announce(std::move(announce))
    , m_window(window)
    , m_service(serviceSettings(environment))
{
    setObjectName(QStringLiteral("UpdateBinding"));
    m_group = new TBMDThreadGroup(this);
    m_group->setObjectName(QStringLiteral("BMDThreadGroup1"));
    for (int n = 1; n <= Sources::WorkerComponents; ++n) {
        auto *worker = new TBMDThread(this);
        worker->setObjectName(QStringLiteral("BMDThread") + QString::number(n));
        m_workers[std::size_t(n - 1)] = worker;
        if (n != Sources::At(Sources::Gold).worker) // the gold worker stands alone
            m_group->add(worker);
    }
    for (int source = 0; source < Sources::Count; ++source) {
        bind(source);
        connect(&models.at(source), &SourceModel::updateAsked, this, [this, source] { start(source); });
    }
    m_followedBulletinDay = models.at(0).bulletinDate();
}

bool UpdateBinding::running(int source) const
{
    return m_workers[std::size_t(Sources::At(source).worker - 1)]->isRunning();
}

bool UpdateBinding::startAutomatic(int source)
{
    if (m_releasing || running(source))
        return false;
    SourceModel &model = m_models.at(source);
    if (Sources::At(source).kind == Sources::PageKind::Bulletin && model.bulletinDate() == m_followedBulletinDay) {
        m_followedBulletinDay = Compare::BusinessDay(m_environment.clock().date());
        model.setBulletinDate(m_followedBulletinDay);
    }
    m_slots[std::size_t(source)].quiet = true;
    if (!startRun(source)) {
        m_slots[std::size_t(source)].quiet = false;
        return false;
    }
    return true;
}

void UpdateBinding::stopAll()
{
    for (RunSlot &slot : m_slots)
        slot.stop.request_stop();
    m_group->stopAll();
}

void UpdateBinding::releaseAll()
{
    m_releasing = true;
    for (RunSlot &slot : m_slots)
        slot.stop.request_stop();
    // Every download under way is given up, the gold worker's too: a closing
    // window waits for no server.
    for (TBMDThread *worker : m_workers)
        worker->stop();
    for (TBMDThread *worker : m_workers)
        worker->release();
}

// The worker's handlers: they write the source's model alone.
void UpdateBinding::bind(int source)
{
    const Sources::Source &info = Sources::At(source);
    TBMDThread *worker = m_workers[std::size_t(info.worker - 1)];
    RunSlot &slot = m_slots[std::size_t(source)];
    SourceModel &model = m_models.at(source);

    worker->OnStart = [this, &slot, &info, &model] {
        // Found by the start just before; a start cannot fail half way. Without
        // one the run finds no store and ends as a refused write.
        if (slot.storePath.isEmpty()) {
            try {
                slot.storePath = m_environment.storePath();
            } catch (const std::exception &) {
            }
        }
        const QDateTime now = m_environment.clock();
        slot.startTime = now.time();
        slot.report = {};
        slot.stop = {};
        // The stamp shows the run's start; the central bank's is the bulletin's date.
        QDate shownDate = now.date();
        if (info.kind == Sources::PageKind::Bulletin) {
            slot.bulletinDate = model.bulletinDate();
            shownDate = slot.bulletinDate;
        }
        slot.stampBefore = model.stamp();
        slot.runStamp = ReaderSteps::StampText(shownDate, slot.startTime);
        if (slot.quiet)
            return;
        model.setStamp(slot.runStamp);
        model.setBusy(true);
    };

    // The run, the store and the history on the worker's thread; the window
    // takes the report when the run has ended.
    worker->OnExecute = [this, source, &slot] {
        slot.report = m_service.Run(source, slot.bulletinDate, slot.startTime, slot.storePath, slot.stop.get_token());
    };

    worker->OnTerminate = [this, source, &slot, &model] {
        const bool quiet = std::exchange(slot.quiet, false);
        // The stamp of the last good update comes back over a failed one; the
        // tab's line says what went wrong. A good update clears the line, and so
        // does a page that has not changed since the figures shown were stored.
        const UpdateResult &result = slot.report.result;
        const QString reason = FailureReason(result);
        QString failure;
        if (!reason.isEmpty()) {
            failure = QStringLiteral("Son güncelleme başarısız (%1): %2.").arg(LongTimeText(m_environment.clock().time()), reason);
            model.setStamp(slot.stampBefore);
            model.setFailure(failure);
        } else if (result.stored()) {
            model.setStamp(slot.runStamp);
            model.setFailure({});
        } else if (result.outcome == RunOutcome::Unchanged) {
            model.setStamp(slot.stampBefore);
            model.setFailure({});
        }
        // Said once the run's many box changes have reached a screen reader and the
        // focus is back: Orca drops an announcement queued behind such a flood.
        // Automatic runs keep quiet: every few minutes for thirteen sources would
        // drown whatever the user is listening to.
        if (const QString note = EndNote(source, result, failure); !note.isEmpty() && !m_releasing && !quiet)
            QTimer::singleShot(EndNoteDelayMs, this, [this, note] {
                if (!m_releasing)
                    m_announce(note);
            });
        show(source, result, quiet);
        // The run itself has succeeded whatever the history says.
        sayHistory(slot.report, quiet);
        if (!quiet)
            model.setBusy(false);
        if (result.stored())
            emit m_models.ratesStored(source);
        emit runEnded(source);
    };
}

// bsSkinSpeedButton16Click and its like: each run with a stop of its own.
void UpdateBinding::start(int source)
{
    if (m_releasing || m_models.at(source).busy())
        return;
    RunSlot &slot = m_slots[std::size_t(source)];
    if (running(source)) {
        // An automatic run under way becomes the user's: the busy panel, its end said.
        if (slot.quiet) {
            slot.quiet = false;
            m_models.at(source).setStamp(slot.runStamp);
            m_models.at(source).setBusy(true);
        }
        return;
    }
    startRun(source);
}

bool UpdateBinding::startRun(int source)
{
    TBMDThread *worker = m_workers[std::size_t(Sources::At(source).worker - 1)];
    // A folder the program refuses is said on the tab, where the user acted.
    try {
        m_slots[std::size_t(source)].storePath = m_environment.storePath();
    } catch (const std::exception &e) {
        m_models.at(source).setFailure(QString::fromUtf8(e.what()));
        if (!m_slots[std::size_t(source)].quiet)
            m_announce(Sources::At(source).caption.toString() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return false;
    }
    worker->start();
    return worker->isRunning();
}

// A paused history is said once, not at every run while it stays paused: a
// file that opens but cannot be written pauses it anew at each try. Said again
// only once it has worked in between.
void UpdateBinding::sayHistory(const UpdateService::Report &report, bool quiet)
{
    const History::Appended appended = report.history;
    const QString notice = report.historyNotice;
    const bool paused = appended == History::Appended::Paused;
    // An automatic run leaves it to the next run the user starts.
    const bool say = !quiet && !notice.isEmpty() && !(paused && m_historyPauseSaid);
    if (say)
        MessageBox::show(m_environment, m_window, QStringLiteral("Tarvena"), notice, QMessageBox::Warning);
    if (paused)
        m_historyPauseSaid = m_historyPauseSaid || say;
    else if (appended != History::Appended::Ignored)
        m_historyPauseSaid = false;
}

// The run's figures into the model: trends, figures, the calculator.
void UpdateBinding::show(int source, const UpdateResult &result, bool quiet)
{
    SourceModel &model = m_models.at(source);
    switch (result.outcome) {
    case RunOutcome::NoBulletin:
        model.setStamp(QStringLiteral("Bu Tarihe Ait Döviz Kuru Bulunamadı !"));
        return;
    case RunOutcome::NoRates:
        // The failure line says it too; a box only for the user's own run.
        if (!quiet)
            MessageBox::show(m_environment, m_window, QStringLiteral("Tarvena"), QStringLiteral("Kur bilgisi yok"), QMessageBox::NoIcon);
        return;
    case RunOutcome::Unchanged:
    case RunOutcome::Read:
    case RunOutcome::DownloadFailed:
    case RunOutcome::BadFigure:
    case RunOutcome::OtherDate:
    case RunOutcome::Implausible:
    case RunOutcome::StoreFailed:
    case RunOutcome::Stopped:
        return;
    case RunOutcome::Stored:
        break;
    }
    const QString suffix = QStringLiteral("  TL");
    SourceModel::Grid rows;
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = {result.rows[r].buy + suffix, result.rows[r].sell + suffix, result.rows[r].trend};
    model.setRows(rows);
    if (source == Sources::Gold)
        return;
    model.setDecimals(3);
    m_calculators.calculate(source);
}

UpdateService::Settings UpdateBinding::serviceSettings(const WindowEnvironment &environment)
{
    UpdateService::Settings settings;
    settings.environment = environment;
    settings.historyPath = environment.historyPath;
    settings.historyBusyTimeoutMs = HistoryBusyTimeoutMs;
    return settings;
}
