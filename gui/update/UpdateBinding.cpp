#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/update/UpdateBinding.h"
#include "gui/window/MessageBox.h"
#include "gui/calc/CalcBinding.h"
#include "core/store/TempFolder.h"
#include "core/net/HttpClient.h"
#include "core/update/ReaderSink.h"
#include "core/update/Readers.h"
#include "core/update/StopFlag.h"
#include "core/update/Worker.h"
#include "core/update/WorkerTable.h"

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

QString hostFor(ReaderKind kind)
{
    const UpdateHosts &t = testHosts();
    switch (kind) {
    case ReaderKind::Bank:
        return t.rate.isEmpty() ? QString::fromLatin1(Hosts::Rate) : t.rate;
    case ReaderKind::Tcmb:
        return t.tcmb.isEmpty() ? QString::fromLatin1(Hosts::Tcmb) : t.tcmb;
    case ReaderKind::Gold:
        return t.gold.isEmpty() ? QString::fromLatin1(Hosts::Gold) : t.gold;
    }
    return {};
}

// Hands every change a run makes to the window's thread, in the order of the
// calls. The form outlives every run (WorkerBinding waits for them first).
class WindowSink final : public ReaderSink
{
public:
    explicit WindowSink(TFormMain *form) : m_form(form) {}

    void setLabelText(const QString &label, const QString &text) override
    {
        post([form = m_form, label, text] { form->control<QLabel>(label)->setText(text); });
    }
    void setEditText(const QString &edit, const QString &text) override
    {
        post([form = m_form, edit, text] { form->control<TImageEdit>(edit)->setText(text); });
    }
    void setEditImage(const QString &edit, int imageIndex) override
    {
        post([form = m_form, edit, imageIndex] { form->control<TImageEdit>(edit)->setRightImage(imageIndex); });
    }
    void setRadioItem(const QString &group, int itemIndex) override
    {
        post([form = m_form, group, itemIndex] { form->control<TRadioGroup>(group)->setItemIndex(itemIndex); });
    }
    void recalculate(int calcTab) override
    {
        post([form = m_form, calcTab] { CalcCrossRates(*form, calcTab); });
    }
    void showMessage(const QString &text) override
    {
        // The run waits for the box; the window's thread goes on handling events
        // meanwhile, also while the window is being destroyed.
        QMetaObject::invokeMethod(
            m_form,
            [form = m_form, text] {
                MessageBox::show(form, QStringLiteral("Tarvena"), text, QMessageBox::NoIcon);
            },
            Qt::BlockingQueuedConnection);
    }

private:
    template<class F>
    void post(F f)
    {
        QMetaObject::invokeMethod(m_form, std::move(f), Qt::QueuedConnection);
    }

    TFormMain *m_form;
};

// What a run takes from the window when it starts (read on the window's thread).
struct RunSettings
{
    QString hostPort;
    QDate bulletinDate;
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
        for (int n = 1; n <= WorkerComponents; ++n) {
            auto *worker = new TBMDThread(&form);
            worker->setObjectName(QStringLiteral("BMDThread") + QString::number(n));
            m_workers[std::size_t(n - 1)] = worker;
            if (n != 15) // the gold worker stands alone
                group->add(worker);
        }
        for (std::size_t i = 0; i < WorkerRows.size(); ++i)
            bind(WorkerRows[i], m_settings[i]);

        // FormCloseQuery has set StopFlag.
        connect(&form, &TFormMain::closeQueried, group, &TBMDThreadGroup::stopAll);
    }

    // Runs still active are waited for while the whole window is there to take
    // their last changes; no new run starts afterwards.
    void releaseAll()
    {
        m_releasing = true;
        for (TBMDThread *worker : m_workers)
            worker->release();
    }

private:
    void bind(const WorkerRow &row, RunSettings &settings)
    {
        TBMDThread *worker = m_workers[std::size_t(row.worker - 1)];
        auto *button = m_form.control<QAbstractButton>(row.buttonName());

        // bsSkinSpeedButton16Click and its like; the TEB button clears the flag too.
        connect(button, &QAbstractButton::clicked, this, [this, worker] {
            if (m_releasing)
                return;
            StopFlag = false;
            worker->start();
        });

        worker->OnStart = [this, row, button, &settings] {
            settings.hostPort = hostFor(row.reader);
            if (row.reader == ReaderKind::Tcmb)
                settings.bulletinDate = m_form.control<QDateEdit>("tarih")->date();
            button->setEnabled(false);
            ++m_running;
            QWidget *panel = busyPanel();
            panel->show();
            panel->raise();
        };

        worker->OnExecute = [form = &m_form, row, &settings] {
            WindowSink sink(form);
            HttpClient client;
            RunContext context;
            context.sink = &sink;
            context.get = [&client](const QString &hostPort, const QString &path) { return client.Get(hostPort, path); };
            context.hostPort = settings.hostPort;
            context.bulletinDate = settings.bulletinDate;
            context.storePath = TempFolderPath() + QStringLiteral("Kurlar.INI ");
            switch (row.reader) {
            case ReaderKind::Bank:
                RunBankPageReader(row.bankRow, context);
                break;
            case ReaderKind::Tcmb:
                RunTcmbReader(context);
                break;
            case ReaderKind::Gold:
                RunGoldReader(context);
                break;
            }
        };

        worker->OnTerminate = [this, row, button] {
            button->setEnabled(true);
            // Hidden when the last of several concurrent runs ends, not the first.
            if (--m_running == 0)
                busyPanel()->hide();
            for (const QString &edit : row.repaintedEdits())
                m_form.control<QWidget>(edit)->repaint();
        };
    }

    QWidget *busyPanel() const { return m_form.control<QWidget>("bsSkinPanel43"); }

    TFormMain &m_form;
    std::array<TBMDThread *, WorkerComponents> m_workers{};
    std::array<RunSettings, 13> m_settings;
    int m_running = 0;
    bool m_releasing = false;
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
