#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/update/UpdateBinding.h"
#include "gui/window/MessageBox.h"
#include "gui/calc/CalcBinding.h"
#include "core/history/History.h"
#include "core/store/TempFolder.h"
#include "core/net/HttpClient.h"
#include "core/update/ReaderSteps.h"
#include "core/update/Update.h"
#include "core/update/StopFlag.h"
#include "core/update/Worker.h"
#include "core/sources/Sources.h"
#include "core/store/DecimalSeparator.h"

#include "Hosts.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLabel>

namespace {

struct UpdateHosts
{
    QString rate, tcmb, gold;
};

UpdateHosts &testHosts()
{
    static UpdateHosts hosts;
    return hosts;
}

QString hostFor(Sources::PageKind kind)
{
    const UpdateHosts &t = testHosts();
    switch (kind) {
    case Sources::PageKind::Bank:
        return t.rate.isEmpty() ? QString::fromLatin1(Hosts::Rate) : t.rate;
    case Sources::PageKind::Bulletin:
        return t.tcmb.isEmpty() ? QString::fromLatin1(Hosts::Tcmb) : t.tcmb;
    case Sources::PageKind::Gold:
        return t.gold.isEmpty() ? QString::fromLatin1(Hosts::Gold) : t.gold;
    }
    return {};
}

// What a run takes from the window when it starts (read on the window's thread),
// and what it gives back when it ends.
struct RunSlot
{
    RunContext context;
    UpdateResult result;
};

// The update buttons, the workers' handlers and the busy panel.
class WorkerBinding final : public QObject
{
    Q_OBJECT
public:
    explicit WorkerBinding(TFormMain &form)
        : QObject(&form), m_form(form)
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

        // FormCloseQuery has set StopFlag.
        connect(&form, &TFormMain::closeQueried, group, &TBMDThreadGroup::stopAll);
    }

    // Runs still active are waited for while the whole window is there; no new
    // run starts afterwards.
    void releaseAll()
    {
        m_releasing = true;
        for (TBMDThread *worker : m_workers)
            worker->release();
    }

private:
    void bind(int source)
    {
        const Sources::Source &info = Sources::At(source);
        TBMDThread *worker = m_workers[std::size_t(info.worker - 1)];
        const SourceControls &names = ControlsOf(source);
        auto *button = m_form.control<QAbstractButton>(names.updateButton);
        RunSlot &slot = m_slots[std::size_t(source)];

        // bsSkinSpeedButton16Click and its like; the TEB button clears the flag too.
        connect(button, &QAbstractButton::clicked, this, [this, worker] {
            if (m_releasing)
                return;
            StopFlag = false;
            worker->start();
        });

        worker->OnStart = [this, source, button, &slot, &info, &names] {
            slot.context.hostPort = hostFor(info.kind);
            slot.context.storePath = TempFolderPath() + QStringLiteral("Kurlar.INI ");
            slot.context.startTime = QTime::currentTime();
            slot.result = {};
            // The stamp shows the run's start; the central bank's is the bulletin's date.
            QDate shownDate = QDate::currentDate();
            if (info.kind == Sources::PageKind::Bulletin) {
                slot.context.bulletinDate = m_form.control<QDateEdit>("tarih")->date();
                shownDate = slot.context.bulletinDate;
            }
            m_form.control<QLabel>(names.stampLabel)->setText(ReaderSteps::StampText(shownDate, slot.context.startTime));
            button->setEnabled(false);
            ++m_running;
            QWidget *panel = busyPanel();
            panel->show();
            panel->raise();
            Q_UNUSED(source);
        };

        worker->OnExecute = [source, &slot] {
            HttpClient client;
            RunContext context = slot.context;
            context.get = [&client](const QString &hostPort, const QString &path) { return client.Get(hostPort, path); };
            slot.result = RunUpdate(source, context);
        };

        worker->OnTerminate = [this, source, button, &slot, &names] {
            show(source, slot.result);
            // Its notice (a paused history) is for the window to show; the run itself has succeeded.
            m_history.Append(slot.result, QDateTime::currentDateTime());
            button->setEnabled(true);
            // Hidden when the last of several concurrent runs ends, not the first.
            if (--m_running == 0)
                busyPanel()->hide();
            for (std::size_t r = 0; r < names.sellBoxes.size(); ++r) {
                m_form.control<QWidget>(names.sellBoxes[r])->repaint();
                m_form.control<QWidget>(names.buyBoxes[r])->repaint();
            }
        };
    }

    // The run's figures onto the sheet: pictures, boxes, the "." separator, the calculator.
    void show(int source, const UpdateResult &result)
    {
        const SourceControls &names = ControlsOf(source);
        switch (result.outcome) {
        case RunOutcome::NoBulletin:
            m_form.control<QLabel>(names.stampLabel)->setText(QStringLiteral("Bu Tarihe Ait Döviz Kuru Bulunamadı !"));
            return;
        case RunOutcome::NoRates:
            MessageBox::show(&m_form, QStringLiteral("Tarvena"), QStringLiteral("Kur bilgisi yok"), QMessageBox::NoIcon);
            return;
        case RunOutcome::DownloadFailed:
        case RunOutcome::BadFigure:
        case RunOutcome::StoreFailed:
        case RunOutcome::Stopped:
            return;
        case RunOutcome::Stored:
            break;
        }
        const QString suffix = QStringLiteral("  TL");
        for (std::size_t r = 0; r < names.sellBoxes.size(); ++r) {
            m_form.control<TImageEdit>(names.buyBoxes[r])->setRightImage(result.rows[r].trend);
            m_form.control<TImageEdit>(names.sellBoxes[r])->setRightImage(result.rows[r].trend);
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
    int m_running = 0;
    bool m_releasing = false;
    History m_history;
};

} // namespace

void SetUpdateHostsForTesting(const QString &rate, const QString &tcmb, const QString &gold)
{
    testHosts() = {rate, tcmb, gold};
}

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
