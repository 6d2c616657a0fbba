// The history at one million stored figures: appending one full update of the
// thirteen sources, reading one item's whole series, and the file's bytes per
// figure, each beside a floor measured in the same run on the same disk: the same
// rows written and read through the same driver into a plain table, with no
// comparison, no key order and no bookkeeping. Then the history window opened on
// that item until it is drawn with its chart filled, against an empty window of
// the same size shown and drawn.
// Run by hand from a Release build: bench_history [figures]; TMPDIR picks the disk.
// Without a display it draws offscreen.
#include "core/history/History.h"
#include "core/sources/Sources.h"
#include "historywindow/HistoryWindow.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Rows = Sources::RowCount;
constexpr int Akbank = 3;
constexpr int Usd = 1;
const QDateTime Start(QDate(2020, 1, 6), QTime(9, 0));

double medianMs(int runs, const std::function<void(int)> &operation)
{
    std::vector<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        operation(i);
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(samples.begin(), samples.begin() + runs / 2, samples.end());
    return samples[std::size_t(runs / 2)];
}

// Figures that wander the way rates do: every run moves every figure a little.
struct Market
{
    std::array<std::array<double, Rows>, Sources::Count> level{};
    QRandomGenerator random{20261207};

    Market()
    {
        for (auto &source : level)
            for (int r = 0; r < Rows; ++r)
                source[std::size_t(r)] = 1 + 4 * r + random.bounded(1.0);
    }
    UpdateResult run(int source, const QDateTime &stamp)
    {
        UpdateResult r;
        r.source = source;
        r.outcome = RunOutcome::Stored;
        r.stampDate = stamp.date();
        r.stampTime = stamp.time();
        for (int row = 0; row < Rows; ++row) {
            double &v = level[std::size_t(source)][std::size_t(row)];
            v *= 1 + (random.bounded(2.0) - 1) * 0.002;
            r.rows[std::size_t(row)].buy = QString::number(v, 'f', 4);
            r.rows[std::size_t(row)].sell = QString::number(v * 1.01, 'f', 4);
        }
        return r;
    }
};

// Shows a window made by make and handles events until watched() has been painted.
class PaintWatch final : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// The medians of an opening's steps, each over the step's own times.
struct Steps
{
    double made = 0;
    double filled = 0;   // show(): the series read and the chart filled
    double painted = 0;  // from show() to the first paint
    double drawn = 0;    // the whole opening
};

struct Opening
{
    double made = 0;   // the window built
    double shown = 0;  // show() returned: for the history window, the series read and the chart filled
    double drawn = 0;  // its first paint done
};

Opening openMs(const std::function<std::unique_ptr<QWidget>()> &make, const std::function<QWidget *(QWidget *)> &watched)
{
    Opening o;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QWidget> window = make();
    o.made = double(timer.nsecsElapsed()) / 1e6;
    PaintWatch watch;
    watched(window.get())->installEventFilter(&watch);
    window->show();
    o.shown = double(timer.nsecsElapsed()) / 1e6;
    while (!watch.painted)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    o.drawn = double(timer.nsecsElapsed()) / 1e6;
    window.reset();
    QApplication::processEvents();
    return o;
}

