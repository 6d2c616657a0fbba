/*
 * Runs a loopback HTTP/1.1 server on a thread of its own, so tests that block their own thread
 * still get answers. The constructor starts a Thread whose run() listens on a port the system
 * picks, then holds the constructor on a semaphore until that port is known. Each accepted socket
 * gets a Connection that cuts request heads out of the byte stream, records them with the owning
 * TestHttpServer and writes a reply shaped by the chosen response's Mode. The test thread and the
 * server thread share the pages, handler, request log, connection count and endless-byte tally
 * under one mutex.
 */
#include "common/TestHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// Parser and responder for one socket. It is a child of that socket, so the socket's deleteLater
// after a disconnect also deletes it and the timers it owns. m_buffer collects bytes across
// readyRead signals until a blank line ends a head.
class Connection : public QObject
{
public:
    Connection(TestHttpServer *owner, QTcpSocket *socket, int serial)
        : QObject(socket), m_owner(owner), m_socket(socket), m_serial(serial)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void onReadyRead()
    {
        // Once Stall, Trickle, Endless or EndlessChunks has taken over the socket, later input is
        // left unread and nothing more is parsed.
        if (m_stalled)
            return;
        m_buffer += m_socket->readAll();
        for (;;) {
            // Requests are split only at the blank line, and no Content-Length is read. Any
            // request body bytes therefore stay in m_buffer in front of the next head.
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = m_buffer.left(end);
            // Removes the head together with its four-byte CRLFCRLF. For "GET / HTTP/1.1\r\nHost:
            // x\r\n\r\n", end is 23 and 27 bytes go.
            m_buffer.remove(0, end + 4);
            // A false return stops the loop, so pipelined heads still in the buffer are not served
            // after a close or a takeover.
            if (!handle(head))
                return;
        }
    }

