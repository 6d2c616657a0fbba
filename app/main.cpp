#include "gui/window/FormMain.h"
#include "gui/window/MenuActions.h"
#include "gui/window/Program.h"
#include "gui/supporters/SupportersWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InitApplication();

    TFormMain formMain;
    TForm1 form1;
    InstallMenuActions(formMain, form1);
    formMain.show();
    return QApplication::exec();
}
