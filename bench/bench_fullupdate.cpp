// A full update of the thirteen sources against the sample server: the number of
// store replacements and the share of the run spent in the store.
//
//   bench_fullupdate [rounds]   (5 by default; medians are printed)
//
// Each round runs RunUpdate for the thirteen sources one after another, each with
// its own HttpClient, against the sample server on 127.0.0.1 (a thread of this
// program), with the store in a fresh folder beside this program, so on the disk
// of the build folder, not a memory file system.
//
// Replacements: inotify counts IN_CREATE and IN_MOVED_TO of "Kurlar.INI" in the
// folder, one per atomic replacement.
//
// Share in the store, measured without timing code in the program: each round
// also (a) runs the same thirteen runs again in a fresh folder with every page
// served from memory (the bytes the first pass downloaded), which leaves reading,
// comparing and storing, and (b) replays the thirteen store transactions alone in
// a fresh folder: one RateStore::Edit per source writing the same sections, keys,
// figures and stamp as its run did. The share is (b) against the full update;
// (b) against (a) is the store's part of the work that is not the network.
#include "common/RenameCounter.h"
#include "sample-server/SampleHttpServer.h"
#include "sample-server/SampleServerThread.h"
#include "sample-server/SampleSite.h"

#include "core/net/HttpClient.h"
#include "core/sources/Sources.h"
#include "core/store/RateStore.h"
#include "core/update/Update.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QDate lastWeekday(QDate day)
{
    while (day.dayOfWeek() > 5)
        day = day.addDays(-1);
    return day;
}

struct Pass
{
    double ms = 0;
    int stored = 0;
    std::vector<UpdateResult> results;
};

using Get = std::function<QByteArray(const QString &, const QString &, QDeadlineTimer)>;

// The thirteen runs into the store at storePath; makeGet gives each run its GET.
Pass fullUpdate(const QString &hostPort, const QString &storePath, const std::function<Get(int)> &makeGet,
                const std::function<void()> &perRun = {})
{
    Pass pass;
    const QDate bulletin = lastWeekday(QDate::currentDate());
    QElapsedTimer clock;
    clock.start();
    for (int source = 0; source < Sources::Count; ++source) {
        RunContext context;
        context.get = makeGet(source);
        context.hostPort = hostPort;
        context.storePath = storePath;
        context.bulletinDate = bulletin;
        context.startTime = QTime::currentTime();
        pass.results.push_back(RunUpdate(source, context));
        pass.stored += pass.results.back().stored();
        if (perRun)
            perRun();
    }
    pass.ms = double(clock.nsecsElapsed()) / 1e6;
    return pass;
}

// One store transaction per source with the figures and stamp its run stored.
double replayStore(const QString &storePath, const std::vector<UpdateResult> &results)
{
    RateStore store(storePath);
    QElapsedTimer clock;
    clock.start();
    for (const UpdateResult &result : results) {
        if (!result.stored())
            continue;
        const Sources::Source &source = Sources::At(result.source);
        store.Edit([&](RateStoreEdit &edit) {
            for (int row = 0; row < Sources::RowCount; ++row) {
                const RowFigures &figures = result.rows[std::size_t(row)];
                if (figures.buy.isEmpty() && figures.sell.isEmpty())
                    continue;
                edit.WriteString(source.buySection(), Sources::ItemKey(result.source, row), figures.buy);
                edit.WriteString(source.sellSection(), Sources::ItemKey(result.source, row), figures.sell);
            }
            edit.WriteDate(source.stampSectionName(), u"Tarih", result.stampDate);
            edit.WriteTime(source.stampSectionName(), u"Saat", result.stampTime);
        });
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    ServerThread server;
    if (server.port() == 0) {
        std::fprintf(stderr, "the sample server did not start\n");
        return 1;
    }
    // Beside the program: the build folder's disk.
    const QString base = QCoreApplication::applicationDirPath() + QStringLiteral("/fullupdate-XXXXXX");
    const QString storeName = QStringLiteral("Kurlar.INI");

    std::vector<double> network, memory, storeOnly, shares, memoryShares;
    std::vector<int> replacements;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir netDir(base), memDir(base), replayDir(base);
        if (!netDir.isValid() || !memDir.isValid() || !replayDir.isValid()) {
            std::fprintf(stderr, "cannot make a folder beside the program\n");
            return 1;
        }

        // The pages as the network gave them, for the second pass.
        QHash<QString, QByteArray> pages;
        RenameCounter counter(netDir.path());
        std::vector<std::unique_ptr<HttpClient>> clients;
        const Pass net = fullUpdate(server.hostPort(), netDir.filePath(storeName + QLatin1Char(' ')), [&](int) -> Get {
            clients.push_back(std::make_unique<HttpClient>());
            HttpClient *client = clients.back().get();
            return [client, &pages](const QString &hostPort, const QString &path, QDeadlineTimer deadline) {
                QByteArray body = client->Get(hostPort, path, deadline);
                pages.insert(path, body);
                return body;
            };
        }, [&clients] { clients.clear(); });
        replacements.push_back(counter.isValid() ? counter.count(storeName.toUtf8()) : -1);
        if (net.stored != Sources::Count)
            std::fprintf(stderr, "round %d: %d of %d runs stored\n", round + 1, net.stored, Sources::Count);

        const Pass mem = fullUpdate(server.hostPort(), memDir.filePath(storeName + QLatin1Char(' ')), [&](int) -> Get {
            return [&pages](const QString &, const QString &path, QDeadlineTimer) {
                const auto page = pages.constFind(path);
                if (page == pages.constEnd())
                    throw HttpError("not downloaded: " + path.toStdString());
                return *page;
            };
        });
        const double replay = replayStore(replayDir.filePath(storeName + QLatin1Char(' ')), net.results);

        network.push_back(net.ms);
        memory.push_back(mem.ms);
        storeOnly.push_back(replay);
        shares.push_back(replay / net.ms);
        memoryShares.push_back(replay / mem.ms);
        std::printf("round %d: full update %.1f ms, from memory %.1f ms, store alone %.1f ms, %d replacements\n",
                    round + 1, net.ms, mem.ms, replay, replacements.back());
    }

    std::printf("\nfull update of %d sources, median of %d rounds\n", Sources::Count, rounds);
    std::vector<double> counts(replacements.begin(), replacements.end());
    std::printf("store replacements:                 %.0f (expected %d)\n", median(counts), Sources::Count);
    std::printf("full update against the server:     %8.1f ms\n", median(network));
    std::printf("same runs, pages from memory:       %8.1f ms\n", median(memory));
    std::printf("store transactions alone:           %8.1f ms\n", median(storeOnly));
    std::printf("share of the full update in store:  %8.3f\n", median(shares));
    std::printf("share of the work without network:  %8.3f\n", median(memoryShares));
    return 0;
}
