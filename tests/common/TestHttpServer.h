#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>

// A loopback HTTP/1.1 server for tests, running in a thread of its own so that
// code blocking the test's thread can still be answered. Keeps connections alive,
// records every request and counts the connections it accepted.
struct TestHttpRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray path;   // without the query
    QByteArray query;  // after '?', empty if none
    QHash<QByteArray, QByteArray> headers; // lower-case names
    int connection = 0; // serial number of the connection it came on, from 1
};

struct TestHttpResponse
{
    enum class Mode {
        Normal,     // status line, headers, body
        CloseEarly, // close the connection without answering
        Stall,      // never answer, keep the connection open
        Garbage,    // bytes that are not HTTP, then close
        CutBody,    // announce the body's length, send half of it, close
        LongerBody, // announce half the body's length, send all of it
        Endless,    // no length, send body bytes until the client goes away
        Trickle,    // announce the body's length, then send one byte every 100 ms
        EndlessChunks, // chunked, chunks of the body (64 KiB when empty) as fast as taken, never a last one
        CutChunks,  // chunked, the body in one chunk announced at twice its length, then close
    };
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/html";
    Mode mode = Mode::Normal;
    QByteArray headers{}; // more header lines, each ending in "\r\n"
};

class TestHttpServer
{
public:
    using Handler = std::function<TestHttpResponse(const TestHttpRequest &)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    quint16 port() const { return m_port; }
    QString hostPort() const; // "127.0.0.1:<port>"
    QString url(const QString &pathAndQuery) const; // "http://127.0.0.1:<port>" + pathAndQuery

    // Pages by path (query ignored); unknown paths answer 404. A handler, when set, answers everything.
    void setPage(const QByteArray &path, const QByteArray &body, int status = 200);
    void setResponse(const QByteArray &path, const TestHttpResponse &response);
    void setHandler(Handler handler);

    QList<TestHttpRequest> requests() const;
    int connectionCount() const;
    // Body bytes sent by the Endless and EndlessChunks modes so far, all connections.
    qint64 endlessBytesSent() const;
    void clearRecords();

    // Called on the server's thread.
    TestHttpResponse respond(const TestHttpRequest &request);
    void record(const TestHttpRequest &request);
    int newConnection();
    void addEndlessBytes(qint64 bytes);

private:
    mutable QMutex m_mutex;
    QHash<QByteArray, TestHttpResponse> m_pages;
    Handler m_handler;
    QList<TestHttpRequest> m_requests;
    int m_connections = 0;
    qint64 m_endlessBytes = 0;
    quint16 m_port = 0;
    struct Thread;
    std::unique_ptr<Thread> m_thread;
};
