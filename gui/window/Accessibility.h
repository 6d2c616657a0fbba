#pragma once
#include <QObject>

class QAbstractButton;
class QLabel;
class TFormMain;

// Accessible names and keyboard access of the main window's frame: the tab buttons
// and the menu.
void MakeMainWindowAccessible(TFormMain &form);
// Accessible names and descriptions of a sheet's controls and its keyboard order
// (after its tab button), built from the control tables when the sheet is built.
void MakeSheetAccessible(TFormMain &form, int page);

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
void SetAccessibleButton(QAbstractButton *button, int role, QLabel *describedBy = nullptr);
