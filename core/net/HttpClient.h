#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;

// A failed download: no connection, a time-out, or a status other than success.
class HttpError : public std::runtime_error
{
public:
    explicit HttpError(const std::string &what, int status = 0)
        : std::runtime_error(what), m_status(status)
    {
    }
    // The server's HTTP status when it answered with one; 0 when it did not answer.
    int status() const { return m_status; }

private:
    int m_status = 0;
};

// Plain-HTTP GETs for one run, used only on the thread that created it; its
// requests share one kept-alive connection per host.
class HttpClient
{
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // GET http://<hostPort><pathAndQuery>; the body as bytes. Throws HttpError.
    QByteArray Get(const QString &hostPort, const QString &pathAndQuery);

    // Connect and inactivity limit of every request, in milliseconds (15000).
    static int timeoutMs();
    static void setTimeoutMsForTesting(int milliseconds);

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
