/*
 * Tests the rate comparison: which sources are cheapest to buy at and dearest to sell to, each
 * row's derived figures, how old a stamp is, how a typed amount is parsed, and how quotes are read
 * from a stored rate file. Most tests build `StoredQuotes` from short text lines with `quotesOf`,
 * pass them to `Compare::Compare` with a currency row, an optional amount and a fixed today, and
 * read the row flags back through `idsWhere`. `initTestCase` must run before the others, because
 * stamps are written and parsed in the program's locale.
 */
#include "core/compare/Comparison.h"
#include "core/sources/Sources.h"
#include "core/store/RateStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A hand-written store: "akbank 42.10 43.00 11.12.2026" per source, the rest left empty.
Compare::StoredQuotes quotesOf(const QStringList &lines)
{
    Compare::StoredQuotes quotes;
    for (const QString &line : lines) {
        const QStringList f = line.split(u' ');
        // Lines naming an unknown source, or one past the currency sources, are skipped with a
        // warning rather than written out of range.
        const int source = Sources::IndexOfId(f.value(0));
        if (source < 0 || source >= Sources::CurrencySourceCount) {
            qWarning("unknown source in a fixture: %s", qPrintable(line));
            continue;
        }
        // Missing fields come back empty from `value`, so "teb 41.2" stores only a buy. The time
        // is set only when a fourth field exists: "akbank 41 42" has no date and no time.
        quotes[std::size_t(source)] = {f.value(1), f.value(2), f.value(3), f.size() > 3 ? u"10:15:00"_s : QString()};
    }
    return quotes;
}

// Takes a pointer to one of the `Row` bool flags and lists the ids of rows where it is set. The
// ids follow row order, so expected lists must be in source order, not in order of price.
QStringList idsWhere(const Compare::Result &result, bool Compare::Row::*flag)
{
    QStringList ids;
    for (const Compare::Row &row : result.rows) {
        if (row.*flag)
            ids << Sources::At(row.source).id.toString();
    }
    return ids;
}

// Today for most tests. Its business day is Friday 11.12.2026, so any earlier stamp counts as old.
const QDate Sunday(2026, 12, 13);

} // namespace