    bool handle(const QByteArray &head)
    {
        TestHttpRequest request;
        // Splitting on '\n' alone leaves a trailing '\r' on each line. The trimmed() calls strip
        // it from the request line, header names and header values.
        const QList<QByteArray> lines = head.split('\n');
        // value() gives an empty array for a missing field, so a malformed request line yields
        // empty method or target rather than an assertion.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        // "/a?b=1" gives q = 2, path "/a" and query "b=1". Without a '?', the path is the whole
        // target and the query is empty.
        const qsizetype q = request.target.indexOf('?');
        request.path = q < 0 ? request.target : request.target.left(q);
        request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // A colon at index 0 or no colon skips the line. A repeated header name keeps only its
            // last value, since insert replaces.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        request.connection = m_serial;
        // Recorded before the response is chosen, so the log holds requests even for modes that
        // never answer.
        m_owner->record(request);
        const TestHttpResponse response = m_owner->respond(request);
        // Only a request header "Connection: close", with its value compared case-insensitively,
        // ends a Normal exchange. Otherwise the connection waits for the next head.
        const bool close = request.headers.value("connection").toLower() == "close";

        // Chunked replies always say keep-alive and leave out both the response's extra header
        // lines and a Content-Length.
        auto chunkedHeader = [&] {
            return "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\nContent-Type: " + response.contentType
                + "\r\nTransfer-Encoding: chunked\r\nConnection: keep-alive\r\n\r\n";
        };
        // The extra header lines are copied verbatim. A reply without a length can only end when
        // the connection ends, so it always says close.
        auto header = [&](qsizetype length, bool withLength) {
            QByteArray h = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
            h += "Content-Type: " + response.contentType + "\r\n" + response.headers;
            if (withLength)
                h += "Content-Length: " + QByteArray::number(length) + "\r\n";
            h += close || !withLength ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
            return h;
        };

        switch (response.mode) {
        case TestHttpResponse::Mode::Normal:
            m_socket->write(header(response.body.size(), true) + response.body);
            if (close)
                m_socket->disconnectFromHost();
            // Returning true lets onReadyRead go on with the next head already buffered on this
            // connection.
            return !close;
        case TestHttpResponse::Mode::CloseEarly:
            m_socket->disconnectFromHost();
            return false;
        case TestHttpResponse::Mode::Stall:
            // Writes nothing and keeps the socket open. The flag makes any further requests on it
            // go unanswered.
            m_stalled = true;
            return false;
        case TestHttpResponse::Mode::Garbage:
            m_socket->write("\x01\x02 this is not HTTP at all \xff\xfe\r\n\r\n");
            m_socket->disconnectFromHost();
            return false;
        case TestHttpResponse::Mode::CutBody:
            // Announces the full length but sends the first half, for example 10 announced and 5
            // sent, then closes.
            m_socket->write(header(response.body.size(), true) + response.body.left(response.body.size() / 2));
            m_socket->disconnectFromHost();
            return false;
        case TestHttpResponse::Mode::LongerBody:
            // Announces half the length, for example Content-Length 5 for a 10-byte body, then
            // sends all 10 and keeps serving. The surplus arrives where the next response would
            // start.
            m_socket->write(header(response.body.size() / 2, true) + response.body);
            return true;
        case TestHttpResponse::Mode::Trickle: {
            m_socket->write(header(response.body.size(), true));
            // The timer is a child of this Connection and dies with it. The lambda holds its own
            // copy of the body and its position in the mutable counter.
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, timer, body = response.body, sent = qsizetype(0)]() mutable {
                // Stops, without deleting the timer, once every byte has gone or the peer has
                // left.
                if (sent >= body.size() || m_socket->state() != QAbstractSocket::ConnectedState) {
                    timer->stop();
                    return;
                }
                m_socket->write(body.mid(sent++, 1));
            });
            timer->start(100);
            m_stalled = true;
            return false;
        }
        case TestHttpResponse::Mode::CutChunks:
            // Announces twice the body size in hex, for example "a" for a 5-byte body. It sends
            // the body with no chunk terminator and no last chunk, then closes.
            m_socket->write(chunkedHeader() + QByteArray::number(response.body.size() * 2, 16) + "\r\n" + response.body);
            m_socket->disconnectFromHost();
            return false;
        case TestHttpResponse::Mode::EndlessChunks: {
            m_socket->write(chunkedHeader());
            // An empty body becomes 64 KiB of 'x'. A chunk is the hex size line, the data and a
            // CRLF, for example "10000\r\n" for 65536 bytes.
            const QByteArray data = response.body.isEmpty() ? QByteArray(64 * 1024, 'x') : response.body;
            const QByteArray chunk = QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, chunk, size = data.size()] {
                // Each millisecond it writes whole chunks until 1 MiB (1 << 20) waits unsent, so
                // the pace follows the client's reading. Only the data size, never the framing, is
                // added to the tally.
                while (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesToWrite() < (1 << 20)) {
                    m_socket->write(chunk);
                    m_owner->addEndlessBytes(size);
                }
            });
            timer->start(1);
            m_stalled = true;
            return false;
        }
        case TestHttpResponse::Mode::Endless: {
            // Header with no Content-Length and marked close, so the body runs until the
            // connection ends.
            m_socket->write(header(0, false));
            const QByteArray chunk = response.body.isEmpty() ? QByteArray(4096, 'x') : response.body;
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, chunk] {
                // At most one chunk per tick, and only while less than 1 MiB waits to be written.
                // The default chunk is 4096 'x' bytes.
                if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesToWrite() < (1 << 20)) {
                    m_socket->write(chunk);
                    m_owner->addEndlessBytes(chunk.size());
                }
            });
            timer->start(1);
            m_stalled = true;
            return false;
        }
        }
        // Reached only for a mode value outside the listed enumerators.
        return false;
    }

    TestHttpServer *m_owner;
    QTcpSocket *m_socket;
    int m_serial;
    QByteArray m_buffer;
    // Set once a mode owns the socket, and never cleared for this connection.
    bool m_stalled = false;
};

} // namespace

