#include "app/FormMain.h"
#include "app/Hooks.h"
#include "app/Program.h"
#include "app/Unit1.h"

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
