#pragma once
#include <QObject>

class QAbstractButton;
class QMenu;
class QMenuBar;
class QWidget;
class QLabel;
class TFormMain;
class TPageControl;

// The frame's controls, as the window builder made them.
struct MainWindowFrame
{
    TPageControl *pages = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *aboutMenu = nullptr;
    QWidget *busyPanel = nullptr;
};

// Accessible names and keyboard access of the main window's frame: the tab buttons
// and the menu.
void MakeMainWindowAccessible(TFormMain &form, const MainWindowFrame &frame);
// Accessible names and descriptions of a sheet's controls and its keyboard order
// (after its tab button in pages), built from the control tables when the sheet is built.
void MakeSheetAccessible(TFormMain &form, TPageControl &pages, int page);

// Enter and Return press the buttons given to it, as Space does. A push button
// outside a dialog and a tool button or radio item do nothing on Enter by themselves.
class TEnterPresses final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void add(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Screen readers get the button's role and press action, and read the label's
// current text as the button's description (the last-update stamp of an update
// button). role is a QAccessible::Role; label may be null.
// status, when given, is read after it (the tab's line about a failed update).
void SetAccessibleButton(QAbstractButton *button, int role, QLabel *describedBy = nullptr, QLabel *status = nullptr);

// Screen readers get the widget in another role (a QAccessible::Role): Link (pressed
// as by Return) or Notification.
void SetAccessibleRole(QWidget *widget, int role);

// Says text to a screen reader wherever the focus is: the window's notification,
// shown anew with the text (an alert, and a showing change over AT-SPI).
void Announce(QWidget *window, const QString &text);
