// One bank update run (22 GETs, cut, trend, 24 store writes) against 22 plain
// GETs of the same page on one kept-alive connection, and against the same run
// on a server that closes the connection after every answer.
//
//   bench_bankupdate [runs] [page padding in KiB]
//
// Everything stays on 127.0.0.1; the server is started here and stops with the program.
#include "core/net/HttpClient.h"
#include "core/update/Update.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int FreeMarket = 1; // "Serbest Piyasa" in the source table

// Answers every GET with the page; keeps the connection or closes it after each answer.
class PageServer final : public QThread
{
public:
    PageServer(QByteArray page, bool closeAfterEachAnswer) : m_page(std::move(page)), m_close(closeAfterEachAnswer)
    {
        start();
        m_ready.acquire();
    }
    ~PageServer() override
    {
        quit();
        wait();
    }
    QString hostPort() const { return QStringLiteral("127.0.0.1:") + QString::number(m_port); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, this] { answer(socket); });
            }
        });
        m_ready.release();
        exec();
    }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        qsizetype end;
        while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
            buffer.remove(0, end + 4);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(m_page.size())
                          + (m_close ? "\r\nConnection: close\r\n\r\n" : "\r\nConnection: keep-alive\r\n\r\n") + m_page);
            if (m_close) {
                m_buffers.remove(socket);
                socket->disconnectFromHost();
                return;
            }
        }
    }

    QByteArray m_page;
    bool m_close;
    quint16 m_port = 0;
    QSemaphore m_ready;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ReaderRunMs(const PageServer &server, const QString &storePath)
{
    HttpClient client;
    RunContext context;
    context.get = [&client](const QString &host, const QString &path, QDeadlineTimer deadline) {
        return client.Get(host, path, deadline);
    };
    context.hostPort = server.hostPort();
    context.storePath = storePath;
    QElapsedTimer timer;
    timer.start();
    RunUpdate(FreeMarket, context);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The run's own work (cutting, trend, store) with the page handed over from memory.
double OfflineRunMs(const QByteArray &page, const QString &storePath)
{
    RunContext context;
    context.get = [&page](const QString &, const QString &, QDeadlineTimer) { return page; };
    context.storePath = storePath;
    QElapsedTimer timer;
    timer.start();
    RunUpdate(FreeMarket, context);
    return double(timer.nsecsElapsed()) / 1e6;
}

double PlainGetsMs(const PageServer &server)
{
    HttpClient client;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 22; ++i)
        client.Get(server.hostPort(), QStringLiteral("/banka"));
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 30;
    const int paddingKiB = argc > 2 ? std::max(0, atoi(argv[2])) : 0;

    const QString pagePath = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../tests/data/pages/banka.html"));
    QFile file(pagePath);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(pagePath));
        return 1;
    }
    // Real pages carry far more markup than the sample; padding after the rates models that.
    QByteArray page = file.readAll();
    page.insert(page.lastIndexOf("</body>"), QByteArray(paddingKiB * 1024, ' '));

    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("Kurlar.INI "));
    PageServer keepAlive(page, false);
    PageServer closing(page, true);

    // Warm-up: first connections, first store file.
    ReaderRunMs(keepAlive, storePath);
    PlainGetsMs(keepAlive);

    std::vector<double> run, gets, runClosing, offline;
    for (int i = 0; i < runs; ++i) {
        offline.push_back(OfflineRunMs(page, storePath));
        run.push_back(ReaderRunMs(keepAlive, storePath));
        gets.push_back(PlainGetsMs(keepAlive));
        runClosing.push_back(ReaderRunMs(closing, storePath));
    }
    const double runMs = Median(run);
    const double getsMs = Median(gets);
    auto line = [](const char *what, const std::vector<double> &values) {
        std::printf("  %-46s %8.2f ms  (fastest %.2f)\n", what, Median(values), *std::min_element(values.begin(), values.end()));
    };
    std::printf("page %lld bytes, %d runs, medians:\n", static_cast<long long>(page.size()), runs);
    line("bank update run, one kept-alive connection", run);
    line("22 plain GETs, one kept-alive connection", gets);
    line("bank update run, new connection per GET", runClosing);
    line("the run's own work (pages from memory)", offline);
    auto fastest = [](const std::vector<double> &values) { return *std::min_element(values.begin(), values.end()); };
    // On a busy machine the fastest of many runs says more than the median.
    std::printf("  run / plain GETs = %.2f by medians, %.2f by fastest (goal under 1.5)\n", runMs / getsMs,
                fastest(run) / fastest(gets));
    std::printf("  new connection per GET / kept-alive run = %.2f\n", Median(runClosing) / runMs);
    return runMs / getsMs < 1.5 ? 0 : 2;
}
