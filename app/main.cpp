#include "app/FormMain.h"
#include "app/Hooks.h"
#include "app/Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvena"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvena"));

    TFormMain formMain;
    TForm1 form1;
    InstallMenuActions(formMain, form1);
    formMain.show();
    return QApplication::exec();
}
