#pragma once
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// The program's modal message boxes. Tests install a hook that records the box
// instead of showing it; the hook's answer stands for the user's closing it.
namespace MessageBox {
using Hook = std::function<void(const QString &caption, const QString &text, QMessageBox::Icon icon)>;
void setHook(Hook hook);

// A box with one OK button.
void show(QWidget *parent, const QString &caption, const QString &text, QMessageBox::Icon icon);
// The application's report of an error that ended a handler: caption "Tarvena", error icon.
void showError(QWidget *parent, const QString &text);
}
