/*
 * Shows each modal box through a process-wide hook when one is set, and otherwise as a QMessageBox
 * with one OK button; setHook replaces the stored hook as a whole.
 */
#include "gui/window/MessageBox.h"

namespace {
MessageBox::Hook &hook()
{
    static MessageBox::Hook h;
    return h;
}
}

void MessageBox::setHook(Hook h)
{
    hook() = std::move(h);
}

void MessageBox::show(QWidget *parent, const QString &caption, const QString &text, QMessageBox::Icon icon)
{
    if (hook()) {
        hook()(caption, text, icon);
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void MessageBox::showError(QWidget *parent, const QString &text)
{
    show(parent, QStringLiteral("Tarvena"), text, QMessageBox::Critical);
}
