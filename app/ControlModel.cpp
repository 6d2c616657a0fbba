/*
 * Sets the main window's title and hands change events straight to QMainWindow.
 */
#include "app/FormMain.h"

void TFormMain::buildControls()
{
    setWindowTitle(QStringLiteral("Tarvena"));
}

void TFormMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
}
