#include "gui/window/Accessibility.h"
#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/update/UpdateBinding.h"
#include "gui/window/MessageBox.h"
#include "gui/calc/CalcBinding.h"
#include "gui/window/SheetFigures.h"
#include "core/store/RateStore.h"
#include "core/history/History.h"
#include "core/store/TempFolder.h"
#include "core/update/ReaderSteps.h"
#include "core/update/UpdateService.h"
#include "gui/window/ImageList.h"
#include "core/update/StopFlag.h"
#include "core/update/Worker.h"
#include "core/sources/Sources.h"
#include "core/store/DecimalSeparator.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Time for Orca to work through a run's box events before the end is announced.
constexpr int EndNoteDelayMs = 1200;

// What a run takes from the window when it starts (read on the window's thread),
// and what it gives back when it ends.
struct RunSlot
{
    QDate bulletinDate;
    QTime startTime;
    UpdateService::Report report;
    QString stampBefore; // the stamp label's text before the run: the last good update
    QString storePath;   // the store in the folder the button found usable
};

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

// The update buttons, the workers' handlers and the busy panel.
class WorkerBinding final : public QObject
{
    Q_OBJECT
public:
    explicit WorkerBinding(TFormMain &form)
        : QObject(&form), m_form(form), m_service(serviceSettings(form.environment()))
    {
        auto *group = new TBMDThreadGroup(&form);
        group->setObjectName(QStringLiteral("BMDThreadGroup1"));
        for (int n = 1; n <= Sources::WorkerComponents; ++n) {
            auto *worker = new TBMDThread(&form);
            worker->setObjectName(QStringLiteral("BMDThread") + QString::number(n));
            m_workers[std::size_t(n - 1)] = worker;
            if (n != Sources::At(Sources::Gold).worker) // the gold worker stands alone
                group->add(worker);
        }
        for (int source = 0; source < Sources::Count; ++source)
            bind(source);
        form.onSheetBuilt([this](int source) {
            if (source < Sources::Count)
                bindButton(source);
        });

        // FormCloseQuery has set StopFlag.
        connect(&form, &TFormMain::closeQueried, group, &TBMDThreadGroup::stopAll);
    }

