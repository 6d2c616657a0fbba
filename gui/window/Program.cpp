#include "gui/window/Program.h"

#include <QApplication>
#include <QLocale>

void InitApplication()
{
    QApplication::setApplicationName(QStringLiteral("Tarvena"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvena"));
    // Lets the desktop tie the window to the installed menu entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("org.tarvena.Tarvena"));
    // A system without regional settings (the "C" locale of a bare server or a
    // container) would write stamps such as "13 Dec 2026" into a Turkish window;
    // the program's users are Turkish, so their conventions stand in.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}
