#pragma once
#include "core/Environment.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;

// A failed download: no connection, a time-out, or a status other than success.
class HttpError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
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

    // GET http://<hostPort><pathAndQuery>; the body as bytes. Throws HttpError.
    QByteArray Get(const QString &hostPort, const QString &pathAndQuery);

    int timeoutMs() const { return m_timeoutMs; }

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    int m_timeoutMs;
};