    // Runs still active are stopped and waited for while the whole window is
    // there; no new run starts afterwards.
    void releaseAll()
    {
        m_releasing = true;
        // Every download under way is given up, the gold worker's too: a closing
        // window waits for no server.
        for (TBMDThread *worker : m_workers)
            worker->stop();
        for (TBMDThread *worker : m_workers)
            worker->release();
    }

private:
    // The worker's handlers; they touch a sheet only once it is built.
    void bind(int source)
    {
        const Sources::Source &info = Sources::At(source);
        TBMDThread *worker = m_workers[std::size_t(info.worker - 1)];
        const SourceControls &names = ControlsOf(source);
        RunSlot &slot = m_slots[std::size_t(source)];

        worker->OnStart = [this, source, &slot, &info] {
            // Found by the button just before; a start cannot fail half way. Without
            // one the run finds no store and ends as a refused write.
            if (slot.storePath.isEmpty()) {
                try {
                    slot.storePath = TempFolderPath() + QStringLiteral("Kurlar.INI ");
                } catch (const std::exception &) {
                }
            }
            slot.startTime = QTime::currentTime();
            slot.report = {};
            // The stamp shows the run's start; the central bank's is the bulletin's date.
            QDate shownDate = QDate::currentDate();
            if (info.kind == Sources::PageKind::Bulletin) {
                slot.bulletinDate = m_form.control<QDateEdit>("tarih")->date();
                shownDate = slot.bulletinDate;
            }
            slot.stampBefore = shownStamp(source);
            showStamp(source, ReaderSteps::StampText(shownDate, slot.startTime));
            m_active[std::size_t(source)] = true;
            ++m_running;
            QWidget *panel = busyPanel();
            panel->show();
            panel->raise();
            if (QAbstractButton *button = builtButton(source)) {
                // A disabled button would throw its focus to the first box: the busy
                // panel, which says what is going on, holds it until the run ends.
                m_focusBack[std::size_t(source)] = button->hasFocus();
                if (button->hasFocus())
                    panel->setFocus(Qt::OtherFocusReason);
                button->setEnabled(false);
            }
        };

        // The run, the store and the history on the worker's thread; the window
        // takes the report when the run has ended.
        worker->OnExecute = [this, source, &slot] {
            slot.report = m_service.Run(source, slot.bulletinDate, slot.startTime, slot.storePath);
        };

        worker->OnTerminate = [this, source, &slot, &names] {
            // The stamp of the last good update comes back over a failed one; the
            // tab's line says what went wrong. A good update clears the line.
            const UpdateResult &result = slot.report.result;
            const QString reason = FailureReason(result);
            QString failure;
            if (!reason.isEmpty()) {
                failure = QStringLiteral("Son güncelleme başarısız (%1): %2.").arg(LongTimeText(QTime::currentTime()), reason);
                showStamp(source, slot.stampBefore);
                showFailure(source, failure);
            } else if (result.stored()) {
                showFailure(source, {});
            }
            // Said once the run's many box changes have reached a screen reader and the
            // focus is back: Orca drops an announcement queued behind such a flood.
            if (const QString note = EndNote(source, result, failure); !note.isEmpty() && !m_releasing)
                QTimer::singleShot(EndNoteDelayMs, this, [this, note] {
                    if (!m_releasing)
                        Announce(&m_form, note);
                });
            show(source, result);
            // The run itself has succeeded whatever the history says.
            sayHistory(slot.report);
            m_active[std::size_t(source)] = false;
            if (QAbstractButton *button = builtButton(source)) {
                button->setEnabled(true);
                // Back to the button, unless the user has gone elsewhere meanwhile.
                if (std::exchange(m_focusBack[std::size_t(source)], false) && busyPanel()->hasFocus())
                    button->setFocus(Qt::OtherFocusReason);
            }
            // Hidden when the last of several concurrent runs ends, not the first.
            if (--m_running == 0)
                busyPanel()->hide();
            if (result.stored())
                emit m_form.ratesStored(source);
            if (!m_form.isSheetBuilt(source))
                return;
            for (std::size_t r = 0; r < names.sellBoxes.size(); ++r) {
                m_form.control<QWidget>(names.sellBoxes[r])->repaint();
                m_form.control<QWidget>(names.buyBoxes[r])->repaint();
            }
        };
    }

