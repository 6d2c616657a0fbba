/*
 * Runs AlarmAccess::Check on a new QThread each time the main window emits ratesStored, and
 * handles the result back on the window's thread. At most one check runs at a time: a request
 * during a run only sets m_again, and finished starts one more check after reporting. finished
 * announces a failure only when its message differs from the last one. It sends unsent firings to
 * the tray hook or the tray icon, and announces and emits the fired texts.
 */
#include "gui/alarm/AlarmWatch.h"

#include "gui/window/Accessibility.h"
#include "gui/window/FormMain.h"

#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <exception>

namespace {

constexpr int TrayMessageMs = 10000;

} // namespace

AlarmWatch::AlarmWatch(TFormMain &form, Hooks hooks)
    : QObject(&form)
    , m_form(form)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("AlarmIzleyici1"));
    connect(&form, &TFormMain::ratesStored, this, &AlarmWatch::check);
}

AlarmWatch::~AlarmWatch()
{
    // Bounded: the history's busy wait and the notification's time-out.
    if (m_thread)
        m_thread->wait();
}

void AlarmWatch::check()
{
    if (m_thread) {
        // Several stores during one check collapse into a single follow-up check.
        m_again = true;
        return;
    }
    start();
}

void AlarmWatch::start()
{
    QString storePath;
    try {
        storePath = m_form.environment().storePath();
    } catch (const std::exception &) {
        return; // the run that stored said why the folder failed
    }
    const QString historyPath = m_form.environment().historyPath;
    const QDateTime now = m_form.environment().clock();
    // The paths, the time and the notifier are copied into the lambda before the thread starts, so
    // the worker never reads the form.
    m_thread.reset(QThread::create([this, historyPath, storePath, now, notify = m_hooks.notify] {
        QString error;
        auto result = AlarmAccess::Check(historyPath, storePath, now, notify, &error);
        // Queued on this object, so finished runs on the thread the watch lives in, not on the
        // worker.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result), error] { finished(result, error); }, Qt::QueuedConnection);
    }));
    m_thread->setObjectName(QStringLiteral("AlarmKontrolu"));
    m_thread->start();
}

void AlarmWatch::finished(std::optional<AlarmAccess::Checked> result, const QString &error)
{
    // The worker has at most its lambda's return left to run. Waiting makes the reset destroy a
    // thread that has ended.
    m_thread->wait();
    m_thread.reset();
    if (!result) {
        if (error != m_lastError)
            Announce(&m_form, QStringLiteral("Alarmlar denetlenemedi: ") + error);
        m_lastError = error;
    } else {
        m_lastError.clear();
        for (const QString &text : result->unsent)
            trayMessage(QStringLiteral("Tarvena alarmı"), text);
        if (!result->fired.isEmpty()) {
            Announce(&m_form, QStringLiteral("Alarm: ") + result->fired.join(QStringLiteral("; ")));
            emit fired(result->fired);
        }
    }
    emit checked();
    // exchange clears the flag before start, so a request arriving during the new check sets it
    // afresh.
    if (std::exchange(m_again, false))
        start();
}

// The tray's message needs the icon on the panel: one hidden with the window shown
// comes up for the message's time and goes again.
void AlarmWatch::trayMessage(const QString &summary, const QString &body)
{
    if (m_hooks.trayMessage) {
        m_hooks.trayMessage(summary, body);
        return;
    }
    QSystemTrayIcon *tray = m_form.trayIcon();
    const auto &available = m_form.environment().trayAvailable;
    if (!tray || !available || !available())
        return; // the announcement and the window's list still carry it
    if (!tray->isVisible()) {
        tray->show();
        // After the message's time the icon is hidden again only if the main window is shown. With
        // the window hidden, the icon stays up.
        QTimer::singleShot(TrayMessageMs, tray, [this, tray] {
            if (m_form.isVisible())
                tray->hide();
        });
    }
    tray->showMessage(summary, body, QSystemTrayIcon::Information, TrayMessageMs);
}
