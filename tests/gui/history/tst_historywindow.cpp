// The history window on a hand-written series (ranges, lowest, highest, last, the
// figure under the pointer, CSV and PNG), its past-bulletin dialog against a
// server that counts requests, and its opening from the main window's menu
// through the module.
#include "common/TestHttpServer.h"
#include "core/history/History.h"
#include "core/sources/Sources.h"
#include "gui/history/HistoryWindowLoader.h"
#include "gui/window/FormMain.h"
#include "historywindow/BackfillDialog.h"
#include "historywindow/HistoryWindow.h"
#include "historywindow/Thinning.h"
#include "sample-server/SampleSite.h"

#include <QAbstractButton>
#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Source indexes as passed to run() and choose(). initTestCase stores figures only for index 3 and
// index 5, so index 0 starts empty and is filled through the backfill dialog.
constexpr int Tcmb = 0, AkBank = 3, Garanti = 5;
// Item row within a source; every stored figure in these tests is on this row.
constexpr int Usd = 1;

// Stamps in local time (the test runs in Europe/Istanbul); the newest is Monday 7 December 2026 15:00.
struct Figure
{
    // The local time shown on the chart and in the labels.
    QDateTime stamp;
    // buy and sell are texts with a decimal point; the window shows them with a comma, so 34.8000
    // becomes 34,8000.
    const char *buy;
    const char *sell;
};
// Two figures share the newest day, at 09:00 and 15:00. Each wider range reaches one more figure,
// so day, week, month, year and all show 2, 3, 4, 5 and 6 points.
const Figure AkBankUsd[] = {
    {QDateTime(QDate(2025, 6, 2), QTime(12, 0)), "30.0000", "30.2000"},
    {QDateTime(QDate(2026, 11, 2), QTime(10, 0)), "34.1000", "34.3000"},
    {QDateTime(QDate(2026, 11, 30), QTime(9, 30)), "34.5000", "34.7000"},
    {QDateTime(QDate(2026, 12, 1), QTime(11, 0)), "34.0500", "34.2500"},
    {QDateTime(QDate(2026, 12, 7), QTime(9, 0)), "34.9000", "35.1000"},
    {QDateTime(QDate(2026, 12, 7), QTime(15, 0)), "34.8000", "35.0000"},
};

// Builds a stored update for one source. Every row gets 1.0000, then the chosen row gets the given
// buy and sell, so only that row carries test figures.
UpdateResult run(int source, const QDateTime &stamp, int row, const QString &buy, const QString &sell)
{
    UpdateResult r;
    r.source = source;
    r.outcome = RunOutcome::Stored;
    r.stampDate = stamp.date();
    r.stampTime = stamp.time();
    for (RowFigures &f : r.rows)
        f.buy = f.sell = u"1.0000"_s;
    r.rows[std::size_t(row)].buy = buy;
    r.rows[std::size_t(row)].sell = sell;
    return r;
}

// Finds a child by object name. A miss logs its name before the caller dereferences null, so a
// failing test points at the missing widget.
template<class T = QWidget>
T *child(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no %s", name);
    return w;
}

// Empty text when the label is missing, so a comparison fails instead of crashing.
QString label(QWidget *window, const char *name)
{
    QLabel *l = child<QLabel>(window, name);
    return l ? l->text() : QString();
}

} // namespace

