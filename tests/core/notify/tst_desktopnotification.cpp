// Desktop notifications on a session bus of the test's own (dbus-daemon), with a
// notification service the test plays, as a notification daemon would.
#include "core/notify/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

using namespace Qt::StringLiterals;

// The class-info name exports its public slots as methods of the freedesktop Notifications
// interface. Notify records each call and returns the running count as the notification id, so the
// first call gets 1.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // In call order. Each entry joins the four recorded values with '|', so a single string
    // comparison checks them all.
    QStringList received; // "app|summary|body|desktop-entry"

public slots:
    // The unnamed parameters are ignored. Only the application name, summary, body and the
    // desktop-entry hint are recorded.
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        received << app + u'|' + summary + u'|' + body + u'|' + hints.value(u"desktop-entry"_s).toString();
        return uint(received.size());
    }
};

class TestDesktopNotification : public QObject
{
    Q_OBJECT

    QProcess m_bus;
    // The address the private daemon printed. Every connection in these tests uses it instead of
    // the user's own session bus.
    QString m_address;

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
            QSKIP("dbus-daemon is not installed");
        // --print-address=1 writes the bus address to file descriptor 1, which is read below as
        // the first line. --nofork keeps the daemon as this QProcess, so kill in cleanupTestCase
        // reaches it.
        m_bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
        QVERIFY(m_bus.waitForStarted());
        // Polls, processing events, until the daemon has printed its address, for up to 10
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(m_address.startsWith(u"unix:"_s));
    }

    void cleanupTestCase()
    {
        // Kills the daemon and waits, so no bus process outlives the test.
        m_bus.kill();
        m_bus.waitForFinished();
    }

    // Taken by the service, in the program's name, with its desktop entry.
    void sentToTheService()
    {
        QThread serverThread;
        FakeNotificationServer server;
        // A separate named connection for the service, so the service and the client are distinct
        // peers on the bus.
        QDBusConnection serverBus = QDBusConnection::connectToBus(m_address, u"server"_s);
        QVERIFY(serverBus.isConnected());
        // The server lives in its own thread so it can answer the call SendDesktopNotification
        // makes from this thread. On this thread the call would wait on itself, as the stuck case
        // in failuresSaySo shows.
        server.moveToThread(&serverThread);
        serverThread.start();
        // ExportAllSlots makes Notify callable over the bus at the standard object path.
        QVERIFY(serverBus.registerObject(u"/org/freedesktop/Notifications"_s, &server, QDBusConnection::ExportAllSlots));
        QVERIFY(serverBus.registerService(u"org.freedesktop.Notifications"_s));

        QDBusConnection client = QDBusConnection::connectToBus(m_address, u"client"_s);
        QVERIFY(SendDesktopNotification(client, u"Alarm: ABD Doları"_s, u"satış 49,85 (Garanti)"_s));
        // Handed back by its own thread, which alone may move it.
        QThread *home = thread();
        // BlockingQueuedConnection runs the lambda in serverThread and waits for it. The server is
        // therefore back on this thread before its thread stops and before received is read here.
        QMetaObject::invokeMethod(&server, [&server, home] { server.moveToThread(home); }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
        QCOMPARE(server.received,
                 QStringList{u"Tarvena|Alarm: ABD Doları|satış 49,85 (Garanti)|org.tarvena.Tarvena"_s});

        // Releases the name and the object path, so a later connection can register the
        // notification service again.
        serverBus.unregisterService(u"org.freedesktop.Notifications"_s);
        serverBus.unregisterObject(u"/org/freedesktop/Notifications"_s);
        QDBusConnection::disconnectFromBus(u"server"_s);
        QDBusConnection::disconnectFromBus(u"client"_s);
    }

    // No service, a service that never answers, no bus: false, and the wait is bounded.
    void failuresSaySo()
    {
        // Once sentToTheService has released it, no connection owns the notification name, and the
        // call must fail within its 2000 ms limit.
        QDBusConnection client = QDBusConnection::connectToBus(m_address, u"client2"_s);
        QVERIFY(!SendDesktopNotification(client, u"a"_s, u"b"_s, 2000));

        // Served by this thread, which is busy waiting for the answer.
        FakeNotificationServer stuck;
        QDBusConnection stuckBus = QDBusConnection::connectToBus(m_address, u"stuck"_s);
        QVERIFY(stuckBus.registerObject(u"/org/freedesktop/Notifications"_s, &stuck, QDBusConnection::ExportAllSlots));
        QVERIFY(stuckBus.registerService(u"org.freedesktop.Notifications"_s));
        // The stuck server's connection is served by this thread, which is blocked in the call.
        // Notify is never dispatched, so only the 300 ms limit ends the call.
        QVERIFY(!SendDesktopNotification(client, u"a"_s, u"b"_s, 300));

        // The path does not exist, so this connection never connects, and sending on it must
        // return false.
        QDBusConnection none = QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"none"_s);
        QVERIFY(!SendDesktopNotification(none, u"a"_s, u"b"_s));

        stuckBus.unregisterService(u"org.freedesktop.Notifications"_s);
        QDBusConnection::disconnectFromBus(u"stuck"_s);
        QDBusConnection::disconnectFromBus(u"client2"_s);
        QDBusConnection::disconnectFromBus(u"none"_s);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotification)
#include "tst_desktopnotification.moc"