    // bsSkinSpeedButton16Click and its like; the TEB button clears the flag too.
    void bindButton(int source)
    {
        TBMDThread *worker = m_workers[std::size_t(Sources::At(source).worker - 1)];
        QAbstractButton *button = builtButton(source);
        // A run started while the sheet was not built is still on.
        button->setEnabled(!m_active[std::size_t(source)]);
        connect(button, &QAbstractButton::clicked, this, [this, worker, source] {
            if (m_releasing)
                return;
            // A folder the program refuses is said on the tab, where the user acted.
            try {
                m_slots[std::size_t(source)].storePath = TempFolderPath() + QStringLiteral("Kurlar.INI ");
            } catch (const std::exception &e) {
                showFailure(source, QString::fromUtf8(e.what()));
                Announce(&m_form, Sources::At(source).caption.toString() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
                return;
            }
            StopFlag = false;
            worker->start();
        });
    }

    // A paused history is said once, not at every run while it stays paused: a
    // file that opens but cannot be written pauses it anew at each try. Said again
    // only once it has worked in between.
    void sayHistory(const UpdateService::Report &report)
    {
        const History::Appended appended = report.history;
        const QString notice = report.historyNotice;
        const bool paused = appended == History::Appended::Paused;
        if (!notice.isEmpty() && !(paused && m_historyPauseSaid))
            MessageBox::show(m_form.environment(), &m_form, QStringLiteral("Tarvena"), notice, QMessageBox::Warning);
        if (paused)
            m_historyPauseSaid = m_historyPauseSaid || !notice.isEmpty();
        else if (appended != History::Appended::Ignored)
            m_historyPauseSaid = false;
    }

    QAbstractButton *builtButton(int source) const
    {
        if (!m_form.isSheetBuilt(source))
            return nullptr;
        return m_form.control<QAbstractButton>(ControlsOf(source).updateButton);
    }

    QString shownStamp(int source) const
    {
        if (m_form.isSheetBuilt(source))
            return m_form.control<QLabel>(ControlsOf(source).stampLabel)->text();
        return m_form.figures(source).stamp;
    }

    void showFailure(int source, const QString &text)
    {
        if (m_form.isSheetBuilt(source))
            m_form.control<QLabel>(FailureLineName(source))->setText(text);
        else
            m_form.figures(source).failure = text;
    }

    void showStamp(int source, const QString &text)
    {
        if (m_form.isSheetBuilt(source))
            m_form.control<QLabel>(ControlsOf(source).stampLabel)->setText(text);
        else
            m_form.figures(source).stamp = text;
    }

    // The run's figures onto the sheet: pictures, boxes, the "." separator, the calculator.
    // A sheet not built yet gets them in its figures.
    void show(int source, const UpdateResult &result)
    {
        const SourceControls &names = ControlsOf(source);
        switch (result.outcome) {
        case RunOutcome::NoBulletin:
            showStamp(source, QStringLiteral("Bu Tarihe Ait Döviz Kuru Bulunamadı !"));
            return;
        case RunOutcome::NoRates:
            MessageBox::show(m_form.environment(), &m_form, QStringLiteral("Tarvena"), QStringLiteral("Kur bilgisi yok"), QMessageBox::NoIcon);
            return;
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
        if (!m_form.isSheetBuilt(source)) {
            SheetFigures &figures = m_form.figures(source);
            for (std::size_t r = 0; r < names.sellBoxes.size(); ++r) {
                figures.trend[r] = ImageList::TrendPicture(result.rows[r].trend);
                figures.buy[r] = result.rows[r].buy + suffix;
                figures.sell[r] = result.rows[r].sell + suffix;
            }
            if (source == Sources::Gold)
                return;
            SetDecimalSeparator(u'.');
            figures.decimals = 3;
            CalcCrossRates(m_form, source);
            return;
        }
        for (std::size_t r = 0; r < names.sellBoxes.size(); ++r) {
            const int picture = ImageList::TrendPicture(result.rows[r].trend);
            m_form.control<TImageEdit>(names.buyBoxes[r])->setRightImage(picture);
            m_form.control<TImageEdit>(names.sellBoxes[r])->setRightImage(picture);
            m_form.control<TImageEdit>(names.buyBoxes[r])->setText(result.rows[r].buy + suffix);
            m_form.control<TImageEdit>(names.sellBoxes[r])->setText(result.rows[r].sell + suffix);
        }
        if (source == Sources::Gold)
            return;
        SetDecimalSeparator(u'.');
        m_form.control<TRadioGroup>(CurrencyTabTable()[std::size_t(source)].decimalsGroup)->setItemIndex(3);
        CalcCrossRates(m_form, source);
    }

    QWidget *busyPanel() const { return m_form.control<QWidget>("bsSkinPanel43"); }

    TFormMain &m_form;
    std::array<TBMDThread *, Sources::WorkerComponents> m_workers{};
    std::array<RunSlot, Sources::Count> m_slots;
    std::array<bool, Sources::Count> m_active{};
    std::array<bool, Sources::Count> m_focusBack{}; // the run took the focus from its button
    int m_running = 0;
    bool m_releasing = false;
    // A closing window waits for its runs, so another program's history write is
    // waited for only briefly (one takes milliseconds); a longer one pauses the
    // history, which keeps the run and writes it with the next.
    static constexpr int HistoryBusyTimeoutMs = 250;
    static UpdateService::Settings serviceSettings(const WindowEnvironment &environment)
    {
        UpdateService::Settings settings;
        settings.environment = environment;
        settings.historyPath = environment.historyPath;
        settings.historyBusyTimeoutMs = HistoryBusyTimeoutMs;
        return settings;
    }
    UpdateService m_service;
    bool m_historyPauseSaid = false;
};

} // namespace

void InstallWorkers(TFormMain &form)
{
    new WorkerBinding(form);
}

void ReleaseWorkers(TFormMain &form)
{
    if (auto *binding = form.findChild<WorkerBinding *>(QString(), Qt::FindDirectChildrenOnly))
        binding->releaseAll();
}

#include "UpdateBinding.moc"
