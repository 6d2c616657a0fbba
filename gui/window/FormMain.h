#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "gui/window/WindowEnvironment.h"

// The main window: the named controls of every tab. Subsystems find controls by
// their object names (control<TImageEdit>("bsSkinEdit246")) and attach their
// behaviour in the Install* routines that the constructor calls.
class TFormMain final : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormMain(WindowEnvironment environment = {}, QWidget *parent = nullptr);
    ~TFormMain() override;

    // Hosts, time-outs and the desktop of this window and everything bound to it.
    const WindowEnvironment &environment() const { return m_environment; }

    // The named control; a missing name is a programming error (asserts, then nullptr).
    template<class T = QWidget>
    T *control(const QString &name) const
    {
        T *w = qobject_cast<T *>(m_controls.value(name).data());
        if (!w)
            w = findChild<T *>(name);
        Q_ASSERT_X(w, "TFormMain::control", qPrintable(name));
        return w;
    }
    template<class T = QWidget>
    T *control(const char *name) const
    {
        return control<T>(QString::fromLatin1(name));
    }

signals:
    // FormCloseQuery has set StopFlag; the worker group stops its members.
    void closeQueried();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    WindowEnvironment m_environment;
    // The tray icon stands in for the minimized window until it is activated.
    void restoreFromTray();
    class QSystemTrayIcon *m_trayIcon = nullptr;
    // The built controls by name: a search of the whole tree for every one of the
    // several hundred look-ups at start would cost more than building the window.
    QHash<QString, QPointer<QObject>> m_controls;
};
