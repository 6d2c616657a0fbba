#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "gui/desktop/WindowEnvironment.h"
#include <array>
#include <memory>
#include <functional>
#include <vector>

class Calculators;
class FuelBinding;
class FuelModel;
class FuelSheetView;
class SourceModels;
class SourceSheetView;
class TPageControl;
class UpdateBinding;

// The main window: the named controls of every tab, each source's model and the
// bindings that work on the models (updates, calculators, the fuel feed).
//
// Only the frame, the menu and the first sheet are built at start; every other
// sheet is built when it is first shown or when one of its controls is asked for,
// and then its view shows its model and follows it.
class TFormMain final : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormMain(WindowEnvironment environment = {}, QWidget *parent = nullptr);
    ~TFormMain() override;

    // Hosts, time-outs and the desktop of this window and everything bound to it.
    const WindowEnvironment &environment() const { return m_environment; }

    // The named control, its sheet built first; a missing name is a programming
    // error (asserts, then nullptr). For the sheets' views and for tests.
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
    // What the rate and gold sheets show (source order) and the fuel sheet.
    SourceModels &models() const { return *m_models; }
    FuelModel &fuelModel() const { return *m_fuel; }
    Calculators &calculators() const { return *m_calculators; }
    // The tray icon (shown while the window is sent to the tray) and the way back from it.
    class QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    void restoreFromTray();

signals:
    // FormCloseQuery has asked every run to stop and stopped the worker group.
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
    void bindModels();
    void runBusyChanged(int source, bool busy);
    class QSystemTrayIcon *m_trayIcon = nullptr;
    // The built controls by name: a search of the whole tree for every one of the
    // several hundred look-ups at start would cost more than building the window.
    QHash<QString, QPointer<QObject>> m_controls;
    TPageControl *m_pages = nullptr;
    std::array<bool, 14> m_built{};
    SourceModels *m_models = nullptr;
    FuelModel *m_fuel = nullptr;
    Calculators *m_calculators = nullptr;
    UpdateBinding *m_updates = nullptr;
    FuelBinding *m_fuelBinding = nullptr;
    std::array<SourceSheetView *, 13> m_views{};
    QWidget *m_busyPanel = nullptr;
    class QLabel *m_linkLabel = nullptr;
    int m_running = 0; // runs under way, for the busy panel
};
