#include "core/adv/AdvFeedReader.h"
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
    // A start-up measurement must not reach the advertisement server.
    if (StartupProbeRequested())
        SetAdHostForTesting(QStringLiteral("127.0.0.1:1"));

    TFormMain formMain;
    TForm1 form1;
    InstallMenuActions(formMain, form1);
    ExitWhenShown(formMain);
    formMain.show();
    return QApplication::exec();
}
