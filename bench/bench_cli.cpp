// The command line against its floors, all in one run on this machine:
//   - `tarvena-cli show all --json` as a whole process, against a bare
//     QCoreApplication that prints one line (bench-bare-core-app);
//   - `tarvena-cli update akbank` (in the process, the command's whole code path)
//     against 22 plain GETs of the same page on one kept-alive connection, both
//     against the sample server on 127.0.0.1.
//
//   bench_cli [runs]      (default 10; medians are printed)
//
// Every run is checked: a failed one ends the benchmark with status 1, since a run
// that failed early would look fast. Everything is written under its own
// temporary folder, the history included.
#include "cli/Commands.h"
#include "cli/Online.h"
#include "core/net/HttpClient.h"
#include "core/sources/Sources.h"
#include "core/store/RateStore.h"
#include "core/util/TempFolder.h"
#include "sample-server/SampleServerThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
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

int g_failures = 0;

void Failed(const char *what, const QString &detail = {})
{
    ++g_failures;
    std::fprintf(stderr, "%s failed%s%s\n", what, detail.isEmpty() ? "" : ":\n", qPrintable(detail));
}

// A whole process's time; it must end normally with status 0 and print what check accepts.
double ProcessMs(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                 const std::function<bool(const QByteArray &)> &check)
{
    QProcess p;
    p.setProcessEnvironment(env);
    bool finished = false;
    const double ms = Ms([&] {
        p.start(program, args);
        finished = p.waitForFinished(30000);
    });
    const QByteArray output = p.readAllStandardOutput();
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !check(output))
        Failed(qPrintable(program), QString::fromLocal8Bit(p.readAllStandardError()));
    return ms;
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

    // Every folder the program could write to is the benchmark's own.
    QTemporaryDir tmp;
    const QStringList folders{QStringLiteral("tmp"), QStringLiteral("data"), QStringLiteral("config"),
                              QStringLiteral("cache")};
    for (const QString &folder : folders)
        QDir(tmp.path()).mkdir(folder);
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    const auto own = [&](const char *variable, const QString &folder) {
        qputenv(variable, QFile::encodeName(tmp.filePath(folder)));
        penv.insert(QString::fromLatin1(variable), tmp.filePath(folder));
    };
    own("TMPDIR", QStringLiteral("tmp"));
    own("XDG_DATA_HOME", QStringLiteral("data"));
    own("XDG_CONFIG_HOME", QStringLiteral("config"));
    own("XDG_CACHE_HOME", QStringLiteral("cache"));

    ServerThread server;
    Cli::CommandLineEnvironment env;
    static_cast<Environment &>(env) = Environment::AllAt(server.hostPort());
    env.historyPath = tmp.filePath(QStringLiteral("data/history.sqlite"));

    // A full store first, so that `show all` has every figure to print.
    QString sink;
    QTextStream out(&sink), err(&sink);
    if (Cli::Main({QStringLiteral("update"), QStringLiteral("all")}, env, out, err) != 0) {
        Failed("the first update", sink);
        return 1;
    }
    RateStore store(TempFolderPath() + QStringLiteral("Kurlar.INI"));
    const QString akbankSell = Sources::At(Sources::IndexOfId(u"akbank")).sellSection();
    const QString usdSell = store.ReadString(akbankSell, u"USD");
    if (usdSell.isEmpty()) {
        Failed("the first update", QStringLiteral("no AkBank dollar stored"));
        return 1;
    }

    const auto isJson = [](const QByteArray &output) { return !QJsonDocument::fromJson(output).isNull(); };
    const auto printed = [](const QByteArray &output) { return !output.isEmpty(); };
    std::vector<double> show, bare;
    for (int i = 0; i < runs && g_failures == 0; ++i) {
        show.push_back(ProcessMs(cli, {QStringLiteral("show"), QStringLiteral("all"), QStringLiteral("--json")}, penv,
                                 isJson));
        bare.push_back(ProcessMs(floor, {}, penv, printed));
    }

    std::vector<double> update, gets;
    QByteArray page;
    for (int i = 0; i < runs && g_failures == 0; ++i) {
        // A figure no page has, outside the timing: the run must store the page's over it.
        store.WriteString(akbankSell, u"USD", QStringLiteral("0"));
        sink.clear();
        int status = -1;
        update.push_back(Ms([&] {
            status = Cli::Main({QStringLiteral("update"), QStringLiteral("akbank")}, env, out, err);
        }));
        if (status != 0 || store.ReadString(akbankSell, u"USD") != usdSell)
            Failed("update akbank", sink);
        QList<QByteArray> bodies;
        try {
            gets.push_back(Ms([&] {
                HttpClient client;
                for (int n = 0; n < 22; ++n)
                    bodies.append(client.Get(server.hostPort(), QStringLiteral("/banka/akbank")));
            }));
        } catch (const std::exception &e) {
            Failed("a plain GET", QString::fromLocal8Bit(e.what()));
            break;
        }
        if (page.isEmpty())
            page = bodies.value(0);
        if (page.isEmpty() || bodies.count(page) != 22)
            Failed("a plain GET", QStringLiteral("an empty or different page"));
    }
    if (g_failures > 0) {
        std::fprintf(stderr, "no figures: %d run(s) failed\n", g_failures);
        return 1;
    }

    const double s = Median(show), b = Median(bare), u = Median(update), g = Median(gets);
    std::printf("show all --json, whole process: %8.2f ms   bare QCoreApplication: %8.2f ms   ratio %.2f (goal <= 1.5)\n",
                s, b, s / b);
    std::printf("update akbank:                  %8.2f ms   22 plain GETs:         %8.2f ms   ratio %.2f (goal <= 1.5)\n",
                u, g, u / g);
    std::printf("medians of %d runs\n", runs);
    return 0;
}
