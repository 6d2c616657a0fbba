#pragma once
#include "sample-server/SampleHttpServer.h"
#include "sample-server/SampleSite.h"

#include <QDateTime>
#include <QHostAddress>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

// The sample server on a thread of its own, for tests and benchmarks whose own
// thread waits for downloads. What the thread needs is set before it starts and
// the port comes back as an atomic: Qt's own hand-overs are invisible to the
// thread sanitizer.
class ServerThread final : public QThread
{
public:
    // now: the moment the pages show; invalid for the clock's.
    explicit ServerThread(const QDateTime &now = {})
        : m_now(now)
    {
        start();
        m_ready.acquire();
    }
    ~ServerThread() override
    {
        quit();
        wait();
    }
    Q_DISABLE_COPY_MOVE(ServerThread)

    quint16 port() const { return m_port.load(); }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    // The path of every request answered so far, in order (the standard mutex:
    // the thread sanitizer sees it).
    QList<QByteArray> requestedPaths() const
    {
        const std::lock_guard lock(m_logMutex);
        return m_log;
    }

protected:
    void run() override
    {
        const QDateTime now = m_now;
        auto server = std::make_unique<SampleHttpServer>([this, now](const SampleRequest &request) {
            {
                const std::lock_guard lock(m_logMutex);
                m_log.append(request.path);
            }
            return SampleSite::respond(request, now.isValid() ? now : QDateTime::currentDateTime());
        });
        if (server->listen(QHostAddress::LocalHost, 0))
            m_port.store(server->port());
        m_ready.release();
        exec();
    }

private:
    const QDateTime m_now;
    std::atomic<quint16> m_port{0};
    QSemaphore m_ready;
    mutable std::mutex m_logMutex;
    QList<QByteArray> m_log;
};
