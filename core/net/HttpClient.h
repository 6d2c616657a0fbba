#pragma once
#include "core/Environment.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <memory>
#include <stdexcept>
#include <string>

class QNetworkAccessManager;

// A failed download: no connection, a time-out, or a status other than success.
class HttpError : public std::runtime_error
{
public:
    explicit HttpError(const std::string &what, int status = 0) : std::runtime_error(what), m_status(status) {}
    // The server's answer when it gave one (404, 500, ...); 0 when none came.
    int status() const { return m_status; }

private:
    int m_status;
};

// Plain-HTTP GETs for one run, used only on the thread that created it; its
// requests share one kept-alive connection per host.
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

    int timeoutMs() const { return m_timeoutMs; }

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    int m_timeoutMs;
};
