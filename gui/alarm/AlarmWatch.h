#pragma once
#include "gui/alarm/AlarmAccess.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;
class TFormMain;

// Checks the alarm rules after every run the main window stores, on a thread of
// its own (the history and the desktop's bus may make it wait), and says each
// firing: a desktop notification, the tray icon's message when the desktop took
// none, and a screen reader's announcement.
class AlarmWatch final : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Called on the check's thread; true once the desktop has taken it.
        AlarmAccess::Notifier notify;
        // The fallback, on the window's thread; empty: the tray icon's message.
        std::function<void(const QString &summary, const QString &body)> trayMessage;
    };
    AlarmWatch(TFormMain &form, Hooks hooks);
    ~AlarmWatch() override;

    // Checks now (or once the check under way has ended).
    void check();
    bool checking() const { return bool(m_thread); }

signals:
    // After a check that found firings (on the window's thread).
    void fired(const QStringList &texts);
    // Every check's end, for whoever waits for one.
    void checked();

private:
    void start();
    void finished(std::optional<AlarmAccess::Checked> result, const QString &error);
    void trayMessage(const QString &summary, const QString &body);

    TFormMain &m_form;
    Hooks m_hooks;
    std::unique_ptr<QThread> m_thread;
    bool m_again = false;
    QString m_lastError; // said once, not again at each run while it lasts
};