// m_dir holds history.sqlite, which initTestCase seeds once and later tests extend. m_saveTo is
// what the save dialog answers, and m_suggested collects the names it was offered.
class TestHistoryWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_boxes;
    QString m_saveTo;
    QStringList m_suggested;

    QString historyPath() const { return m_dir.filePath(u"history.sqlite"_s); }

    // Built from Environment::AllAt(host), with a 3000 ms HTTP timeout and the shared history
    // file. Message boxes are recorded, and the save dialog returns m_saveTo unanswered, where an
    // empty m_saveTo stands for a cancelled dialog.
    WindowEnvironment environment(const QString &host = u"127.0.0.1:1"_s)
    {
        WindowEnvironment e(Environment::AllAt(host));
        e.httpTimeoutMs = 3000;
        e.historyPath = historyPath();
        e.showMessage = [this](QWidget *, const QString &, const QString &text, QMessageBox::Icon) { m_boxes << text; };
        e.saveFileName = [this](QWidget *, const QString &, const QString &suggested, const QString &) {
            m_suggested << suggested;
            return m_saveTo;
        };
        return e;
    }

    // The window is shown before choose(), so the choice is made on a visible window, as a user
    // would make it.
    std::unique_ptr<HistoryWindow> openOn(int source, int row)
    {
        auto window = std::make_unique<HistoryWindow>(environment());
        window->show();
        window->choose(source, row);
        return window;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Each figure is stored five seconds after its stamp, and each append must be reported as
        // Added.
        History history(historyPath());
        for (const Figure &f : AkBankUsd)
            QCOMPARE(history.Append(run(AkBank, f.stamp, Usd, QString::fromLatin1(f.buy), QString::fromLatin1(f.sell)),
                                    f.stamp.addSecs(5)),
                     History::Appended::Added);
        // A figure that is no number, between two that are.
        const QDateTime day(QDate(2026, 12, 1), QTime(10, 0));
        // The middle figure's buy text is not a number. emptyAndUnreadable relies on it being left
        // out of the buy series only.
        history.Append(run(Garanti, day, Usd, u"34.0000"_s, u"34.2000"_s), day);
        history.Append(run(Garanti, day.addSecs(3600), Usd, u"abc"_s, u"34.3000"_s), day.addSecs(3600));
        history.Append(run(Garanti, day.addSecs(7200), Usd, u"34.1000"_s, u"34.4000"_s), day.addSecs(7200));
    }

    void ranges_data()
    {
        // button is the object name of the range button, and points is how many figures that range
        // shows.
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("lowest");
        QTest::addColumn<QString>("highest");
        const QString last = u"Son: alış 34,8000, satış 35,0000 (07.12.2026 15:00)"_s;
        // In the day range the 15:00 figure is lowest, at 34,8000 and 35,0000, and the 09:00
        // figure is highest, at 34,9000 and 35,1000.
        QTest::newRow("1 gün") << QByteArray("aralikGun") << 2
                               << u"En düşük: alış 34,8000 (07.12.2026 15:00), satış 35,0000 (07.12.2026 15:00)"_s
                               << u"En yüksek: alış 34,9000 (07.12.2026 09:00), satış 35,1000 (07.12.2026 09:00)"_s;
        QTest::newRow("1 hafta") << QByteArray("aralikHafta") << 3
                                 << u"En düşük: alış 34,0500 (01.12.2026 11:00), satış 34,2500 (01.12.2026 11:00)"_s
                                 << u"En yüksek: alış 34,9000 (07.12.2026 09:00), satış 35,1000 (07.12.2026 09:00)"_s;
        QTest::newRow("1 ay") << QByteArray("aralikAy") << 4
                              << u"En düşük: alış 34,0500 (01.12.2026 11:00), satış 34,2500 (01.12.2026 11:00)"_s
                              << u"En yüksek: alış 34,9000 (07.12.2026 09:00), satış 35,1000 (07.12.2026 09:00)"_s;
        QTest::newRow("1 yıl") << QByteArray("aralikYil") << 5
                               << u"En düşük: alış 34,0500 (01.12.2026 11:00), satış 34,2500 (01.12.2026 11:00)"_s
                               << u"En yüksek: alış 34,9000 (07.12.2026 09:00), satış 35,1000 (07.12.2026 09:00)"_s;
        // Only the all range reaches back to the oldest figure, which becomes the lowest.
        QTest::newRow("tümü") << QByteArray("aralikTumu") << 6
                              << u"En düşük: alış 30,0000 (02.06.2025 12:00), satış 30,2000 (02.06.2025 12:00)"_s
                              << u"En yüksek: alış 34,9000 (07.12.2026 09:00), satış 35,1000 (07.12.2026 09:00)"_s;
    }

    // Every range ends at the newest figure; the labels name the extremes of the
    // range and the last figure, and a screen reader gets the same text.
    void ranges()
    {
        QFETCH(QByteArray, button);
        QFETCH(int, points);
        QFETCH(QString, lowest);
        QFETCH(QString, highest);
        auto window = openOn(AkBank, Usd);
        // Another range first, so that the button under test changes something.
        window->setRange(button == "aralikGun" ? HistoryWindow::Range::All : HistoryWindow::Range::Day);

        // Reached and pressed from the keyboard.
        auto *b = child<QAbstractButton>(window.get(), button.constData());
        QVERIFY(b && b->isCheckable() && (b->focusPolicy() & Qt::TabFocus));
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
        QVERIFY(b->isChecked());

        QCOMPARE(window->shownPoints().size(), points);
        // Every range ends at the same newest figure, so the last shown buy is always 34.8000.
        QCOMPARE(window->shownPoints().last().buy, u"34.8000"_s);
        QCOMPARE(label(window.get(), "enDusuk"), lowest);
        QCOMPARE(label(window.get(), "enYuksek"), highest);
        QCOMPARE(label(window.get(), "sonDeger"), u"Son: alış 34,8000, satış 35,0000 (07.12.2026 15:00)"_s);
        QCOMPARE(child<QLabel>(window.get(), "enDusuk")->accessibleName(), lowest);
        auto *view = child<QChartView>(window.get(), "grafikGorunumu");
        // With figures to draw, the stacked area shows the chart view rather than the
        // empty-history page.
        QCOMPARE(child<QStackedWidget>(window.get(), "grafikAlani")->currentWidget(), view);
        const QList<QAbstractSeries *> series = view->chart()->series();
        QCOMPARE(series.size(), 2);
        // Two series, buy then sell, each with one point per shown figure.
        QCOMPARE(static_cast<QLineSeries *>(series[0])->count(), points);
        QCOMPARE(static_cast<QLineSeries *>(series[1])->count(), points);
    }

    // The stored point nearest the pointer, in time.
    void figureUnderThePointer()
    {
        auto window = openOn(AkBank, Usd);
        window->setRange(HistoryWindow::Range::Day);
        // The view needs real geometry before chart coordinates can be mapped to widget positions.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *view = child<QChartView>(window.get(), "grafikGorunumu");
        QChart *chart = view->chart();
        auto *buy = static_cast<QLineSeries *>(chart->series()[0]);
        // A little to the right of the 09:00 figure, nearer to it than to the 15:00 one.
        const QDateTime near(QDate(2026, 12, 7), QTime(10, 30));
        // The chart's x axis is milliseconds since the epoch, so the time of day is converted
        // before mapping.
        const QPointF inScene = chart->mapToPosition(QPointF(double(near.toMSecsSinceEpoch()), 34.9), buy);
        // Chart position to scene, then scene to view coordinates, which is where the viewport
        // gets mouse events.
        const QPoint at = view->mapFromScene(chart->mapToScene(inScene));
        // A move with no button pressed, which the window treats as hover.
        QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        // 10:30 is an hour and a half after 09:00 and four and a half hours before 15:00, so the
        // 09:00 figure is named.
        QCOMPARE(label(window.get(), "imlecDegeri"), u"07.12.2026 09:00 — alış 34,9000, satış 35,1000"_s);
    }

    // From the keyboard: the chart is a Tab stop whose arrows go through the shown
    // points, each said as its description; a summary names what is shown; the
    // lists say their value.
    void pointsByKeyboard()
    {
        auto window = openOn(AkBank, Usd);
        window->setRange(HistoryWindow::Range::Week);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The summary counts the three week figures and names the first and last stamps.
        QCOMPARE(label(window.get(), "gecmisOzeti"),
                 u"AkBank, USD – ABD Doları, son bir hafta: 3 kayıt, 01.12.2026 11:00 ile 07.12.2026 15:00 arası."_s);
        // QTRY_ because the combo descriptions may be set after the window becomes active.
        QTRY_COMPARE(child<QComboBox>(window.get(), "kaynakSecimi")->accessibleDescription(), u"AkBank"_s);
        QTRY_COMPARE(child<QComboBox>(window.get(), "kalemSecimi")->accessibleDescription(), u"USD – ABD Doları"_s);

        auto *view = child<QChartView>(window.get(), "grafikGorunumu");
        QVERIFY(view->focusPolicy() & Qt::TabFocus);
        view->setFocus();
        const QString hint = view->accessibleDescription();
        QVERIFY(hint.startsWith(u"Sol ve sağ oklar"_s));
        struct Step { Qt::Key key; QString said; };
        // From no point, Right goes to the first figure. End goes to the last, and Right there
        // stays put. Home goes to the first, and Left there stays put.
        const Step steps[] = {
            {Qt::Key_Right, u"01.12.2026 11:00 — alış 34,0500, satış 34,2500 (1 / 3)"_s},
            {Qt::Key_Right, u"07.12.2026 09:00 — alış 34,9000, satış 35,1000 (2 / 3)"_s},
            {Qt::Key_End, u"07.12.2026 15:00 — alış 34,8000, satış 35,0000 (3 / 3)"_s},
            {Qt::Key_Right, u"07.12.2026 15:00 — alış 34,8000, satış 35,0000 (3 / 3)"_s},
            {Qt::Key_Home, u"01.12.2026 11:00 — alış 34,0500, satış 34,2500 (1 / 3)"_s},
            {Qt::Key_Left, u"01.12.2026 11:00 — alış 34,0500, satış 34,2500 (1 / 3)"_s},
        };
        for (const Step &step : steps) {
            QTest::keyClick(view, step.key);
            QCOMPARE(view->accessibleDescription(), step.said);
            // The duyuru widget's accessible name repeats each step so that it is spoken wherever
            // the focus is.
            QCOMPARE(window->findChild<QWidget *>(u"duyuru"_s)->accessibleName(), step.said);
            // The pointer label holds the description without the "(n / m)" counter, and while it
            // has text it is a Tab stop.
            QVERIFY(step.said.startsWith(label(window.get(), "imlecDegeri")));
            QCOMPARE(child<QLabel>(window.get(), "imlecDegeri")->focusPolicy(), Qt::TabFocus);
        }
        // Another range starts again from no point.
        window->setRange(HistoryWindow::Range::All);
        QCOMPARE(view->accessibleDescription(), hint);
        QTest::keyClick(view, Qt::Key_Left);
        // After the range changes no point is selected, and Left from nothing goes to the last of
        // the six figures.
        QCOMPARE(view->accessibleDescription(), u"07.12.2026 15:00 — alış 34,8000, satış 35,0000 (6 / 6)"_s);
    }

    // Return presses the focused button, as Space does.
    void returnPresses()
    {
        auto window = openOn(AkBank, Usd);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto *day = child<QAbstractButton>(window.get(), "aralikGun");
        day->setFocus();
        QTest::keyClick(day, Qt::Key_Return);
        // Return on the day button picked the day range, whose two figures are shown.
        QCOMPARE(window->shownPoints().size(), 2);
        auto *close = child<QAbstractButton>(window.get(), "kapat");
        close->setFocus();
        QTest::keyClick(close, Qt::Key_Return);
        // Return on the close button hides the window.
        QVERIFY(!window->isVisible());
    }

    // The shown range exactly as a Turkish spreadsheet wants it; the chart as a picture.
    void savesCsvAndPng()
    {
        auto window = openOn(AkBank, Usd);
        window->setRange(HistoryWindow::Range::Week);
        m_saveTo = m_dir.filePath(u"week.csv"_s);
        m_suggested.clear();
        child<QAbstractButton>(window.get(), "csvKaydet")->click();
        // The suggested name is built from the source and the item in lower case.
        QCOMPARE(m_suggested, QStringList{u"gecmis-akbank-usd.csv"_s});
        QFile csv(m_saveTo);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Compared byte for byte: semicolons between fields, comma decimals, seconds in the stamps
        // and CRLF line ends. Only the week's three figures are written.
        QCOMPARE(csv.readAll(), QByteArray("\xEF\xBB\xBF"
                                           "Tarih;Al\xC4\xB1\xC5\x9F;Sat\xC4\xB1\xC5\x9F\r\n"
                                           "01.12.2026 11:00:00;34,0500;34,2500\r\n"
                                           "07.12.2026 09:00:00;34,9000;35,1000\r\n"
                                           "07.12.2026 15:00:00;34,8000;35,0000\r\n"));

        m_saveTo = m_dir.filePath(u"chart.png"_s);
        child<QAbstractButton>(window.get(), "pngKaydet")->click();
        const QImage picture(m_saveTo);
        QVERIFY(!picture.isNull());
        // The picture is the chart view's size multiplied by the device pixel ratio.
        QCOMPARE(picture.size(), child<QWidget>(window.get(), "grafikGorunumu")->size() * picture.devicePixelRatio());

        // Cancelled file dialog: nothing written, nothing said.
        m_saveTo.clear();
        m_boxes.clear();
        child<QAbstractButton>(window.get(), "csvKaydet")->click();
        QVERIFY(m_boxes.isEmpty());
        // A folder that cannot be written: said, no crash.
        m_saveTo = m_dir.filePath(u"yok/yok/week.csv"_s);
        child<QAbstractButton>(window.get(), "csvKaydet")->click();
        QCOMPARE(m_boxes.size(), 1);
    }

    // Nothing stored says so in words, with nothing to save; a stored text that
    // is no number is left out rather than drawn as zero.
    void emptyAndUnreadable()
    {
        // Row 3 of Sources::Gold has nothing stored, so the empty-history page is shown instead of
        // the chart.
        auto window = openOn(Sources::Gold, 3);
        auto *stack = child<QStackedWidget>(window.get(), "grafikAlani");
        QCOMPARE(stack->currentWidget(), child<QWidget>(window.get(), "bosGecmis"));
        QVERIFY(label(window.get(), "bosGecmis").contains(u"henüz kayıt yok"_s));
        QVERIFY(!child<QWidget>(window.get(), "csvKaydet")->isEnabled());
        QVERIFY(label(window.get(), "enDusuk").isEmpty());
        // Empty lines are no Tab stops.
        for (const char *name : {"gecmisOzeti", "imlecDegeri", "enDusuk", "enYuksek", "sonDeger"})
            QCOMPARE(child<QLabel>(window.get(), name)->focusPolicy(), Qt::NoFocus);
        auto *item = child<QComboBox>(window.get(), "kalemSecimi");
        // The item combo lists all Sources::RowCount rows even when the chosen one has no history.
        QCOMPARE(item->count(), Sources::RowCount);
        QCOMPARE(item->currentText(), u"Gram Altın (Has)"_s);

        window->choose(Garanti, Usd);
        QCOMPARE(stack->currentWidget(), child<QWidget>(window.get(), "grafikGorunumu"));
        QCOMPARE(window->shownPoints().size(), 3);
        const QList<QAbstractSeries *> series = child<QChartView>(window.get(), "grafikGorunumu")->chart()->series();
        // The unreadable buy text is dropped, leaving two buy points against three sell points; it
        // is not drawn as zero.
        QCOMPARE(static_cast<QLineSeries *>(series[0])->count(), 2);
        QCOMPARE(static_cast<QLineSeries *>(series[1])->count(), 3);
        // The lowest buy comes from the 10:00 figure, since the unreadable one takes no part.
        QCOMPARE(label(window.get(), "enDusuk"),
                 u"En düşük: alış 34,0000 (01.12.2026 10:00), satış 34,2000 (01.12.2026 10:00)"_s);

        // A history that cannot be read says why instead of a chart.
        WindowEnvironment unusable = environment();
        // A directory at the history path cannot be opened as the history file, and the window
        // says why in its empty-history label.
        unusable.historyPath = m_dir.path();
        HistoryWindow broken(unusable);
        broken.show();
        broken.choose(AkBank, Usd);
        QCOMPARE(label(&broken, "bosGecmis"), u"Geçmiş okunamadı: geçmiş dosyasının yerinde bir klasör var."_s);
        // With no chart, saving a picture is disabled.
        QVERIFY(!child<QWidget>(&broken, "pngKaydet")->isEnabled());
    }

    // A long series is drawn thinned, its extremes and its last point kept, in order.
    void thinning_data()
    {
        // points is the input series and slices is the number of slices ThinnedForChart is given.
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("slices");
        QList<QPointF> zigzag;
        for (int i = 0; i < 1000; ++i)
            zigzag.append(QPointF(i, (i % 7) * (i % 13) + (i == 501 ? 500 : 0) - (i == 502 ? 500 : 0)));
        QTest::newRow("zigzag") << zigzag << 10;
        QList<QPointF> sameTime;
        // Fifty points share one x value, which tests slicing when no time passes.
        for (int i = 0; i < 50; ++i)
            sameTime.append(QPointF(7, 50 - i));
        QTest::newRow("one instant") << sameTime << 4;
        // A long gap between the first four points and the last three makes slices by time uneven.
        QList<QPointF> gap{{0, 1}, {1, 2}, {2, 0}, {3, 5}, {1000, 4}, {1001, 9}, {1002, 3}};
        QTest::newRow("gap") << gap << 3;
        QTest::newRow("short") << QList<QPointF>{{0, 1}, {1, 2}, {2, 3}} << 2;
    }
    void thinning()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(int, slices);
        const QList<QPointF> out = ThinnedForChart(points, slices);
        // A series of at most two points per slice is returned unchanged. The short row has 3
        // points against a limit of 4, so it takes this path.
        if (points.size() <= 2 * slices) {
            QCOMPARE(out, points);
            return;
        }
        // At most two points per slice, plus the last point.
        QVERIFY(out.size() <= 2 * slices + 1);
        QCOMPARE(out.last(), points.last());
        const auto byY = [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); };
        QVERIFY(out.contains(*std::min_element(points.cbegin(), points.cend(), byY)));
        QVERIFY(out.contains(*std::max_element(points.cbegin(), points.cend(), byY)));
        // The output keeps x order and contains only input points.
        for (qsizetype i = 1; i < out.size(); ++i) {
            QVERIFY(out[i - 1].x() <= out[i].x());
            QVERIFY(points.contains(out[i]));
        }
    }

    // Weekdays only, one request each, nothing asked twice; the chart shows the
    // new figures at the end.
    void backfillFromTheDialog()
    {
        TestHttpServer server;
        const QDateTime pageTime(QDate(2026, 12, 7), QTime(11, 30));
        // Every request is answered by SampleSite for a fixed page time, so the answers do not
        // depend on the clock.
        server.setHandler([pageTime](const TestHttpRequest &request) {
            const SampleResponse answer = SampleSite::respond({request.method, request.target, request.path, request.query},
                                                              pageTime);
            TestHttpResponse response;
            response.status = answer.status;
            response.body = answer.body;
            return response;
        });
        HistoryWindow window(environment(server.hostPort()));
        window.show();
        window.choose(Tcmb, Usd);
        // Index 0 has no stored figures before the backfill.
        QCOMPARE(window.shownPoints().size(), 0);
        child<QAbstractButton>(&window, "gecmisBultenler")->click();
        auto *dialog = window.findChild<BackfillDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        QSignalSpy ended(dialog, &BackfillDialog::ended);

        // Clears the server's records, sets the dates, starts the fill and waits up to 30 s for
        // ended. It returns the targets requested, or a marker text when the fill never ended.
        const auto fill = [&](QDate from, QDate to) {
            server.clearRecords();
            child<QDateEdit>(dialog, "bultenBaslangic")->setDate(from);
            child<QDateEdit>(dialog, "bultenBitis")->setDate(to);
            child<QAbstractButton>(dialog, "bultenBaslat")->click();
            QStringList asked;
            if (!ended.wait(30000))
                return QStringList{u"(the fill did not end)"_s};
            for (const TestHttpRequest &r : server.requests())
                asked << QString::fromLatin1(r.target);
            return asked;
        };
        // Thursday to Wednesday over a weekend.
        QCOMPARE(fill(QDate(2026, 11, 26), QDate(2026, 12, 2)),
                 (QStringList{u"/kurlar/202611/26112026.xml"_s, u"/kurlar/202611/27112026.xml"_s,
                              u"/kurlar/202611/30112026.xml"_s, u"/kurlar/202612/01122026.xml"_s,
                              u"/kurlar/202612/02122026.xml"_s}));
        QCOMPARE(window.shownPoints().size(), 5);
        QVERIFY(label(dialog, "bultenDurum").startsWith(u"Bitti: 5 bülten eklendi"_s));
        // Said wherever the focus is; a date says its change.
        auto *note = dialog->findChild<QWidget *>(u"duyuru"_s);
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->accessibleName(), label(dialog, "bultenDurum"));
        QCOMPARE(child<QDateEdit>(dialog, "bultenBitis")->accessibleDescription(), u"2 Aralık 2026 Çarşamba"_s);
        // The progress bar ends at the number of bulletins handled.
        QCOMPARE(child<QProgressBar>(dialog, "bultenIlerleme")->value(), 5);
        // One day more on each side: only those two are asked for.
        QCOMPARE(fill(QDate(2026, 11, 25), QDate(2026, 12, 3)),
                 (QStringList{u"/kurlar/202611/25112026.xml"_s, u"/kurlar/202612/03122026.xml"_s}));
        QCOMPARE(window.shownPoints().size(), 7);
    }

    // İptal ends the fill even with a request under way; closing the window while
    // a fill runs cancels it and waits for its thread.
    void cancelAndClose()
    {
        TestHttpServer server;
        const QDateTime pageTime(QDate(2026, 12, 7), QTime(11, 30));
        // From the third request on the server stalls, leaving one request open for the cancel to
        // cut short.
        server.setHandler([pageTime, &server](const TestHttpRequest &request) {
            TestHttpResponse response;
            if (server.requests().size() >= 3) { // recorded before it is answered
                response.mode = TestHttpResponse::Mode::Stall;
                return response;
            }
            const SampleResponse answer = SampleSite::respond({request.method, request.target, request.path, request.query},
                                                              pageTime);
            response.status = answer.status;
            response.body = answer.body;
            return response;
        });
        auto window = std::make_unique<HistoryWindow>(environment(server.hostPort()));
        window->show();
        // The dialog is opened without choose(), so it works on whatever source the window starts
        // with.
        child<QAbstractButton>(window.get(), "gecmisBultenler")->click();
        auto *dialog = window->findChild<BackfillDialog *>();
        QSignalSpy ended(dialog, &BackfillDialog::ended);
        child<QDateEdit>(dialog, "bultenBaslangic")->setDate(QDate(2026, 10, 1));
        child<QDateEdit>(dialog, "bultenBitis")->setDate(QDate(2026, 10, 30));
        // Started from the keyboard, the focus goes to İptal, not to the next button.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *start = child<QAbstractButton>(dialog, "bultenBaslat");
        start->setFocus();
        QTest::keyClick(start, Qt::Key_Space);
        // Waits until the stalling third request has reached the server.
        QTRY_COMPARE(server.requests().size(), 3);
        QVERIFY(dialog->running());
        QCOMPARE(dialog->focusWidget(), child<QWidget>(dialog, "bultenIptal"));
        child<QAbstractButton>(dialog, "bultenIptal")->click();
        QVERIFY(ended.wait(10000));
        QVERIFY(!dialog->running());
        // Only the two answered bulletins were stored before the cancel.
        QCOMPARE(label(dialog, "bultenDurum"), u"İptal edildi: 2 bülten eklendi."_s);
        // Cancelling sends nothing more.
        QCOMPARE(server.requests().size(), 3);
        QVERIFY(child<QAbstractButton>(dialog, "bultenBaslat")->isEnabled());
        // Once stopped, the focus returns to the start button.
        QCOMPARE(dialog->focusWidget(), child<QWidget>(dialog, "bultenBaslat"));

        server.clearRecords();
        child<QAbstractButton>(dialog, "bultenBaslat")->click();
        QTRY_COMPARE(server.requests().size(), 3);
        // The second run skips the two stored days and the weekend, so its first request is for
        // the first weekday not yet stored.
        QCOMPARE(server.requests().first().target, QByteArray("/kurlar/202610/05102026.xml"));
        // Destroying the window while the third request stalls has to cancel the fill and wait for
        // its thread.
        window.reset();
        QCOMPARE(server.requests().size(), 3);
        History history(historyPath());
        // Two bulletins from each run are stored: four in all.
        QCOMPARE(history.BulletinDates(QDate(2026, 10, 1), QDate(2026, 10, 30))->size(), 4);
    }

    // Coming back to the window (from an update in the main window) shows what was added meanwhile.
    void readsAgainWhenActivated()
    {
        // Index 7 has nothing seeded, so this source starts with the single figure appended here.
        constexpr int Ziraat = 7;
        const QDateTime first(QDate(2026, 12, 8), QTime(10, 0));
        History history(historyPath());
        history.Append(run(Ziraat, first, Usd, u"34.0000"_s, u"34.5000"_s), first);
        auto window = openOn(Ziraat, Usd);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(window->shownPoints().size(), 1);

        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        // Appended while another window is active, so the history window has not reread it yet.
        history.Append(run(Ziraat, first.addSecs(600), Usd, u"34.1000"_s, u"34.6000"_s), first.addSecs(600));
        QCOMPARE(window->shownPoints().size(), 1);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Becoming active again rereads the history and shows the new figure.
        QCOMPARE(window->shownPoints().size(), 2);
        QCOMPARE(label(window.get(), "sonDeger"), u"Son: alış 34,1000, satış 34,6000 (08.12.2026 10:10)"_s);
    }

    // From the menu through the module: one window, shown again and raised; Esc
    // closes it. A module that cannot be loaded is said, nothing more.
    void openedFromTheMenu()
    {
        m_boxes.clear();
        TFormMain form(environment());
        // The module path comes from the build macro; the menu action is added to the form.
        InstallHistoryWindow(form, {u"" TARVENA_HISTORY_MODULE_FILE ""_s});
        auto *action = form.findChild<QAction *>(u"Gecmis1"_s);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        QCOMPARE(action->text(), u"  Geçmiş\tCtrl+H"_s);
        // The history window is created only when the action is first triggered.
        QVERIFY(!form.findChild<QWidget *>(u"GecmisPenceresi"_s));
        action->trigger();
        QWidget *window = form.findChild<QWidget *>(u"GecmisPenceresi"_s);
        QVERIFY(window && window->isVisible() && window->isWindow());
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Esc hides the window without destroying it.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        action->trigger();
        // Triggering again reuses the same window and shows it again, instead of making a second
        // one.
        QCOMPARE(form.findChildren<QWidget *>(u"GecmisPenceresi"_s).size(), 1);
        QCOMPARE(form.findChild<QWidget *>(u"GecmisPenceresi"_s), window);
        QVERIFY(window->isVisible());
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u'\n')));

        TFormMain other(environment());
        // A module file that does not exist in m_dir cannot be loaded.
        InstallHistoryWindow(other, {m_dir.filePath(u"tarvena-history.so"_s)});
        other.findChild<QAction *>(u"Gecmis1"_s)->trigger();
        // The failure raises exactly one message and creates no window.
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].startsWith(u"Geçmiş penceresi açılamadı"_s), qPrintable(m_boxes[0]));
        QVERIFY(!other.findChild<QWidget *>(u"GecmisPenceresi"_s));
        m_boxes.clear();
    }
};

// Creates the application object and runs the private slots in order; later tests rely on figures
// appended by earlier ones in the shared history file.
QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
