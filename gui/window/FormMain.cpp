#include "gui/window/FormMain.h"

#include "gui/adv/LinkBar.h"
#include "gui/calc/CalcBinding.h"
#include "gui/fuel/FuelTab.h"
#include "gui/update/UpdateBinding.h"
#include "gui/window/FirstPaint.h"
#include "gui/window/FlashingLabel.h"
#include "gui/window/Accessibility.h"
#include "gui/window/ControlTables.h"
#include "gui/window/Restore.h"
#include "gui/window/SheetFigures.h"
#include "gui/window/Widgets.h"
#include "core/store/DecimalSeparator.h"
#include "core/update/StopFlag.h"

#include <QCloseEvent>
#include <QSystemTrayIcon>
#include <QTimer>

TFormMain::TFormMain(WindowEnvironment environment, QWidget *parent)
    : QMainWindow(parent)
    , m_environment(std::move(environment))
{
    for (auto &figures : m_figures)
        figures = std::make_unique<SheetFigures>();
    // Before anything is read or shown: every number of the program goes by it.
    SetDecimalSeparator(QLatin1Char('.'));
    buildControls();
    // Its advertisement waits for the first paint, and asks from within a Show.
    WatchFirstPaint(*this);
    control<TFlashingLabel>("FlashingLabel1")->setBeep(m_environment.beep);
    InstallCalculators(*this);
    InstallWorkers(*this);
    InstallFuelTab(*this);
    InstallAdvertisement(*this);
    RestoreStoredRates(*this);
}

TFormMain::~TFormMain()
{
    // A run still active reports to the window: let it finish while all is there.
    ReleaseWorkers(*this);
}

QObject *TFormMain::findControl(const QString &name) const
{
    // Building a sheet changes what the window holds, not what it is.
    auto *self = const_cast<TFormMain *>(this);
    if (const int page = SheetOfControl(name); page >= 0)
        self->buildSheet(page);
    if (QObject *o = m_controls.value(name).data())
        return o;
    if (QObject *o = findChild<QObject *>(name))
        return o;
    // A name the tables do not know may still be on a sheet not built yet.
    for (int page = 0; page < SheetCount; ++page) {
        if (isSheetBuilt(page))
            continue;
        self->buildSheet(page);
        if (QObject *o = m_controls.value(name).data())
            return o;
    }
    return nullptr;
}

QWidget *TFormMain::buildSheet(int page)
{
    QWidget *sheet = m_pages->sheet(page);
    if (isSheetBuilt(page))
        return sheet;
    // Marked first: the bindings below look controls of this sheet up again.
    m_built[std::size_t(page)] = true;
    buildSheetControls(page, sheet);
    registerControls(*sheet);
    // The order of the eager start: names and keyboard order, the bindings, the figures.
    MakeSheetAccessible(*this, page);
    for (const auto &bind : m_sheetBinders)
        bind(page);
    if (page < GoldSheet + 1)
        ShowSheetFigures(*this, page);
    return sheet;
}

void TFormMain::onSheetBuilt(std::function<void(int page)> bind)
{
    for (int page = 0; page < SheetCount; ++page) {
        if (isSheetBuilt(page))
            bind(page);
    }
    m_sheetBinders.push_back(std::move(bind));
}

void TFormMain::registerControls(const QObject &root)
{
    const QList<QObject *> all = root.findChildren<QObject *>();
    m_controls.reserve(m_controls.size() + all.size() + 1);
    for (QObject *o : all) {
        if (!o->objectName().isEmpty() && !m_controls.contains(o->objectName()))
            m_controls.insert(o->objectName(), o);
    }
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    // FormCloseQuery: the close is always allowed, also while workers run.
    StopFlag = true;
    emit closeQueried();
    event->accept();
}

void TFormMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    if (!m_trayIcon || !m_environment.trayAvailable || !m_environment.trayAvailable())
        return; // no tray: the plain minimize stays
    // Hiding from within the state change confuses some window managers: do it next.
    QTimer::singleShot(0, this, [this] {
        if (!isMinimized())
            return;
        hide();
        m_trayIcon->show();
    });
}

void TFormMain::restoreFromTray()
{
    m_trayIcon->hide();
    showNormal();
    raise();
    activateWindow();
}
