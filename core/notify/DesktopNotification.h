#pragma once
#include <QString>

class QDBusConnection;

// A desktop notification through the freedesktop notification service on the
// session bus, the way the desktop's own programs send them. True once the
// service has taken it; false when there is no session bus, no service, or no
// answer within timeoutMs, so that the caller can say it another way (the tray,
// the terminal). Waits at most timeoutMs.
bool SendDesktopNotification(const QString &summary, const QString &body, int timeoutMs = 2000);
bool SendDesktopNotification(const QDBusConnection &bus, const QString &summary, const QString &body,
                             int timeoutMs = 2000);