qint64 sizeWithLog(const QString &path)
{
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 wanted = argc > 1 ? std::max(1000LL, std::atoll(argv[1])) : 1000000;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // A run that was not stored as it should be would time nothing worth a figure.
    int failures = 0;
    const auto expect = [&failures](History::Appended got, History::Appended wanted) {
        if (got != wanted && failures++ == 0)
            std::fprintf(stderr, "an append came back %d, not %d\n", int(got), int(wanted));
    };
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));

    // One run of every source every quarter hour, each with moved figures.
    Market market;
    const qint64 updates = (wanted / Rows + Sources::Count - 1) / Sources::Count;
    QElapsedTimer building;
    building.start();
    qint64 update = 0;
    {
        History history(path);
        for (; update < updates; ++update)
            for (int s = 0; s < Sources::Count; ++s) {
                const QDateTime stamp = Start.addSecs(update * 900 + s);
                expect(history.Append(market.run(s, stamp), stamp.addMSecs(400)), History::Appended::Added);
            }
    }
    std::printf("history: %lld stored figures (%lld updates of 13 sources), built in %.1f s\n",
                static_cast<long long>(updates * Sources::Count * Rows), static_cast<long long>(updates),
                double(building.elapsed()) / 1000.0);

    History history(path);
    const qint64 figures = history.FigureCount().value_or(0);
    const qint64 fileBytes = QFileInfo(path).size();

    // Appending: thirteen runs, thirteen transactions, as an update of every tab.
    const int samples = 25;
    const double append = medianMs(samples, [&](int) {
        for (int s = 0; s < Sources::Count; ++s) {
            const QDateTime stamp = Start.addSecs(update * 900 + s);
            expect(history.Append(market.run(s, stamp), stamp.addMSecs(400)), History::Appended::Added);
        }
        ++update;
    });
    // The same figures again a minute later: only the time they were last seen moves.
    std::array<UpdateResult, Sources::Count> last;
    for (int s = 0; s < Sources::Count; ++s)
        last[std::size_t(s)] = market.run(s, Start.addSecs(update * 900 + s));
    for (const UpdateResult &r : last)
        expect(history.Append(r, QDateTime(r.stampDate, r.stampTime)), History::Appended::Added);
    const double unchanged = medianMs(samples, [&](int i) {
        for (UpdateResult r : last) {
            const QDateTime stamp = QDateTime(r.stampDate, r.stampTime).addSecs(60 * (i + 1));
            r.stampDate = stamp.date();
            r.stampTime = stamp.time();
            expect(history.Append(r, stamp), History::Appended::Unchanged);
        }
    });
    if (failures > 0) {
        std::fprintf(stderr, "%d appends were not stored as they should be\n", failures);
        return 1;
    }
    qsizetype points = 0;
    const double series = medianMs(samples, [&](int) { points = history.Series(Akbank, Usd).value_or(QList<History::Point>()).size(); });
    // One point for every AkBank run that changed its figures.
    if (points != update + 1) {
        std::fprintf(stderr, "the series has %lld points, not %lld\n", static_cast<long long>(points),
                     static_cast<long long>(update + 1));
        return 1;
    }

    // The floor: the same rows through the same driver into a plain table.
    const QString barePath = dir.filePath(QStringLiteral("bare.sqlite"));
    QString bareColumns = QStringLiteral("source TEXT, stamp INTEGER, fetched INTEGER");
    QString bareMarks = QStringLiteral("?, ?, ?");
    for (int r = 0; r < Rows; ++r) {
        bareColumns += QStringLiteral(", b%1 TEXT, s%1 TEXT").arg(r);
        bareMarks += QStringLiteral(", ?, ?");
    }
    double bareInsert = 0, bareSelect = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(barePath);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        q.exec(QStringLiteral("CREATE TABLE bare (%1)").arg(bareColumns));
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(QStringLiteral("INSERT INTO bare VALUES (%1)").arg(bareMarks));
        for (qsizetype i = 0; i < points; ++i) {
            const UpdateResult r = market.run(Akbank, Start.addSecs(i * 900));
            q.addBindValue(QStringLiteral("akbank"));
            q.addBindValue(Start.addSecs(i * 900).toSecsSinceEpoch());
            q.addBindValue(Start.addSecs(i * 900).toMSecsSinceEpoch());
            for (const RowFigures &f : r.rows) {
                q.addBindValue(f.buy);
                q.addBindValue(f.sell);
            }
            q.exec();
        }
        q.exec(QStringLiteral("COMMIT"));

        bareSelect = medianMs(samples, [&](int) {
            QSqlQuery s(db);
            s.setForwardOnly(true);
            s.exec(QStringLiteral("SELECT stamp, fetched, b1, s1 FROM bare"));
            QList<History::Point> out;
            while (s.next())
                out.append({QDateTime::fromSecsSinceEpoch(s.value(0).toLongLong(), Qt::UTC),
                            QDateTime::fromMSecsSinceEpoch(s.value(1).toLongLong(), Qt::UTC),
                            s.value(2).toString(), s.value(3).toString()});
        });
        int n = 0;
        bareInsert = medianMs(samples, [&](int) {
            for (int s = 0; s < Sources::Count; ++s) {
                const UpdateResult r = market.run(s, Start);
                q.exec(QStringLiteral("BEGIN"));
                q.prepare(QStringLiteral("INSERT INTO bare VALUES (%1)").arg(bareMarks));
                q.addBindValue(Sources::At(s).id.toString());
                q.addBindValue(qint64(++n));
                q.addBindValue(qint64(n));
                for (const RowFigures &f : r.rows) {
                    q.addBindValue(f.buy);
                    q.addBindValue(f.sell);
                }
                q.exec();
                q.exec(QStringLiteral("COMMIT"));
            }
        });
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));

    // The floor of the file's size, measured: the history's own rows, run for run, in
    // a plain table of a database of their own, with no index and no bookkeeping.
    const QString sizePath = dir.filePath(QStringLiteral("bare-size.sqlite"));
    qint64 bareFigures = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare-size"));
        db.setDatabaseName(sizePath);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        q.exec(QStringLiteral("CREATE TABLE bare (%1)").arg(bareColumns));
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(QStringLiteral("INSERT INTO bare VALUES (%1)").arg(bareMarks));
        Market replay; // the same seed: the same figures as the history was built with
        for (qint64 u = 0; u < updates; ++u)
            for (int s = 0; s < Sources::Count; ++s) {
                const QDateTime stamp = Start.addSecs(u * 900 + s);
                const UpdateResult r = replay.run(s, stamp);
                q.addBindValue(Sources::At(s).id.toString());
                q.addBindValue(stamp.toSecsSinceEpoch());
                q.addBindValue(stamp.addMSecs(400).toMSecsSinceEpoch());
                for (const RowFigures &f : r.rows) {
                    q.addBindValue(f.buy);
                    q.addBindValue(f.sell);
                }
                q.exec();
            }
        q.exec(QStringLiteral("COMMIT"));
        if (q.exec(QStringLiteral("SELECT count(*) FROM bare")) && q.next())
            bareFigures = q.value(0).toLongLong() * Rows;
        q.finish();
        db.close(); // the last connection's close moves the log into the file
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare-size"));
    const qint64 bareBytes = QFileInfo(sizePath).size();
    if (bareFigures == 0 || figures == 0) {
        std::fprintf(stderr, "no figures stored: history %lld, floor %lld\n", static_cast<long long>(figures),
                     static_cast<long long>(bareFigures));
        return 1;
    }
    const double bytesPerFigure = double(fileBytes) / double(figures);
    const double bareBytesPerFigure = double(bareBytes) / double(bareFigures);

    std::printf("append one full update (13 runs x 11 figures): %7.3f ms   goal < 5 ms    floor %7.3f ms (%.2fx)\n",
                append, bareInsert, append / bareInsert);
    std::printf("append it again unchanged:                      %7.3f ms\n", unchanged);
    std::printf("read one item's whole series (%lld points):     %7.3f ms   goal < 20 ms   floor %7.3f ms (%.2fx)\n",
                static_cast<long long>(points), series, bareSelect, series / bareSelect);
    std::printf("bytes per stored figure (%lld bytes / %lld):    %7.2f      goal <= 40     floor %7.2f (%.2fx)\n",
                static_cast<long long>(fileBytes), static_cast<long long>(figures), bytesPerFigure,
                bareBytesPerFigure, bytesPerFigure / bareBytesPerFigure);
    std::printf("(file with its log now: %lld bytes)\n", static_cast<long long>(sizeWithLog(path)));

    // The window as the menu opens it: made, then shown, which reads the series
    // through a History of its own and fills the chart; done at its first paint.
    WindowEnvironment environment;
    environment.historyPath = path;
    int shownPoints = 0;
    const auto historyWindow = [&] {
        auto window = std::make_unique<HistoryWindow>(environment);
        window->choose(Akbank, Usd);
        return std::unique_ptr<QWidget>(std::move(window));
    };
    const auto chartView = [](QWidget *w) -> QWidget * {
        return w->findChild<QChartView *>(QStringLiteral("grafikGorunumu"))->viewport();
    };
    const auto emptyWindow = [] {
        auto window = std::make_unique<QWidget>();
        window->resize(820, 560);
        return window;
    };
    openMs(historyWindow, chartView); // the first opening also loads fonts and plugins; not counted
    openMs(emptyWindow, [](QWidget *w) { return w; });
    const int windowRuns = 11;
    // Each step's median over the runs, of the step's own time in each run: a
    // difference of two medians is no run's time.
    const auto medianOpen = [windowRuns](const auto &make, const auto &watched) {
        std::vector<double> made, filled, painted, drawn;
        for (int i = 0; i < windowRuns; ++i) {
            const Opening o = openMs(make, watched);
            made.push_back(o.made);
            filled.push_back(o.shown - o.made);
            painted.push_back(o.drawn - o.shown);
            drawn.push_back(o.drawn);
        }
        const auto median = [windowRuns](std::vector<double> &v) {
            std::nth_element(v.begin(), v.begin() + windowRuns / 2, v.end());
            return v[std::size_t(windowRuns / 2)];
        };
        return Steps{median(made), median(filled), median(painted), median(drawn)};
    };
    const Steps window = medianOpen(historyWindow, chartView);
    {
        auto w = std::make_unique<HistoryWindow>(environment);
        w->choose(Akbank, Usd);
        w->show();
        shownPoints = int(w->shownPoints().size());
    }
    const double empty = medianOpen(emptyWindow, [](QWidget *w) { return w; }).drawn;
    // What Qt Charts costs by itself: a chart view of the same size with no series.
    const auto emptyChart = [] {
        auto view = std::make_unique<QChartView>(new QChart);
        view->resize(820, 560);
        return std::unique_ptr<QWidget>(std::move(view));
    };
    const double chartFloor =
        medianOpen(emptyChart, [](QWidget *w) { return static_cast<QChartView *>(w)->viewport(); }).drawn;
    std::printf("open the history window on it (%d points) until drawn: %7.3f ms   goal < 150 ms   "
                "floor (empty window drawn) %7.3f ms (%.2fx)\n",
                shownPoints, window.drawn, empty, window.drawn / empty);
    std::printf("(of which: window built %.3f ms, series read and chart filled %.3f ms, drawn %.3f ms; "
                "an empty chart view of the same size drawn: %.3f ms, the window is %.2fx that)\n",
                window.made, window.filled, window.painted, chartFloor,
                window.drawn / chartFloor);
    return 0;
}
