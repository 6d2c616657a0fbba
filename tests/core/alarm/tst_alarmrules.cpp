/*
 * Drives Alarms::Check, Describe, Announce and IsValid over rate stores rebuilt for each step.
 * storeOf turns short "source side figure" lines into a fresh store snapshot. rule builds a rule
 * with id 7 on the dollar row, or on row 3 for the gold source. The data-driven test runs one rule
 * list through one Check per figure, so state kept in the rules carries from run to run while each
 * store holds only that run's figure. The other tests cover which source an any-source rule uses,
 * the texts and rules that must never fire.
 */
#include "core/alarm/AlarmRules.h"
#include "core/sources/Sources.h"
#include "core/store/RateStore.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using Alarms::Condition;
using Alarms::Rule;
using Alarms::Side;

// Lets Rule be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Alarms::Rule)

namespace {

constexpr int Usd = 1;
const QDate Today(2026, 12, 11);

// "akbank sell 50.10" lines: one figure of the dollar (or of a gold kind's row 3,
// the gram) per line, stamped today at 10:15.
RateStoreSnapshot storeOf(const QString &folder, const QStringList &lines)
{
    // The file is removed before writing, so each call starts from an empty store.
    RateStore store(folder + u"/Kurlar.INI "_s);
    QFile::remove(store.filePath());
    store.Edit([&](RateStoreEdit &edit) {
        for (const QString &line : lines) {
            const QStringList f = line.split(u' ');
            const int source = Sources::IndexOfId(f.value(0));
            const Sources::Source &s = Sources::At(source);
            const int row = source == Sources::Gold ? 3 : Usd;
            // The side word picks the buy or sell section, and the key is built from the source
            // index and the row chosen above.
            edit.WriteString(f.value(1) == u"buy" ? s.buySection() : s.sellSection(), Sources::ItemKey(source, row),
                             f.value(2));
            edit.WriteDate(s.stamp(), u"Tarih", Today);
            edit.WriteTime(s.stamp(), u"Saat", QTime(10, 15));
        }
    });
    return store.Snapshot();
}

Rule rule(int source, Side side, Condition condition, double level)
{
    Rule r;
    // Fixed id that every firing in firesOnceAndRearms is checked against.
    r.id = 7;
    r.source = source;
    r.row = source == Sources::Gold ? 3 : Usd;
    r.side = side;
    r.condition = condition;
    r.level = level;
    return r;
}

} // namespace

class TestAlarmRules : public QObject
{
    Q_OBJECT

private slots:
    // A rule followed over runs: the figure after each run, and which runs fire.
    void firesOnceAndRearms_data()
    {
        QTest::addColumn<Rule>("rule");
        QTest::addColumn<QStringList>("figures");
        QTest::addColumn<QString>("fires"); // one letter per run: x fired, . did not

        const int akbank = Sources::IndexOfId(u"akbank");
        // 51 stays quiet, 49.9 fires, 49.5 is still below and stays quiet, 50.5 re-arms, and 49
        // fires again.
        QTest::newRow("below: once, again after rising over")
            << rule(akbank, Side::Sell, Condition::Below, 50) << QStringList{u"51"_s, u"49.9"_s, u"49.5"_s, u"50.5"_s, u"49"_s}
            << u".x..x"_s;
        // Below is strict, so 50 in either spelling is not under a level of 50.
        QTest::newRow("below: the level itself is not under it")
            << rule(akbank, Side::Sell, Condition::Below, 50) << QStringList{u"50"_s, u"50.0000"_s} << u".."_s;
        // 50 is not above 50, 50.01 fires, and 51 is still above, so it does not fire twice.
        QTest::newRow("above")
            << rule(akbank, Side::Buy, Condition::Above, 50) << QStringList{u"49"_s, u"50"_s, u"50.01"_s, u"51"_s}
            << u"..x."_s;
        // 50 is the first figure. 50.9 is 1.8% away and stays quiet, 51 at 2% fires, and 48.9
        // fires as a fall.
        QTest::newRow("percent: armed at the first figure, both ways")
            << rule(akbank, Side::Sell, Condition::ChangesBy, 2)
            << QStringList{u"50"_s, u"50.9"_s, u"51"_s, u"52"_s, u"50.5"_s, u"48.9"_s} << u"..x..x"_s;
        QTest::newRow("gold gram")
            << rule(Sources::Gold, Side::Sell, Condition::Above, 3000)
            << QStringList{u"2999.99"_s, u"3000.5"_s, u"3001"_s} << u".x."_s;
        // An empty store, "abc" and "-3" neither fire nor spoil the state, so 49 fires at the
        // first usable figure.
        QTest::newRow("nothing stored, or not a figure, is no change")
            << rule(akbank, Side::Sell, Condition::Below, 50) << QStringList{u""_s, u"abc"_s, u"-3"_s, u"49"_s}
            << u"...x"_s;
    }
    void firesOnceAndRearms()
    {
        QFETCH(Rule, rule);
        QFETCH(QStringList, figures);
        QFETCH(QString, fires);
        QTemporaryDir folder;
        QList<Rule> rules{rule};
        QString seen;
        const QString side = rule.side == Side::Buy ? u"buy"_s : u"sell"_s;
        for (const QString &figure : figures) {
            // An empty figure writes no line at all, leaving the source with nothing stored in
            // that run.
            const QStringList lines = figure.isEmpty()
                ? QStringList{}
                : QStringList{u"%1 %2 %3"_s.arg(Sources::At(rule.source).id, side, figure)};
            // The same rules list goes into every run, so firing state set in one Check is seen by
            // the next.
            const QList<Alarms::Firing> fired = Alarms::Check(rules, storeOf(folder.path(), lines), Today);
            seen += fired.isEmpty() ? u'.' : u'x';
            for (const Alarms::Firing &f : fired)
                QCOMPARE(f.rule.id, 7);
        }
        QCOMPARE(seen, fires);
    }

