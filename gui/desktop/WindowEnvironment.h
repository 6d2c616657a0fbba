#pragma once
#include "core/Environment.h"
#include "core/store/RateStore.h"

#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// The modal box with one OK button, the desktop's opening of an address, the
// default beep, the system's tray: what the windows hand to the desktop.
void ShowModalMessage(QWidget *parent, const QString &caption, const QString &text, QMessageBox::Icon icon);
void OpenWithDesktop(const QUrl &url);
void DesktopBeep();
bool DesktopHasTray();
// The desktop's "save as" dialog; the chosen path, empty when the user cancelled.
QString AskSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter);

// What the main window and the supporters window take from outside: the core's
// environment plus where messages go and how the desktop is reached. Default-built
// it is the program's own; tests and tools build theirs and hand it to the windows.
struct WindowEnvironment : Environment
{
    WindowEnvironment() = default;
    explicit WindowEnvironment(Environment core) : Environment(std::move(core)) {}

    // Returns once the user has closed the box.
    std::function<void(QWidget *parent, const QString &caption, const QString &text, QMessageBox::Icon icon)>
        showMessage = ShowModalMessage;
    // Gets only addresses Shell::open lets through.
    std::function<void(const QUrl &url)> openUrl = OpenWithDesktop;
    std::function<void()> beep = DesktopBeep;
    // Whether a minimized window goes to the tray.
    std::function<bool()> trayAvailable = DesktopHasTray;
    // Where a file the user saves goes (suggested: a file name, filter: as QFileDialog's).
    std::function<QString(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter)>
        saveFileName = AskSaveFileName;
    // The history database; empty for History::DefaultPath().
    QString historyPath;
    // The temporary folder the program's own folder tarvena-<uid> is made in (the
    // rate store, the advertisement feed, the fuel feed's copy); empty for the system's.
    QString temporaryFolder;
    // The program's own folder, ending in a separator; throws TempFolderError when it
    // cannot be used safely.
    QString privateFolder() const;
    // The rate store's file in it.
    QString storePath() const { return RateStore::PathIn(temporaryFolder); }
};
