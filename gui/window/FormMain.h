#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "gui/window/WindowEnvironment.h"
#include <array>
#include <memory>
#include <functional>
#include <vector>

struct SheetFigures;
class TPageControl;

// The main window: the named controls of every tab. Subsystems find controls by
// their object names (control<TImageEdit>("bsSkinEdit246")) and attach their
// behaviour in the Install* routines that the constructor calls.
//
// Only the frame, the menu and the first sheet are built at start; every other
// sheet is built when it is first shown or when one of its controls is asked for,
// from the figures held for it (figures()), and then gets its bindings.
class TFormMain final : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormMain(WindowEnvironment environment = {}, QWidget *parent = nullptr);
    ~TFormMain() override;

    // Hosts, time-outs and the desktop of this window and everything bound to it.
    const WindowEnvironment &environment() const { return m_environment; }

    // The named control, its sheet built first; a missing name is a programming
    // error (asserts, then nullptr).
    template<class T = QWidget>
    T *control(const QString &name) const
    {
        T *w = qobject_cast<T *>(findControl(name));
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

    // The named object, its sheet built first; nullptr when no object has the name.
    QObject *findControl(const QString &name) const;

    // Pages in tab order (see SheetCount in ControlTables.h).
    bool isSheetBuilt(int page) const { return m_built[std::size_t(page)]; }
    QWidget *buildSheet(int page);
    // bind(page) runs for every sheet once it is built, in the order of registration,
    // and at once for the sheets built already.
    void onSheetBuilt(std::function<void(int page)> bind);
    // What the rate and gold sheets show while they are not built (source order).
    SheetFigures &figures(int source) { return *m_figures[std::size_t(source)]; }

signals:
    // FormCloseQuery has set StopFlag; the worker group stops its members.
    void closeQueried();
    // A run of this window has written its figures to the store (on the window's thread).
    void ratesStored(int source);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    WindowEnvironment m_environment;
    void buildSheetControls(int page, QWidget *sheet);
    void registerControls(const QObject &root);
    // The tray icon stands in for the minimized window until it is activated.
    void restoreFromTray();
    class QSystemTrayIcon *m_trayIcon = nullptr;
    // The built controls by name: a search of the whole tree for every one of the
    // several hundred look-ups at start would cost more than building the window.
    QHash<QString, QPointer<QObject>> m_controls;
    TPageControl *m_pages = nullptr;
    std::array<bool, 14> m_built{};
    std::vector<std::function<void(int)>> m_sheetBinders;
    std::array<std::unique_ptr<SheetFigures>, 13> m_figures;
};
