/*
 * Sends one desktop notification by a blocking D-Bus call to the freedesktop Notify method; the
 * short overload hands the session bus to the full one, which says yes only on a proper reply.
 */
#include "core/notify/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

bool SendDesktopNotification(const QString &summary, const QString &body, int timeoutMs)
{
    return SendDesktopNotification(QDBusConnection::sessionBus(), summary, body, timeoutMs);
}

bool SendDesktopNotification(const QDBusConnection &bus, const QString &summary, const QString &body, int timeoutMs)
{
    // Without a connection no call is made, so a missing bus costs no wait.
    if (!bus.isConnected())
        return false;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's)
    notify << QStringLiteral("Tarvena") << 0u << QStringLiteral("org.tarvena.Tarvena") << summary << body
           << QStringList() << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("org.tarvena.Tarvena")}}
           << -1;
    const QDBusMessage reply = bus.call(notify, QDBus::Block, timeoutMs);
    // A timeout or an error reply comes back as an error message, so only a real reply counts as
    // taken.
    return reply.type() == QDBusMessage::ReplyMessage;
}