    // "Any source" is the comparison's best: the lowest sell, the highest buy;
    // the central bank is a reference and never counts, nor a source never updated.
    void anySourceIsTheBest()
    {
        QTemporaryDir folder;
        // The reference source would be best on both sides but is not counted. Among the rest, the
        // lowest sell is 49.90 and the highest buy 49.60.
        const RateStoreSnapshot store = storeOf(folder.path(), {u"tcmb sell 48.00"_s, u"tcmb buy 52.00"_s,
                                                               u"akbank sell 50.10"_s, u"akbank buy 49.20"_s,
                                                               u"garanti sell 49.90"_s, u"garanti buy 49.60"_s,
                                                               u"ziraat sell 50.00"_s});
        QList<Rule> rules{rule(Alarms::AnySource, Side::Sell, Condition::Below, 50),
                          rule(Alarms::AnySource, Side::Buy, Condition::Above, 49.5),
                          rule(Alarms::AnySource, Side::Sell, Condition::Below, 49.9)};
        // Distinct ids tell the firings apart. The third rule stays quiet because 49.90 is not
        // strictly below 49.9.
        rules[1].id = 8;
        rules[2].id = 9;
        const QList<Alarms::Firing> fired = Alarms::Check(rules, store, Today);
        QCOMPARE(fired.size(), 2);
        QCOMPARE(fired[0].figure.value, 49.90);
        QCOMPARE(fired[0].figure.source, Sources::IndexOfId(u"garanti"));
        QCOMPARE(fired[1].rule.id, 8);
        QCOMPARE(fired[1].figure.value, 49.60);
        // The announcement writes 49.90 with a decimal comma and without its trailing zero.
        QCOMPARE(Alarms::Announce(fired[0]),
                 u"ABD Doları satış 49,9 (Garanti, 11.12.2026 10:15): 50 altına indi"_s);
        QCOMPARE(Alarms::Describe(rules[0]), u"ABD Doları satış, herhangi bir kaynak: 50 altına iner"_s);
        QCOMPARE(Alarms::Describe(rule(Sources::Gold, Side::Buy, Condition::ChangesBy, 2.5)),
                 u"Gram Altın (Has) alış, Altın: %2,5 değişir"_s);
    }

    void disabledAndInvalidRulesStayStill()
    {
        QTemporaryDir folder;
        const RateStoreSnapshot store = storeOf(folder.path(), {u"akbank sell 40"_s});
        Rule off = rule(Sources::IndexOfId(u"akbank"), Side::Sell, Condition::Below, 50);
        off.enabled = false;
        Rule gold = rule(Alarms::AnySource, Side::Sell, Condition::Below, 50);
        // RowCount is one past the last row, which makes the rule invalid.
        gold.row = Sources::RowCount;
        // A level of 0 also makes the rule invalid.
        Rule noLevel = rule(Sources::IndexOfId(u"akbank"), Side::Sell, Condition::Below, 0);
        QList<Rule> rules{off, gold, noLevel};
        // The stored 40 would satisfy "below 50" on the disabled rule, yet nothing fires.
        QVERIFY(Alarms::Check(rules, store, Today).isEmpty());
        QVERIFY(!rules[0].fired);
        QVERIFY(!Alarms::IsValid(gold));
        QVERIFY(!Alarms::IsValid(noLevel));
        QVERIFY(Alarms::Describe(gold).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAlarmRules)
#include "tst_alarmrules.moc"
