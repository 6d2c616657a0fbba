/*
 * Connects three menu actions, looked up by object name, to their handlers: a mail link, the web
 * site, and the supporters dialog; an action that is not found is left unconnected. The two
 * overloads differ in the context object of the supporters connection. With a fixed dialog, the
 * connection ends when that dialog is destroyed; with a getter, it ends with the main window.
 */
#include "gui/window/FormMain.h"
#include "gui/window/MenuActions.h"
#include "gui/desktop/Shell.h"

#include "Hosts.h"

#include <QAction>
#include <QDialog>
#include <QUrlQuery>
#include <QWindow>

namespace {
void eMailGnder1Click(const WindowEnvironment &environment)
{
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    // The address goes in the path and the subject in the query, giving a mailto link.
    mail.setPath(QString::fromLatin1(Hosts::MailAddress));
    // QUrlQuery keeps the blank and the Turkish letters as text; the address
    // handed on carries them percent-encoded, as a mail link must.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("Subject"), QStringLiteral("Tarvena Hakkında"));
    mail.setQuery(query);
    Shell::open(environment, mail);
}

void WebSayfas1Click(const WindowEnvironment &environment)
{
    Shell::open(environment, QUrl(QStringLiteral("http://") + environment.siteHost));
}

void Destekleyenler1Click(TFormMain &form, const SupportersWindow &supporters)
{
    QDialog &form1 = supporters();
    // Kept above the main window without handing it the ownership of Form1.
    form1.winId();
    if (QWindow *own = form1.windowHandle(); own && form.windowHandle())
        own->setTransientParent(form.windowHandle());
    // Runs modally and blocks until the user closes the dialog.
    form1.exec();
}

void install(TFormMain &form, QObject &context, const SupportersWindow &supporters)
{
    if (auto *action = form.findChild<QAction *>(QStringLiteral("eMailGnder1")))
        QObject::connect(action, &QAction::triggered, &form, [&form] { eMailGnder1Click(form.environment()); });
    if (auto *action = form.findChild<QAction *>(QStringLiteral("WebSayfas1")))
        QObject::connect(action, &QAction::triggered, &form, [&form] { WebSayfas1Click(form.environment()); });
    if (auto *action = form.findChild<QAction *>(QStringLiteral("Destekleyenler1")))
        QObject::connect(action, &QAction::triggered, &context,
                         [&form, supporters] { Destekleyenler1Click(form, supporters); });
}
}

void InstallMenuActions(TFormMain &form, QDialog &form1)
{
    // Wraps the one dialog in a getter that returns it on every call.
    install(form, form1, [&form1]() -> QDialog & { return form1; });
}

void InstallMenuActions(TFormMain &form, SupportersWindow supporters)
{
    install(form, form, supporters);
}
