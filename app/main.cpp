#include "gui/history/HistoryWindowLoader.h"
#include "gui/window/FormMain.h"
#include "gui/window/MenuActions.h"
#include "gui/window/Program.h"
#include "gui/window/StartupProbe.h"
#include "gui/supporters/SupportersWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InitApplication();
    WindowEnvironment environment;
    // A start-up measurement must not reach the advertisement server.
    if (StartupProbeRequested())
        environment.adHost = QStringLiteral("127.0.0.1:1");

    TFormMain formMain(environment);
    TForm1 form1(environment);
    InstallMenuActions(formMain, form1);
    InstallHistoryWindow(formMain);
    ExitWhenShown(formMain);
    formMain.show();
    return QApplication::exec();
}
