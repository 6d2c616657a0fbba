/*
 * Serves HTTP/1.x over a QTcpServer, parsing each request head itself and passing GET and HEAD
 * requests to the handler given at construction. acceptConnections registers each socket in
 * m_connections with an empty Connection and a single-shot idle timer. serve appends incoming
 * bytes to that Connection's buffer, skips any declared body, cuts off complete heads and checks
 * them, then builds a SampleRequest for the handler. answer writes the status line, headers and
 * body, logs the request and restarts the idle timer. refuse answers a bad head once and closes;
 * the state is dropped on the socket's disconnected signal.
 */
#include "sample-server/SampleHttpServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>

namespace {

// End of the head: the first empty line, with or without carriage returns.
// Returns the head's length and the separator's length through sepLength.
qsizetype headEnd(const QByteArray &buffer, qsizetype *sepLength)
{
    // Scans one newline at a time; the head ends where a newline is followed by an optional '\r'
    // and another '\n'. For "GET / HTTP/1.1\r\n\r\n" the first '\n' is at 15, 16 is '\r' and 17 is
    // '\n', so it returns 15 with sepLength 3.
    qsizetype from = 0;
    while (true) {
        const qsizetype nl = buffer.indexOf('\n', from);
        if (nl < 0)
            return -1;
        // If the buffer ends right after the '\r', neither test matches and the search continues;
        // with no later newline it returns -1 until more bytes come.
        qsizetype next = nl + 1;
        if (next < buffer.size() && buffer[next] == '\r')
            ++next;
        if (next < buffer.size() && buffer[next] == '\n') {
            *sepLength = next + 1 - nl;
            return nl;
        }
        from = nl + 1;
    }
}

// Control characters and overlong targets would make the log unreadable.
QByteArray printable(const QByteArray &text)
{
    // At most 300 bytes are logged, with "..." marking a cut, and control bytes become '?' so one
    // request stays on one log line.
    QByteArray out = text.left(300);
    for (char &c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '?';
    }
    if (text.size() > 300)
        out += "...";
    // An empty field becomes "-" so the log line keeps its fixed number of space-separated fields.
    return out.isEmpty() ? QByteArray("-") : out;
}

void logLine(const QByteArray &method, const QByteArray &target, int status, qint64 bytes)
{
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toLatin1() + ' '
                            + printable(method) + ' ' + printable(target) + ' ' + QByteArray::number(status)
                            + ' ' + QByteArray::number(bytes) + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

QByteArray httpDate()
{
    // The C locale gives English day and month names whatever the system locale, as the HTTP date
    // format requires.
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

} // namespace

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    // Codes not listed still get a reason phrase, so the status line always has three parts.
    default: return "Status";
    }
}

SampleHttpServer::SampleHttpServer(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &SampleHttpServer::acceptConnections);
}

SampleHttpServer::~SampleHttpServer() = default;

bool SampleHttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 SampleHttpServer::port() const
{
    // The port actually bound, which differs from the requested one when listening on port 0.
    return m_server->serverPort();
}

QString SampleHttpServer::errorString() const
{
    return m_server->errorString();
}

void SampleHttpServer::acceptConnections()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Connections over the limit are still taken from the pending queue and aborted at once,
        // so the queue drains instead of filling.
        if (m_connections.size() >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The state is inserted before the signals are connected, so serve always finds it.
        m_connections.insert(socket, Connection());

        // A connection silent for a minute (or dribbling one head for that long) is dropped.
        auto *idle = new QTimer(socket);
        idle->setObjectName(QStringLiteral("idle"));
        idle->setSingleShot(true);
        idle->setInterval(IdleTimeoutMs);
        connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
        idle->start();

        // readyRead fires only for data arriving after this connect; bytes that came earlier are
        // handled by the direct serve call below.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Deletion is deferred because the signal is being emitted by the socket itself.
            m_connections.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            serve(socket);
    }
}

