/*
 * Thin wrappers over Qt desktop calls: a blocking message box with only an OK button, opening a
 * URL with the desktop's handler, the system beep, and a check for a system tray.
 */
#include "gui/window/WindowEnvironment.h"

#include <QApplication>
#include <QDesktopServices>
#include <QSystemTrayIcon>

void ShowModalMessage(QWidget *parent, const QString &caption, const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void OpenWithDesktop(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void DesktopBeep()
{
    QApplication::beep();
}

bool DesktopHasTray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}
