/*
 * The default desktop functions that WindowEnvironment's function members start from: a modal box
 * run until closed, Qt's desktop services, the beep, the tray query, and a save dialog that opens
 * in Documents.
 */
#include "gui/desktop/WindowEnvironment.h"

#include "core/util/TempFolder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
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

QString AskSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested name is joined to the Documents folder, so the dialog opens there with the
    // name filled in.
    return QFileDialog::getSaveFileName(parent, caption, QDir(folder).filePath(suggested), filter);
}

QString WindowEnvironment::privateFolder() const
{
    return TempFolderPath(temporaryFolder);
}
