#pragma once
#include "gui/desktop/WindowEnvironment.h"

#include <QMessageBox>
#include <QString>

class QWidget;

// The program's modal message boxes, shown through the window's environment.
namespace MessageBox {
// A box with one OK button.
void show(const WindowEnvironment &environment, QWidget *parent, const QString &caption, const QString &text,
          QMessageBox::Icon icon);
// The application's report of an error that ended a handler: caption "Tarvena", error icon.
void showError(const WindowEnvironment &environment, QWidget *parent, const QString &text);
}
