// A stand-in for every outside server of the program, on 127.0.0.1:
//   sample-server --port 8765
// Port 0 takes any free port; the chosen one is printed on stderr.
#include "sample-server/SampleHttpServer.h"
#include "sample-server/SampleSite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sample-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves the rate pages, the central bank bulletin, the gold page, the fuel and "
        "advertisement feeds and the supporters page on 127.0.0.1 with sample figures."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("8765"));
    parser.addOption(portOption);
    parser.process(app);

    bool ok = false;
    // toUInt rejects text that is not a number, but a uint holds more than a port: without the
    // range check, 70000 would become 4464 when cast to quint16.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "sample-server: not a port: %s\n", qPrintable(parser.value(portOption)));
        // A bad argument exits with 2 and a failed listen with 1, so callers can tell the two
        // apart.
        return 2;
    }

    // The clock is read again for each request, so the pages follow the current time.
    SampleHttpServer server([](const SampleRequest &request) {
        return SampleSite::respond(request, QDateTime::currentDateTime());
    });
    if (!server.listen(QHostAddress::LocalHost, quint16(port))) {
        std::fprintf(stderr, "sample-server: cannot listen on 127.0.0.1:%u: %s\n", port,
                     qPrintable(server.errorString()));
        return 1;
    }

    // port() gives the bound port, which is the one the system picked when 0 was asked for.
    std::fprintf(stderr, "sample-server: listening on 127.0.0.1:%u\n", unsigned(server.port()));
    // Flushed here because exec() blocks from this point on, and a parent reading stderr needs the
    // port before that.
    std::fflush(stderr);
    return QCoreApplication::exec();
}
