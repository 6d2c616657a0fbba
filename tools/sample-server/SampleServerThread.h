#pragma once
#include "sample-server/SampleHttpServer.h"
#include "sample-server/SampleSite.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>

// The sample server on a thread of its own, for tests and benchmarks whose own
// thread waits for downloads.
class ServerThread
{
public:
    // now: the moment the pages show; invalid for the clock's.
    explicit ServerThread(const QDateTime &now = {})
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [this, now] {
                m_server = new SampleHttpServer(
                    [now](const SampleRequest &request) {
                        return SampleSite::respond(request, now.isValid() ? now : QDateTime::currentDateTime());
                    },
                    &m_context);
                if (m_server->listen(QHostAddress::LocalHost, 0))
                    m_port = m_server->port();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(&m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    Q_DISABLE_COPY_MOVE(ServerThread)

    quint16 port() const { return m_port; }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    QThread m_thread;
    QObject m_context;
    SampleHttpServer *m_server = nullptr;
    quint16 m_port = 0;
};

