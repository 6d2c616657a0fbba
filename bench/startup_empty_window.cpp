// The floor of bench_startup: an empty main window of the program's size, shown
// and painted, measured by the same hook as the program. With --one-label it holds
// one line of text.
#include "gui/window/StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setFixedSize(782, 562);
    if (app.arguments().contains(QStringLiteral("--one-label")))
        window.setCentralWidget(new QLabel(QStringLiteral("Merkez Bankası"), &window));
    ExitWhenShown(window);
    window.show();
    return QApplication::exec();
}
