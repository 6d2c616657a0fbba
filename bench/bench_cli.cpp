// The command line against its floors, all in one run on this machine:
//   - `tarvena-cli show all --json` as a whole process, against a bare
//     QCoreApplication that prints one line (bench-bare-core-app);
//   - `tarvena-cli update akbank` (in the process, the command's whole code path)
//     against 22 plain GETs of the same page on one kept-alive connection, both
//     against the sample server on 127.0.0.1.
//
//   bench_cli [runs]      (default 10; medians are printed)
#include "cli/Commands.h"
#include "cli/Online.h"
#include "core/net/HttpClient.h"
#include "core/store/RateStore.h"
#include "sample-server/SampleServerThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Ms(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double ProcessMs(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    return Ms([&] {
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            std::fprintf(stderr, "%s failed\n", qPrintable(program));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    UseProgramLocale();
    Cli::SetOnlineRunner(&Cli::RunOnline);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QString dir = QCoreApplication::applicationDirPath();
    const QString cli = dir + QStringLiteral("/../tarvena-cli");
    const QString floor = dir + QStringLiteral("/bench-bare-core-app");

    QTemporaryDir tmp;
    ServerThread server;
    Cli::Environment env;
    static_cast<Environment &>(env) = Environment::AllAt(server.hostPort());
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));

    // A full store first, so that `show all` has every figure to print.
    QString sink;
    QTextStream out(&sink), err(&sink);
    if (Cli::Main({QStringLiteral("update"), QStringLiteral("all")}, env, out, err) != 0)
        std::fprintf(stderr, "the first update failed:\n%s\n", qPrintable(sink));

    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    penv.insert(QStringLiteral("TMPDIR"), tmp.path());
    std::vector<double> show, bare;
    for (int i = 0; i < runs; ++i) {
        show.push_back(ProcessMs(cli, {QStringLiteral("show"), QStringLiteral("all"), QStringLiteral("--json")}, penv));
        bare.push_back(ProcessMs(floor, {}, penv));
    }

    std::vector<double> update, gets;
    for (int i = 0; i < runs; ++i) {
        update.push_back(Ms([&] {
            sink.clear();
            if (Cli::Main({QStringLiteral("update"), QStringLiteral("akbank")}, env, out, err) != 0)
                std::fprintf(stderr, "update akbank failed:\n%s\n", qPrintable(sink));
        }));
        gets.push_back(Ms([&] {
            HttpClient client;
            for (int n = 0; n < 22; ++n)
                client.Get(server.hostPort(), QStringLiteral("/banka/akbank"));
        }));
    }

    const double s = Median(show), b = Median(bare), u = Median(update), g = Median(gets);
    std::printf("show all --json, whole process: %8.2f ms   bare QCoreApplication: %8.2f ms   ratio %.2f (goal <= 1.5)\n",
                s, b, s / b);
    std::printf("update akbank:                  %8.2f ms   22 plain GETs:         %8.2f ms   ratio %.2f (goal <= 1.5)\n",
                u, g, u / g);
    std::printf("medians of %d runs\n", runs);
    return 0;
}
