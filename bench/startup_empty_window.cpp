// The floor of bench_startup: an empty main window of the program's size, shown
// and painted, measured by the same hook as the program.
#include "gui/window/StartupProbe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setFixedSize(782, 562);
    ExitWhenShown(window);
    window.show();
    return QApplication::exec();
}
