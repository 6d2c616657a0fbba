#pragma once
#include "core/Environment.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <stdexcept>
#include <string>

// A failed download: no connection, a time-out, or a status other than success.
class HttpError : public std::runtime_error
{
public:
    // Why, as far as the user is told (DownloadFailureWords).
    enum class Kind {
        NoConnection, // refused, unknown host, bad address
        NoAnswer,     // connected, but no answer came (closed or silent)
        BadAnswer,    // an answer that is not HTTP
        CutShort,     // the body ended before its declared or delimited end
        Status,       // an answer other than 2xx; status() says which
        TooLarge,     // the body passed the size limit
        TooSlow,      // the body stopped coming, or trickled past the request's own limit
        TimeUp,       // the time allowed for the whole run is over
        Stopped,      // the thread was asked to stop
        Proxy,        // the system's proxy refused, closed, or could not be found
        ProxyLogin,   // the system's proxy asks for a user name and password
    };

    // Kind Status when a status is given, NoConnection otherwise.
    explicit HttpError(const std::string &what, int status = 0)
        : HttpError(status > 0 ? Kind::Status : Kind::NoConnection, what, status) {}
    HttpError(Kind kind, const std::string &what, int status = 0)
        : std::runtime_error(what), m_kind(kind), m_status(status) {}
    Kind kind() const { return m_kind; }
    // The server's answer of a Status failure (404, 500, ...); 0 for every other kind.
    int status() const { return m_status; }

private:
    Kind m_kind;
    int m_status;
};

// What a server said of a page's version (its Last-Modified and ETag headers), to
// ask next time whether the page has changed since.
struct PageValidators
{
    QByteArray lastModified;
    QByteArray etag;
    bool isEmpty() const { return lastModified.isEmpty() && etag.isEmpty(); }
    friend bool operator==(const PageValidators &, const PageValidators &) = default;
};

// A conditional GET's answer: the page, or word that it has not changed.
struct HttpAnswer
{
    QByteArray body;
    bool notModified = false;   // 304 to the validators sent; body empty
    PageValidators validators;  // the server's for this page (the ones sent, on a 304 without new ones)
};

// Plain-HTTP GETs, used only on the thread that created the client. Every client
// of a thread shares that thread's network manager (ThreadNetworkManager), so
// requests share one kept-alive connection per host and a client costs nothing
// to make or to end. A body is held to MaxBodyBytes as it arrives.
class HttpClient
{
public:
    // timeoutMs: connect and inactivity limit of every request (Environment::httpTimeoutMs).
    explicit HttpClient(int timeoutMs = Environment{}.httpTimeoutMs);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // GET http://<hostPort><pathAndQuery>; the body as bytes. Throws HttpError,
    // also when deadline passes before the body is complete (the request is aborted).
    QByteArray Get(const QString &hostPort, const QString &pathAndQuery,
                   QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    // Get with If-Modified-Since and If-None-Match from known (none when empty);
    // a 304 to them is an answer, not a failure.
    HttpAnswer GetIfChanged(const QString &hostPort, const QString &pathAndQuery, const PageValidators &known,
                            QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    int timeoutMs() const { return m_timeoutMs; }

    // A rate page is a few hundred kilobytes at most; anything larger is a server gone wrong.
    static constexpr qint64 MaxBodyBytes = 2 * 1024 * 1024;

private:
    int m_timeoutMs;
};