void SampleHttpServer::serve(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection &state = *found;
    // Once closing, further input is read and thrown away so it does not pile up in the socket.
    if (state.closing) {
        socket->readAll();
        return;
    }
    state.buffer += socket->readAll();

    // Loops so that several pipelined requests in one buffer are all answered; it leaves when more
    // bytes are needed or when a close was started.
    while (!state.closing) {
        // Bodies are never read, only skipped; when the buffer holds less than the declared
        // length, the remainder is carried over to the next readyRead.
        if (state.bodyToSkip > 0) {
            const qint64 n = qMin<qint64>(state.bodyToSkip, state.buffer.size());
            state.buffer.remove(0, n);
            state.bodyToSkip -= n;
            if (state.bodyToSkip > 0)
                return;
        }
        // Blank lines between requests are tolerated.
        while (state.buffer.startsWith("\r\n") || state.buffer.startsWith('\n'))
            state.buffer.remove(0, state.buffer.startsWith('\n') ? 1 : 2);

        qsizetype sepLength = 0;
        const qsizetype end = headEnd(state.buffer, &sepLength);
        if (end < 0) {
            // No head end yet: wait for more bytes, unless the buffer already exceeds
            // MaxHeadBytes, which can never become a valid head.
            if (state.buffer.size() > MaxHeadBytes)
                refuse(socket, 431, QByteArray(), QByteArray());
            return;
        }
        if (end > MaxHeadBytes) {
            refuse(socket, 431, QByteArray(), QByteArray());
            return;
        }
        // Splitting on '\n' and then chopping a trailing '\r' accepts both CRLF and bare LF line
        // endings.
        QList<QByteArray> lines = state.buffer.left(end).split('\n');
        state.buffer.remove(0, end + sepLength);

        for (QByteArray &line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
        }
        // The request line must be exactly three single-space-separated parts; "GET  / HTTP/1.1"
        // with two spaces gives four parts and a 400.
        const QList<QByteArray> parts = lines.first().split(' ');
        if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty()) {
            refuse(socket, 400, parts.value(0), parts.value(1));
            return;
        }
        const QByteArray &method = parts[0];
        QByteArray target = parts[1];
        const QByteArray &version = parts[2];
        if (!version.startsWith("HTTP/1.")) {
            // "HTTP/2.0" gets 505, any other version text 400.
            refuse(socket, version.startsWith("HTTP/") ? 505 : 400, method, target);
            return;
        }

        QByteArray connection;
        QByteArray contentLength;
        QByteArray ifNoneMatch;
        bool chunked = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // A header line without a colon, or starting with one, makes the whole head a 400. A
            // repeated header overwrites the earlier value.
            if (colon <= 0) {
                refuse(socket, 400, method, target);
                return;
            }
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "connection")
                connection = value.toLower();
            else if (name == "content-length")
                contentLength = value;
            else if (name == "if-none-match")
                ifNoneMatch = value;
            else if (name == "transfer-encoding")
                chunked = true;
        }
        // Any Transfer-Encoding value is refused with 501, because the server can only skip bodies
        // of a known length.
        if (chunked) {
            refuse(socket, 501, method, target);
            return;
        }
        if (!contentLength.isEmpty()) {
            bool ok = false;
            const qint64 length = contentLength.toLongLong(&ok);
            // Non-numeric or negative lengths are 400; the skip count is set before the target is
            // checked, but a bad target closes the connection anyway.
            if (!ok || length < 0) {
                refuse(socket, 400, method, target);
                return;
            }
            if (length > MaxBodyBytes) {
                refuse(socket, 413, method, target);
                return;
            }
            state.bodyToSkip = length;
        }

        // A proxy-style absolute target is taken for its path.
        if (target.startsWith("http://")) {
            const qsizetype slash = target.indexOf('/', 7);
            target = slash < 0 ? QByteArray("/") : target.mid(slash);
        }
        if (!target.startsWith('/')) {
            refuse(socket, 400, method, target);
            return;
        }
        // HTTP/1.0 closes unless it asks for keep-alive; HTTP/1.1 stays open unless it asks for
        // close.
        const bool keepAlive = version == "HTTP/1.0" ? connection.contains("keep-alive")
                                                     : !connection.contains("close");

        SampleRequest request;
        request.method = method;
        request.target = target;
        // Split at the first '?'; the query excludes it, so "/x?" gives path "/x" and an empty
        // query.
        const qsizetype question = target.indexOf('?');
        request.path = question < 0 ? target : target.left(question);
        request.query = question < 0 ? QByteArray() : target.mid(question + 1);

        SampleResponse response;
        const bool head = method == "HEAD";
        if (method == "GET" || head) {
            // HEAD runs the same handler as GET so its headers, Content-Length and ETag included,
            // match the GET answer; answer drops only the body.
            response = m_handler(request);
            // A tag of the body, so that a client asking on condition sees 304s;
            // the figures move every minute, and so does the tag.
            if (response.status == 200) {
                // The first 16 hex digits of the body's SHA-1 in quotes; If-None-Match is compared
                // byte for byte, so a list of tags or a W/ tag never matches.
                const QByteArray tag = '"' + QCryptographicHash::hash(response.body, QCryptographicHash::Sha1).toHex().left(16) + '"';
                response.extraHeaders.append(qMakePair(QByteArray("ETag"), tag));
                if (ifNoneMatch == tag) {
                    response.status = 304;
                    response.body.clear();
                }
            }
        } else {
            // Other methods get 405 with an Allow header, but the connection follows the usual
            // keep-alive rule.
            response.status = 405;
            response.body = "<html><body><h1>405 Method Not Allowed</h1></body></html>\n";
            response.extraHeaders.append(qMakePair(QByteArray("Allow"), QByteArray("GET, HEAD")));
        }
        answer(socket, request, response, head, keepAlive);
        if (!keepAlive)
            return;
    }
}

