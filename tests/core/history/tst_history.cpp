// The history: what a run appends, what an unchanged run costs, the series and
// last figures read back, past bulletins filled in, two writers at once.
#include "core/history/Backfill.h"
#include "core/history/History.h"
#include "core/net/HttpClient.h"
#include "core/sources/Sources.h"
#include "core/update/UpdateService.h"
#include "sample-server/SampleServerThread.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr int Tcmb = 0, AkBank = 3, Garanti = 5;
constexpr int Usd = 1, Sek = 10;

// A Monday within one fixed minute: the pages are the same at every request.
const QDateTime PageTime(QDate(2026, 12, 7), QTime(11, 30, 0));

// A stored run with figures of our own: row r buys at base + r and sells half a lira higher.
UpdateResult made(int source, const QDateTime &stamp, double base)
{
    UpdateResult r;
    r.source = source;
    r.outcome = RunOutcome::Stored;
    r.stampDate = stamp.date();
    r.stampTime = stamp.time();
    for (int row = 0; row < Sources::RowCount; ++row) {
        r.rows[std::size_t(row)].buy = QString::number(base + row, 'f', 4);
        r.rows[std::size_t(row)].sell = QString::number(base + row + 0.5, 'f', 4);
    }
    return r;
}

QDateTime day(int d, int hour = 12)
{
    return QDateTime(QDate(2026, 11, d), QTime(hour, 0));
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ServerThread> m_server;
    int m_file = 0;

    // A fresh history file for each test.
    QString newPath() { return m_dir.filePath(u"h%1/history.sqlite"_s.arg(++m_file)); }

    UpdateResult run(int source, QDate bulletin = PageTime.date(), const QString &host = {})
    {
        HttpClient client;
        RunContext context;
        context.get = [&client](const QString &h, const QString &path, QDeadlineTimer d) { return client.Get(h, path, d); };
        context.hostPort = host.isEmpty() ? m_server->hostPort() : host;
        context.storePath = m_dir.filePath(u"Kurlar.INI "_s);
        context.bulletinDate = bulletin;
        context.startTime = QTime(15, 30);
        return RunUpdate(source, context);
    }

    // The runs' service against the sample server, every GET through get.
    UpdateService::Settings settings(
        std::function<QByteArray(const QString &, const QString &, QDeadlineTimer)> get)
    {
        UpdateService::Settings s;
        s.environment = Environment::AllAt(m_server->hostPort());
        s.get = std::move(get);
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<ServerThread>(PageTime);
        QVERIFY(m_server->port() != 0);
    }

    // A stored run lands in the file named, in WAL mode, and reads back as it was stored.
    void updateAppends()
    {
        const QString path = newPath();
        History history(path);
        QVERIFY(!QFile::exists(path)); // opened at first use only
        const UpdateResult akbank = run(AkBank);
        const UpdateResult tcmb = run(Tcmb);
        QVERIFY(akbank.stored() && tcmb.stored());
        const QDateTime fetched(PageTime.date(), QTime(11, 30, 5, 250));
        QCOMPARE(history.Append(akbank, fetched), History::Appended::Added);
        QCOMPARE(history.Append(tcmb, fetched), History::Appended::Added);
        UpdateResult failed = akbank;
        failed.outcome = RunOutcome::DownloadFailed;
        QCOMPARE(history.Append(failed, fetched), History::Appended::Ignored);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(20);
        QVERIFY(header.startsWith("SQLite format 3"));
        QCOMPARE(int(header[18]), 2); // write-ahead log

        const auto series = history.Series(AkBank, Usd);
        QVERIFY(series);
        QCOMPARE(series->size(), 1);
        QCOMPARE(series->at(0).buy, akbank.rows[Usd].buy);
        QCOMPARE(series->at(0).sell, akbank.rows[Usd].sell);
        QCOMPARE(series->at(0).stamp, QDateTime(akbank.stampDate, akbank.stampTime.addMSecs(-akbank.stampTime.msec())));
        QCOMPARE(series->at(0).fetched, fetched);

        const auto latest = history.LatestFigures(Sek);
        QVERIFY(latest);
        QCOMPARE(latest->size(), 2);
        QCOMPARE(latest->at(0).source, Tcmb);
        QCOMPARE(latest->at(0).figure.sell, tcmb.rows[Sek].sell);
        QCOMPARE(latest->at(0).figure.stamp, QDateTime(PageTime.date(), QTime(15, 30)));
        QCOMPARE(latest->at(1).source, AkBank);
        QCOMPARE(latest->at(1).figure.buy, akbank.rows[Sek].buy);
        QVERIFY(history.takeNotice().isEmpty());
        QVERIFY(!history.status().paused);
    }

    // An unchanged run adds no row but moves the time the figures were last seen;
    // one changed figure stores the run.
    void unchangedRepeats()
    {
        History history(newPath());
        const UpdateResult first = made(AkBank, day(2, 10), 40);
        QCOMPARE(history.Append(first, day(2, 10)), History::Appended::Added);
        for (int i = 1; i <= 20; ++i) {
            UpdateResult again = first;
            again.stampTime = QTime(10, i);
            QCOMPARE(history.Append(again, QDateTime(first.stampDate, QTime(10, i))), History::Appended::Unchanged);
        }
        QCOMPARE(history.FigureCount(), std::optional<qint64>(11));
        auto latest = history.LatestFigures(Usd);
        QCOMPARE(latest->at(0).figure.stamp, day(2, 10));
        QCOMPARE(latest->at(0).lastFetched, QDateTime(first.stampDate, QTime(10, 20)));

        UpdateResult moved = first;
        moved.stampTime = QTime(11, 0);
        moved.rows[Sek].sell = u"9.9999"_s;
        QCOMPARE(history.Append(moved, day(2, 11)), History::Appended::Added);
        QCOMPARE(history.FigureCount(), std::optional<qint64>(22));
        const auto sek = history.Series(AkBank, Sek);
        QCOMPARE(sek->size(), 2);
        QCOMPARE(sek->at(1).sell, u"9.9999"_s);
        latest = history.LatestFigures(Sek);
        QCOMPARE(latest->at(0).figure.sell, u"9.9999"_s);
    }

    void seriesByRange_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QList<int>>("days");
        QTest::newRow("open both ends") << QDateTime() << QDateTime() << QList<int>{2, 3, 4, 5, 6};
        QTest::newRow("from only") << day(4, 0) << QDateTime() << QList<int>{4, 5, 6};
        QTest::newRow("to only, its second included") << QDateTime() << day(3) << QList<int>{2, 3};
        QTest::newRow("one stamp exactly") << day(4) << day(4) << QList<int>{4};
        QTest::newRow("between two stamps") << day(4, 13) << day(5, 11) << QList<int>{};
        QTest::newRow("before all") << day(1, 0) << day(1, 23) << QList<int>{};
    }

    // Oldest first, the bounds included, nothing of another source or row.
    void seriesByRange()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QList<int>, days);
        History history(newPath());
        for (int d = 6; d >= 2; --d) { // appended newest first: the order is the stamps'
            history.Append(made(AkBank, day(d), 40 + d), day(d));
            history.Append(made(Garanti, day(d), 70 + d), day(d));
        }
        const auto series = history.Series(AkBank, Usd, from, to);
        QVERIFY(series);
        QList<int> got;
        for (const History::Point &p : *series) {
            got << p.stamp.toLocalTime().date().day();
            QCOMPARE(p.buy, QString::number(40 + got.last() + Usd, 'f', 4));
        }
        QCOMPARE(got, days);
    }

    // Every bulletin date is stored once, even one quoting the day before's figures;
    // a past date filled in later does not pass for the newest figure.
    void bulletinDates()
    {
        History history(newPath());
        QCOMPARE(history.Append(made(Tcmb, day(24, 15), 30), day(24, 15)), History::Appended::Added);
        QCOMPARE(history.Append(made(Tcmb, day(25, 15), 30), day(25, 15)), History::Appended::Added);
        QCOMPARE(history.Append(made(Tcmb, day(25, 16), 30), day(25, 16)), History::Appended::Unchanged);
        QCOMPARE(history.Append(made(Tcmb, day(20, 15), 28), day(26, 9)), History::Appended::Added);
        QCOMPARE(history.BulletinDates(QDate(2026, 11, 1), QDate(2026, 11, 30)),
                 std::optional(QSet<QDate>{QDate(2026, 11, 20), QDate(2026, 11, 24), QDate(2026, 11, 25)}));
        QCOMPARE(history.BulletinDates(QDate(2026, 11, 21), QDate(2026, 11, 24)),
                 std::optional(QSet<QDate>{QDate(2026, 11, 24)}));
        const auto latest = history.LatestFigures(Usd);
        QCOMPARE(latest->at(0).figure.stamp, day(25, 15));
        QCOMPARE(latest->at(0).lastFetched, day(25, 16));
    }

    // Weekdays only, one request each, the stored and the 404 ones skipped; the
    // figures are the update's of the same date.
    void backfill()
    {
        History history(newPath());
        QVERIFY(history.Append(run(Tcmb, QDate(2026, 12, 3)), QDateTime::currentDateTime())
                == History::Appended::Added);

        HttpClient client;
        QStringList asked;
        QList<int> done;
        int total = 5;
        UpdateService service(settings([&](const QString &host, const QString &path, QDeadlineTimer deadline) {
            asked << path;
            return client.Get(host, path, deadline);
        }));
        BackfillContext context;
        context.service = &service;
        context.progress = [&](const BackfillProgress &p) {
            QCOMPARE(p.total, total);
            done << p.done;
        };
        // Wednesday to the Tuesday after the server's today.
        BackfillResult r = Backfill(history, QDate(2026, 12, 2), QDate(2026, 12, 8), context);
        QCOMPARE(int(r.end), int(BackfillResult::End::Done));
        // The XML bulletin of each date; the older page only where there is none.
        QCOMPARE(asked, (QStringList{u"/kurlar/202612/02122026.xml"_s, u"/kurlar/202612/04122026.xml"_s,
                                     u"/kurlar/202612/07122026.xml"_s, u"/kurlar/202612/08122026.xml"_s,
                                     u"/kurlar/202612/08122026.html"_s}));
        QCOMPARE(done, (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(r.weekdays, 5);
        QCOMPARE(r.stored, 3);
        QCOMPARE(r.present, 1);
        QCOMPARE(r.holidays, 1);
        QCOMPARE(r.unreadable, 0);

        const UpdateResult friday = run(Tcmb, QDate(2026, 12, 4));
        // The whole day: a past bulletin is stamped with the time it was fetched,
        // which may be any second of it.
        const auto series = history.Series(Tcmb, Sek, QDateTime(QDate(2026, 12, 4), QTime(0, 0)),
                                           QDateTime(QDate(2026, 12, 4), QTime(23, 59, 59, 999)));
        QCOMPARE(series->size(), 1);
        QCOMPARE(series->at(0).buy, friday.rows[Sek].buy);
        QCOMPARE(series->at(0).sell, friday.rows[Sek].sell);

        asked.clear();
        total = 4;
        r = Backfill(history, QDate(2026, 12, 2), QDate(2026, 12, 7), context);
        QVERIFY(asked.isEmpty());
        QCOMPARE(r.present, 4);
        QCOMPARE(r.stored, 0);
    }

    void backfillStopsOnCancel()
    {
        History history(newPath());
        HttpClient client;
        std::atomic<bool> cancel{false};
        QStringList asked;
        int cancelAt = 3;
        UpdateService service(settings([&](const QString &host, const QString &path, QDeadlineTimer deadline) {
            asked << path;
            if (asked.size() == cancelAt)
                cancel = true;
            return client.Get(host, path, deadline);
        }));
        BackfillContext context;
        context.service = &service;
        context.cancel = &cancel;
        const QDate from(2026, 11, 2), to(2026, 11, 27); // four whole weeks
        BackfillResult r = Backfill(history, from, to, context);
        QCOMPARE(int(r.end), int(BackfillResult::End::Cancelled));
        QCOMPARE(r.stored, 3);
        QCOMPARE(asked.size(), 3);

        cancel = false;
        cancelAt = -1;
        const QStringList first = std::exchange(asked, {});
        r = Backfill(history, from, to, context);
        QCOMPARE(int(r.end), int(BackfillResult::End::Done));
        QCOMPARE(r.stored, 17);
        QCOMPARE(r.present, 3);
        QCOMPARE(asked.size(), 17);
        for (const QString &path : first)
            QVERIFY(!asked.contains(path));
        QCOMPARE(history.BulletinDates(from, to)->size(), 20);
    }

    // A server that does not answer ends the fill at the first date; nothing is stored.
    void backfillFetchFails()
    {
        History history(newPath());
        UpdateService::Settings unreachable;
        unreachable.environment = Environment::AllAt(u"127.0.0.1:1"_s);
        UpdateService service(unreachable);
        BackfillContext context;
        context.service = &service;
        const BackfillResult r = Backfill(history, QDate(2026, 11, 28), QDate(2026, 12, 4), context);
        QCOMPARE(int(r.end), int(BackfillResult::End::FetchFailed));
        QCOMPARE(r.failedDate, QDate(2026, 11, 30));
        QCOMPARE(history.FigureCount(), std::optional<qint64>(0));
    }

    // Two writers with their own connections, appending at the same time: every run of both is kept.
    void twoWritersLoseNothing()
    {
        const QString path = newPath();
        History(path).FigureCount(); // made before the race, as a first update would
        constexpr int Runs = 40;
        const auto writer = [&path](int source, double base, int *added) {
            History history(path);
            for (int i = 0; i < Runs; ++i)
                if (history.Append(made(source, day(10).addSecs(i), base + i), day(10).addSecs(i))
                    == History::Appended::Added)
                    ++*added;
        };
        int a = 0, b = 0;
        std::thread one(writer, AkBank, 40.0, &a);
        std::thread two(writer, Garanti, 70.0, &b);
        one.join();
        two.join();
        QCOMPARE(a, Runs);
        QCOMPARE(b, Runs);
        History history(path);
        QCOMPARE(history.FigureCount(), std::optional<qint64>(2 * Runs * 11));
        QCOMPARE(history.Series(AkBank, Usd)->size(), Runs);
        QCOMPARE(history.Series(Garanti, Usd)->last().buy, QString::number(70.0 + Runs - 1 + Usd, 'f', 4));
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