class TestComparison : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The stamps are written and read back in the program's locale.
        UseProgramLocale();
    }

    // Which source is best to buy at and to sell to, from a table of stored figures.
    void best_data()
    {
        QTest::addColumn<QStringList>("store");
        QTest::addColumn<QStringList>("cheapest");
        QTest::addColumn<QStringList>("dearest");
        QTest::addColumn<QStringList>("updated");
        QTest::addColumn<QStringList>("old");

        // Equal figures all win. The lowest sell, 43.00, is shared by akbank and ziraat; the
        // highest buy, 42.30, by garanti and ziraat.
        QTest::newRow("ties all marked")
            << QStringList{u"akbank 42.10 43.00 11.12.2026"_s, u"garanti 42.30 43.20 11.12.2026"_s,
                           u"ziraat 42.30 43.00 11.12.2026"_s}
            << QStringList{u"akbank"_s, u"ziraat"_s} << QStringList{u"garanti"_s, u"ziraat"_s}
            << QStringList{u"akbank"_s, u"garanti"_s, u"ziraat"_s} << QStringList{};
        // The comparison is exact. A sell of 43.00 beats 43.0001 and 43.005, and a buy of 42.30
        // beats 42.2999 and 42.295.
        QTest::newRow("near ties not marked")
            << QStringList{u"akbank 42.30 43.0001 11.12.2026"_s, u"garanti 42.2999 43.00 11.12.2026"_s,
                           u"ziraat 42.295 43.005 11.12.2026"_s}
            << QStringList{u"garanti"_s} << QStringList{u"akbank"_s}
            << QStringList{u"akbank"_s, u"garanti"_s, u"ziraat"_s} << QStringList{};
        // The bulletin's 45 and 30 would win on both sides, but row 0 is only a reference. Serbest
        // wins with a sell of 42.9 and a buy of 42.5.
        QTest::newRow("the central bank is never best")
            << QStringList{u"tcmb 45 30 11.12.2026"_s, u"serbest 42.5 42.9 11.12.2026"_s, u"isbank 42.4 43.1 11.12.2026"_s}
            << QStringList{u"serbest"_s} << QStringList{u"serbest"_s}
            << QStringList{u"tcmb"_s, u"serbest"_s, u"isbank"_s} << QStringList{};
        // Halkbank has no figures and teb has none usable, so neither counts as updated.
        // Vakifbank's buy of -1 is dropped, but its sell of 43.5 still counts and beats 44.0.
        QTest::newRow("a source never updated, and unusable figures")
            << QStringList{u"halkbank   "_s, u"teb abc 0 11.12.2026"_s, u"vakifbank -1 43.5 11.12.2026"_s,
                           u"finansbank 42.0 44.0 11.12.2026"_s}
            << QStringList{u"vakifbank"_s} << QStringList{u"finansbank"_s}
            << QStringList{u"vakifbank"_s, u"finansbank"_s} << QStringList{};
        // Both older stamps fall before Friday and are marked old. Sekerbank still wins both
        // sides, 42.95 against 43.3 and 42.9 against 42.2.
        QTest::newRow("an old figure is marked and still compared")
            << QStringList{u"sekerbank 42.9 42.95 10.12.2026"_s, u"yapikredi 42.2 43.3 11.12.2026"_s,
                           u"tcmb 42 42.2 04.12.2026"_s}
            << QStringList{u"sekerbank"_s} << QStringList{u"sekerbank"_s}
            << QStringList{u"tcmb"_s, u"sekerbank"_s, u"yapikredi"_s} << QStringList{u"tcmb"_s, u"sekerbank"_s};
        // A line without a date is not old. Akbank's sell of 42 beats 42.5, and garanti's buy of
        // 41.5 beats 41.
        QTest::newRow("figures without a stamp count, of no known age")
            << QStringList{u"akbank 41 42"_s, u"garanti 41.5 42.5 11.12.2026"_s}
            << QStringList{u"akbank"_s} << QStringList{u"garanti"_s} << QStringList{u"akbank"_s, u"garanti"_s}
            << QStringList{};
        // The reference alone gives no best on either side, so `lowestSell` and `highestBuy` are
        // empty.
        QTest::newRow("only the central bank")
            << QStringList{u"tcmb 42 42.2 11.12.2026"_s} << QStringList{} << QStringList{} << QStringList{u"tcmb"_s}
            << QStringList{};
        QTest::newRow("nothing stored") << QStringList{} << QStringList{} << QStringList{} << QStringList{}
                                        << QStringList{};
    }

    void best()
    {
        QFETCH(QStringList, store);
        QFETCH(QStringList, cheapest);
        QFETCH(QStringList, dearest);
        QFETCH(QStringList, updated);
        QFETCH(QStringList, old);

        // The arguments are currency row 1, no amount, and Sunday as today.
        const Compare::Result r = Compare::Compare(quotesOf(store), 1, std::nullopt, Sunday);
        // There is one row per currency source, stored or not, and each row's index equals its
        // source.
        QCOMPARE(r.rows.size(), Sources::CurrencySourceCount);
        for (int i = 0; i < r.rows.size(); ++i)
            QCOMPARE(r.rows[i].source, i);
        QVERIFY(r.rows[0].reference);
        QCOMPARE(r.cheapestIds, cheapest);
        QCOMPARE(r.dearestIds, dearest);
        QCOMPARE(idsWhere(r, &Compare::Row::cheapest), cheapest);
        QCOMPARE(idsWhere(r, &Compare::Row::dearest), dearest);
        QCOMPARE(idsWhere(r, &Compare::Row::updated), updated);
        QCOMPARE(idsWhere(r, &Compare::Row::old), old);
        QCOMPARE(bool(r.lowestSell), !cheapest.isEmpty());
        QCOMPARE(bool(r.highestBuy), !dearest.isEmpty());
        QVERIFY(!r.rows[0].cheapest && !r.rows[0].dearest);
    }

    // Spread, distance from the bulletin and the cost of an amount, worked out by hand.
    void figuresOfARow()
    {
        // Worked by hand. Akbank's spread is 42 - 41 = 1, and its buy is (41 - 40) / 40 * 100 =
        // 2.5 percent off the bulletin. Garanti's buy is (39.5 - 40) / 40 * 100 = -1.25. A cost is
        // amount times sell, so 1000 * 42 = 42000. The best cost is garanti's 41500, so akbank's
        // `overBest` is 500.
        const Compare::StoredQuotes quotes = quotesOf({u"tcmb 40 40.4 11.12.2026"_s, u"akbank 41 42 11.12.2026"_s,
                                                       u"garanti 39.5 41.5 11.12.2026"_s, u"teb 41.2"_s});
        const Compare::Result r = Compare::Compare(quotes, 1, 1000.0, Sunday);
        const Compare::Row &tcmb = r.rows[0];
        const Compare::Row &akbank = r.rows[Sources::IndexOfId(u"akbank")];
        const Compare::Row &garanti = r.rows[Sources::IndexOfId(u"garanti")];
        const Compare::Row &teb = r.rows[Sources::IndexOfId(u"teb")];

        QCOMPARE(*akbank.spread, 1.0);
        QCOMPARE(*garanti.spread, 2.0);
        QCOMPARE(*akbank.buyFromCentral, 2.5);
        QCOMPARE(*garanti.buyFromCentral, -1.25);
        QCOMPARE(*akbank.sellFromCentral, 1.6 / 40.4 * 100);
        QCOMPARE(*akbank.cost, 42000.0);
        QCOMPARE(*akbank.overBest, 500.0);
        QCOMPARE(*garanti.overBest, 0.0);
        QCOMPARE(akbank.stamp, QDateTime(QDate(2026, 12, 11), QTime(10, 15)));

        // The reference: its cost shown, no distance from itself, never "more than the best".
        QCOMPARE(*tcmb.cost, 40400.0);
        QVERIFY(!tcmb.buyFromCentral && !tcmb.sellFromCentral && !tcmb.overBest);
        QCOMPARE(*tcmb.spread, 40.4 - 40);

        // A buy without a sell: no spread and no cost, but still the best to sell to.
        QVERIFY(!teb.spread && !teb.cost && !teb.overBest && !teb.sellFromCentral);
        QVERIFY(teb.dearest);

        // No amount, or one that is not a number of zero or more: nothing to pay.
        for (const std::optional<double> amount : {std::optional<double>(), std::optional<double>(-5.0),
                                                   std::optional<double>(qInf())}) {
            const Compare::Result none = Compare::Compare(quotes, 1, amount, Sunday);
            for (const Compare::Row &row : none.rows)
                QVERIFY(!row.cost && !row.overBest);
        }

        // Without a bulletin there is no distance from it.
        const Compare::Result noCentral = Compare::Compare(quotesOf({u"akbank 41 42 11.12.2026"_s}), 1, 1.0, Sunday);
        QVERIFY(!noCentral.rows[Sources::IndexOfId(u"akbank")].buyFromCentral);
    }

    // Older than the current business day is old; a weekend's business day is the Friday before.
    void age_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QDate>("businessDay");
        QTest::addColumn<bool>("old");
        QTest::newRow("Sunday, Friday's figure") << Sunday << u"11.12.2026"_s << QDate(2026, 12, 11) << false;
        QTest::newRow("Sunday, Thursday's figure") << Sunday << u"10.12.2026"_s << QDate(2026, 12, 11) << true;
        QTest::newRow("Saturday, Saturday's figure") << QDate(2026, 12, 12) << u"12.12.2026"_s << QDate(2026, 12, 11)
                                                     << false;
        QTest::newRow("Monday, Friday's figure") << QDate(2026, 12, 14) << u"11.12.2026"_s << QDate(2026, 12, 14)
                                                 << true;
        QTest::newRow("Monday, Monday's figure") << QDate(2026, 12, 14) << u"14.12.2026"_s << QDate(2026, 12, 14)
                                                 << false;
        QTest::newRow("Wednesday, last year's") << QDate(2026, 12, 16) << u"16.12.2025"_s << QDate(2026, 12, 16)
                                                << true;
        // A stamp that cannot be read as a date is not marked old.
        QTest::newRow("unreadable stamp") << QDate(2026, 12, 16) << u"dün"_s << QDate(2026, 12, 16) << false;
    }

    void age()
    {
        QFETCH(QDate, today);
        QFETCH(QString, stamp);
        QFETCH(QDate, businessDay);
        QFETCH(bool, old);
        // On Saturday and Sunday the business day is the Friday before; on weekdays it is the day
        // itself.
        QCOMPARE(Compare::BusinessDay(today), businessDay);
        const Compare::Result r = Compare::Compare(quotesOf({u"akbank 41 42 "_s + stamp}), 1, std::nullopt, today);
        const Compare::Row &row = r.rows[Sources::IndexOfId(u"akbank")];
        QCOMPARE(row.old, old);
        // A single source wins both sides whatever its age.
        QVERIFY(row.cheapest && row.dearest);
    }

    void amount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value"); // -1: refused
        QTest::newRow("whole") << u"1500"_s << 1500.0;
        QTest::newRow("decimal comma") << u"2,5"_s << 2.5;
        QTest::newRow("decimal point") << u"2.5"_s << 2.5;
        QTest::newRow("blanks around") << u"  3 "_s << 3.0;
        QTest::newRow("zero") << u"0"_s << 0.0;
        // Only one decimal separator is accepted, so grouped thousands are refused.
        QTest::newRow("two commas") << u"1,2,3"_s << -1.0;
        QTest::newRow("comma and point") << u"1.500,5"_s << -1.0;
        QTest::newRow("negative") << u"-1"_s << -1.0;
        // Parsing 1e400 overflows a double and is refused rather than read as infinity.
        QTest::newRow("too large") << u"1e400"_s << -1.0;
        QTest::newRow("letters") << u"bin"_s << -1.0;
        QTest::newRow("empty") << QString() << -1.0;
    }

    void amount()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        const std::optional<double> parsed = Compare::ParseAmount(text);
        // The value is accepted only when it is zero or more, which is why "zero" must parse.
        QCOMPARE(parsed.has_value(), value >= 0);
        if (parsed)
            QCOMPARE(*parsed, value);
    }

    // The figures the main window shows: the store's, every currency row by its key.
    void readFromTheStore()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"Kurlar.INI"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds raw bytes with CRLF line ends. Its sections carry buy, sell and
        // last-update keys, first for the bulletin and then for one bank.
        file.write("[Merkez Bankas\xFD Al\xFD\xFE]\r\nUSD=42.1\r\nEURO=49.0\r\n"
                   "[Merkez Bankas\xFD Sat\xFD\xFE]\r\nUSD=42.3\r\nEURO=49.2\r\n"
                   "[Son G\xFCncelleme]\r\nTarih=11.12.2026\r\nSaat=15:31:02\r\n"
                   "[\xDD\xFE" "Bank Al\xFD\xFE]\r\nSEK=4.05\r\n[\xDD\xFE" "Bank Sat\xFD\xFE]\r\nSEK=4.35\r\n"
                   "[\xDD\xFE" "Bank Son G\xFCncelleme]\r\nTarih=10.12.2026\r\nSaat=09:00:00\r\n");
        file.close();
        const RateStoreSnapshot store = RateStore(path).Snapshot();

        // Index 0 of the result is the bulletin. Each field is copied as the text found under the
        // row's key.
        const Compare::StoredQuotes usd = Compare::ReadQuotes(store, 1);
        QCOMPARE(usd[0].buy, u"42.1"_s);
        QCOMPARE(usd[0].sell, u"42.3"_s);
        QCOMPARE(usd[0].date, u"11.12.2026"_s);
        QCOMPARE(usd[0].time, u"15:31:02"_s);
        // A source without sections in the file reads back as empty fields.
        QVERIFY(usd[1].buy.isEmpty() && usd[1].date.isEmpty());

        const int isbank = Sources::IndexOfId(u"isbank");
        // Row 10 is the krona. Its single source wins, its cost is 100 * 4.35 = 435, and its 10.12
        // stamp is older than Sunday's business day of Friday 11.12, so it is marked old.
        const Compare::Result sek = Compare::Compare(Compare::ReadQuotes(store, 10), 10, 100.0, Sunday);
        QCOMPARE(sek.cheapestIds, QStringList{u"isbank"_s});
        QCOMPARE(*sek.rows[isbank].cost, 435.0);
        QVERIFY(sek.rows[isbank].old);
        QVERIFY(!sek.rows[0].updated); // the bulletin holds no krona here
    }
};

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestComparison)
#include "tst_comparison.moc"
