#include "gui/window/FormMain.h"

#include "gui/adv/LinkBar.h"
#include "gui/calc/CalcBinding.h"
#include "gui/fuel/FuelTab.h"
#include "gui/update/UpdateBinding.h"
#include "gui/window/FlashingLabel.h"
#include "gui/window/Restore.h"
#include "core/store/DecimalSeparator.h"
#include "core/update/StopFlag.h"

#include <QCloseEvent>
#include <QSystemTrayIcon>
#include <QTimer>

TFormMain::TFormMain(WindowEnvironment environment, QWidget *parent)
    : QMainWindow(parent)
    , m_environment(std::move(environment))
{
    // Before anything is read or shown: every number of the program goes by it.
    SetDecimalSeparator(QLatin1Char('.'));
    buildControls();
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