// Thread whose run() owns the listening server and every Connection. They are therefore created,
// used and destroyed only on this thread.
struct TestHttpServer::Thread : QThread
{
    explicit Thread(TestHttpServer *owner) : m_owner(owner) {}

    void run() override
    {
        QTcpServer server;
        // Port 0 asks the system for a free port, and serverPort() reports the one chosen.
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        // With the server as context object, the slot runs on this thread. Each signal drains
        // every pending connection.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, this] {
            // Serials come from newConnection(): the first connection after construction or
            // clearRecords gets 1.
            while (QTcpSocket *socket = server.nextPendingConnection())
                new Connection(m_owner, socket, m_owner->newConnection());
        });
        // Released only after m_port is stored and the slot connected, so the waiting constructor
        // reads the bound port.
        m_ready.release();
        // Runs until quit() from the destructor.
        exec();
        // Sockets are children of the server and go with it.
    }

    TestHttpServer *m_owner;
    // Atomic: the semaphore's hand-over is invisible to ThreadSanitizer (Qt is not instrumented).
    std::atomic<quint16> m_port{0};
    QSemaphore m_ready;
};

TestHttpServer::TestHttpServer()
    : m_thread(std::make_unique<Thread>(this))
{
    m_thread->start();
    // Pairs with the release in run(). Without it, m_port could be read before listen() had bound
    // a port.
    m_thread->m_ready.acquire();
    m_port = m_thread->m_port;
}

TestHttpServer::~TestHttpServer()
{
    // quit ends exec(), and wait joins the thread. This way run() has destroyed the server and its
    // connections before the mutex and records of this object go away.
    m_thread->quit();
    m_thread->wait();
}

QString TestHttpServer::hostPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString TestHttpServer::url(const QString &pathAndQuery) const
{
    return QStringLiteral("http://") + hostPort() + pathAndQuery;
}

void TestHttpServer::setPage(const QByteArray &path, const QByteArray &body, int status)
{
    TestHttpResponse r;
    r.body = body;
    r.status = status;
    setResponse(path, r);
}

void TestHttpServer::setResponse(const QByteArray &path, const TestHttpResponse &response)
{
    QMutexLocker lock(&m_mutex);
    m_pages.insert(path, response);
}

void TestHttpServer::setHandler(Handler handler)
{
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

QList<TestHttpRequest> TestHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int TestHttpServer::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

// Also resets the connection count, so later connections are numbered from 1 again while open ones
// keep their serials. Pages, handler and the endless tally stay.
void TestHttpServer::clearRecords()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
    m_connections = 0;
}

TestHttpResponse TestHttpServer::respond(const TestHttpRequest &request)
{
    // The handler is copied under the lock and called after it is released. Since QMutex is not
    // recursive, the handler may then call requests() or other locking methods, and setHandler may
    // replace it meanwhile.
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        handler = m_handler;
        if (!handler) {
            // Pages are looked up by path alone, so the query plays no part.
            const auto it = m_pages.constFind(request.path);
            if (it != m_pages.cend())
                return *it;
            TestHttpResponse notFound;
            notFound.status = 404;
            notFound.body = "not found";
            return notFound;
        }
    }
    return handler(request);
}

void TestHttpServer::record(const TestHttpRequest &request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

int TestHttpServer::newConnection()
{
    QMutexLocker lock(&m_mutex);
    // Pre-increment: the first connection gets serial 1.
    return ++m_connections;
}

void TestHttpServer::addEndlessBytes(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    // Fed from the server thread by the Endless modes and read by endlessBytesSent on the test
    // thread.
    m_endlessBytes += bytes;
}

qint64 TestHttpServer::endlessBytesSent() const
{
    QMutexLocker lock(&m_mutex);
    return m_endlessBytes;
}
