#pragma once
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <functional>

class QTcpServer;
class QTcpSocket;

struct SampleRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray path;   // without the query
    QByteArray query;  // after '?', empty if none
};

struct SampleResponse
{
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
};

// A small HTTP/1.1 server on one thread: keep-alive, pipelined requests answered
// in order, bodies of requests skipped, one log line per request on stderr.
// Connections that stay silent or send oversized heads are closed, so a stray
// client cannot hold the server's memory.
class SampleHttpServer final : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<SampleResponse(const SampleRequest &)>;

    explicit SampleHttpServer(Handler handler, QObject *parent = nullptr);
    ~SampleHttpServer() override;
    Q_DISABLE_COPY_MOVE(SampleHttpServer)

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const;
    QString errorString() const;

    static constexpr int MaxHeadBytes = 32 * 1024;
    static constexpr int MaxBodyBytes = 1024 * 1024;
    static constexpr int IdleTimeoutMs = 60'000;
    static constexpr int MaxConnections = 512;

private:
    void acceptConnections();
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const SampleRequest &request, const SampleResponse &response,
                bool head, bool keepAlive);
    void refuse(QTcpSocket *socket, int status, const QByteArray &method, const QByteArray &target);

    // What a connection carries between two reads.
    struct Connection
    {
        QByteArray buffer;
        qint64 bodyToSkip = 0;
        bool closing = false;
    };

    Handler m_handler;
    QTcpServer *m_server;
    QHash<QTcpSocket *, Connection> m_connections;
};

QByteArray ReasonPhrase(int status);