void SampleHttpServer::answer(QTcpSocket *socket, const SampleRequest &request, const SampleResponse &response,
                              bool head, bool keepAlive)
{
    // Content-Length is the body's size even for HEAD, since the body is left out only below; a
    // 304 has a cleared body and so sends 0.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + ReasonPhrase(response.status)
                     + "\r\nDate: " + httpDate() + "\r\nServer: tarvena-sample\r\nContent-Type: "
                     + response.contentType + "\r\nContent-Length: " + QByteArray::number(response.body.size())
                     + "\r\nCache-Control: no-store\r\nConnection: " + (keepAlive ? "keep-alive" : "close") + "\r\n";
    for (const auto &[name, value] : response.extraHeaders)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (!head)
        out += response.body;
    socket->write(out);
    logLine(request.method, request.target, response.status, head ? 0 : response.body.size());

    // The idle timer, found by the name given in acceptConnections, restarts after each answer and
    // not on incoming bytes, so a head sent slowly for a full minute still times out.
    if (QTimer *idle = socket->findChild<QTimer *>(QStringLiteral("idle")))
        idle->start();
    // closing is set before disconnecting so that bytes still arriving are discarded by serve;
    // disconnectFromHost waits for the pending write.
    if (!keepAlive) {
        const auto found = m_connections.find(socket);
        if (found != m_connections.end())
            found->closing = true;
        socket->disconnectFromHost();
    }
}

void SampleHttpServer::refuse(QTcpSocket *socket, int status, const QByteArray &method, const QByteArray &target)
{
    // After a malformed head the stream cannot be trusted: answer once and close.
    SampleRequest request;
    request.method = method;
    request.target = target;
    SampleResponse response;
    response.status = status;
    response.body = "<html><body><h1>" + QByteArray::number(status) + ' ' + ReasonPhrase(status)
                    + "</h1></body></html>\n";
    // A refusal always sends its body and closes, even for a HEAD request.
    answer(socket, request, response, false, false);
}
