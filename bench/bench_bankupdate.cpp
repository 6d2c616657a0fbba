// One bank update run (its page downloaded once, read, compared and stored)
// against ONE plain GET of the same page on a kept-alive connection, the same for
// a central bank run (its XML bulletin), and the bank run on a server that closes
// the connection after every answer. Every run must have stored its figures, or
// the benchmark fails: a failed run can look fast.
//
//   bench_bankupdate [runs] [page padding in KiB] [server latency in ms]
//
// Loopback answers in well under a millisecond, where the store's own write
// (a replacement of the file, synced) weighs as much as the download; a latency
// of a real server's order shows the ratio a user meets.
//
// Everything stays on 127.0.0.1; the server is started here and stops with the program.
#include "core/net/HttpClient.h"
#include "core/update/Update.h"

#include <QDate>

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

constexpr int Tcmb = 0;
constexpr int FreeMarket = 1; // "Serbest Piyasa" in the source table
const QDate BulletinDate(2024, 5, 15); // the hand-written bulletin's date

int g_failedRuns = 0;

// Answers every GET with the page; keeps the connection or closes it after each answer.
class PageServer final : public QThread
{
public:
    PageServer(QByteArray page, bool closeAfterEachAnswer, int latencyMs = 0)
        : m_page(std::move(page)), m_close(closeAfterEachAnswer), m_latencyMs(latencyMs)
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
            if (m_latencyMs > 0)
                QThread::msleep(m_latencyMs); // one request at a time here: a pause per answer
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
    int m_latencyMs;
    quint16 m_port = 0;
    QSemaphore m_ready;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Check(const UpdateResult &result, int downloads)
{
    if (!result.stored() || result.downloads != downloads) {
        ++g_failedRuns;
        std::fprintf(stderr, "a run of source %d did not store its figures with %d download(s): %s\n", result.source,
                     downloads, qPrintable(result.error));
    }
}

double ReaderRunMs(const PageServer &server, const QString &storePath, int source = FreeMarket)
{
    HttpClient client;
    RunContext context;
    context.get = [&client](const QString &host, const QString &path, QDeadlineTimer deadline) {
        return client.Get(host, path, deadline);
    };
    context.hostPort = server.hostPort();
    context.storePath = storePath;
    context.bulletinDate = BulletinDate;
    QElapsedTimer timer;
    timer.start();
    const UpdateResult result = RunUpdate(source, context);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    Check(result, 1);
    return ms;
}

// The run's own work (cutting, trend, store) with the page handed over from memory.
double OfflineRunMs(const QByteArray &page, const QString &storePath, int source = FreeMarket)
{
    RunContext context;
    context.get = [&page](const QString &, const QString &, QDeadlineTimer) { return page; };
    context.storePath = storePath;
    context.bulletinDate = BulletinDate;
    QElapsedTimer timer;
    timer.start();
    const UpdateResult result = RunUpdate(source, context);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    Check(result, 1);
    return ms;
}

// The floor: one GET of the page, the client made for it as a run makes its own.
double PlainGetMs(const PageServer &server)
{
    QElapsedTimer timer;
    timer.start();
    HttpClient client;
    const QByteArray body = client.Get(server.hostPort(), QStringLiteral("/banka"));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (body.isEmpty())
        ++g_failedRuns;
    return ms;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 30;
    const int paddingKiB = argc > 2 ? std::max(0, atoi(argv[2])) : 0;
    const int latencyMs = argc > 3 ? std::max(0, atoi(argv[3])) : 0;

    const QDir data = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../tests/data"));
    // Real pages carry far more markup than the sample; padding after the rates models that.
    QByteArray page = ReadFile(data.filePath(QStringLiteral("pages/banka.html")));
    page.insert(page.lastIndexOf("</body>"), QByteArray(paddingKiB * 1024, ' '));
    const QByteArray bulletin = ReadFile(data.filePath(QStringLiteral("bulletins/kurlar_202405_15052024.xml")));

    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("Kurlar.INI "));
    PageServer keepAlive(page, false, latencyMs);
    PageServer closing(page, true, latencyMs);
    PageServer bulletinServer(bulletin, false, latencyMs);

    // Warm-up: first connections, first store file.
    ReaderRunMs(keepAlive, storePath);
    ReaderRunMs(bulletinServer, storePath, Tcmb);
    PlainGetMs(keepAlive);

    std::vector<double> run, get, runClosing, offline, tcmb, bulletinGet, tcmbOffline;
    for (int i = 0; i < runs; ++i) {
        offline.push_back(OfflineRunMs(page, storePath));
        tcmbOffline.push_back(OfflineRunMs(bulletin, storePath, Tcmb));
        run.push_back(ReaderRunMs(keepAlive, storePath));
        get.push_back(PlainGetMs(keepAlive));
        runClosing.push_back(ReaderRunMs(closing, storePath));
        tcmb.push_back(ReaderRunMs(bulletinServer, storePath, Tcmb));
        bulletinGet.push_back(PlainGetMs(bulletinServer));
    }
    auto line = [](const char *what, const std::vector<double> &values) {
        std::printf("  %-46s %8.2f ms  (fastest %.2f)\n", what, Median(values), *std::min_element(values.begin(), values.end()));
    };
    std::printf("bank page %lld bytes, bulletin %lld bytes, server latency %d ms, %d runs, medians:\n",
                static_cast<long long>(page.size()), static_cast<long long>(bulletin.size()), latencyMs, runs);
    line("bank update run, one kept-alive connection", run);
    line("one plain GET of the bank page", get);
    line("central bank run (XML bulletin)", tcmb);
    line("one plain GET of the bulletin", bulletinGet);
    line("bank update run, new connection per GET", runClosing);
    line("the bank run's own work (page from memory)", offline);
    line("the central bank run's own work (from memory)", tcmbOffline);
    auto fastest = [](const std::vector<double> &values) { return *std::min_element(values.begin(), values.end()); };
    const double bankRatio = Median(run) / Median(get);
    const double tcmbRatio = Median(tcmb) / Median(bulletinGet);
    // On a busy machine the fastest of many runs says more than the median.
    std::printf("  bank run / one GET = %.2f by medians, %.2f by fastest (goal at most 1.5)\n", bankRatio,
                fastest(run) / fastest(get));
    std::printf("  central bank run / one GET = %.2f by medians, %.2f by fastest (goal at most 1.5)\n", tcmbRatio,
                fastest(tcmb) / fastest(bulletinGet));
    std::printf("  new connection per GET / kept-alive run = %.2f\n", Median(runClosing) / Median(run));
    if (g_failedRuns > 0) {
        std::printf("%d run(s) failed\n", g_failedRuns);
        return 1;
    }
    return bankRatio <= 1.5 && tcmbRatio <= 1.5 ? 0 : 2;
}
