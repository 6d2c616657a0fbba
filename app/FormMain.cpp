#include "app/FormMain.h"

#include "app/Hooks.h"
#include "store/DecimalSeparator.h"
#include "update/StopFlag.h"

#include <QCloseEvent>

TFormMain::TFormMain(QWidget *parent)
    : QMainWindow(parent)
{
    // Before anything is read or shown: every number of the program goes by it.
    SetDecimalSeparator(QLatin1Char('.'));
    buildControls();
    InstallCalculators(*this);
    InstallWorkers(*this);
    InstallFuelTab(*this);
    InstallAdvertisement(*this);
    RestoreStoredRates(*this);
}

TFormMain::~TFormMain() = default;

void TFormMain::closeEvent(QCloseEvent *event)
{
    // FormCloseQuery: the close is always allowed, also while workers run.
    StopFlag = true;
    emit closeQueried();
    event->accept();
}
