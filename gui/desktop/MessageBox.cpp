/*
 * Message boxes go through the environment's showMessage. When that is unset, nothing is shown and
 * the call returns at once.
 */
#include "gui/desktop/MessageBox.h"

void MessageBox::show(const WindowEnvironment &environment, QWidget *parent, const QString &caption,
                      const QString &text, QMessageBox::Icon icon)
{
    if (environment.showMessage)
        environment.showMessage(parent, caption, text, icon);
}

void MessageBox::showError(const WindowEnvironment &environment, QWidget *parent, const QString &text)
{
    show(environment, parent, QStringLiteral("Tarvena"), text, QMessageBox::Critical);
}
