// Alarm rules kept in the history file: saved and read back, checked by two
// programs on one file, and a file of the first version brought up to date.
#include "core/history/History.h"
#include "core/sources/Sources.h"
#include "core/store/RateStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using Alarms::Condition;
using Alarms::Rule;
using Alarms::Side;

namespace {

// Row of the dollar in the sources' tables, used both as rule.row and in Sources::ItemKey.
constexpr int Usd = 1;
// A fixed day stamps the stored figures and is passed as the checking day, so results do not
// depend on the clock.
const QDate Today(2026, 12, 11);

// Rule on the dollar's sell falling below level. The default source stands for any source.
Rule dollarSellBelow(double level, int source = Alarms::AnySource)
{
    Rule r;
    r.source = source;
    r.row = Usd;
    r.side = Side::Sell;
    r.condition = Condition::Below;
    r.level = level;
    return r;
}

} // namespace

class TestAlarmBook : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counter giving each test a fresh subfolder and history file inside m_dir.
    int m_file = 0;

    // Pre-increment makes the first path h1/history.sqlite.
    QString newPath() { return m_dir.filePath(u"h%1/history.sqlite"_s.arg(++m_file)); }

    // The dollar's sell at garanti and akbank, stamped today.
    RateStoreSnapshot store(const QString &garanti, const QString &akbank = u"51"_s)
    {
        // Removing the file first drops what an earlier call wrote. The snapshot then holds only
        // the two sells written here, each with its date and time stamp.
        RateStore s(m_dir.filePath(u"Kurlar.INI "_s));
        QFile::remove(s.filePath());
        s.Edit([&](RateStoreEdit &edit) {
            for (const auto &[id, sell] : {std::pair{u"garanti"_s, garanti}, std::pair{u"akbank"_s, akbank}}) {
                const Sources::Source &source = Sources::At(Sources::IndexOfId(id));
                edit.WriteString(source.sellSection(), Sources::ItemKey(0, Usd), sell);
                edit.WriteDate(source.stamp(), u"Tarih", Today);
                edit.WriteTime(source.stamp(), u"Saat", QTime(10, 15));
            }
        });
        return s.Snapshot();
    }

private slots:
    void savedEditedRemoved()
    {
        History history(newPath());
        QCOMPARE(history.AlarmRules()->size(), 0);
        // SaveAlarmRule gives the new rule's id. Below, a negative level is refused and no id
        // comes back.
        const std::optional<qint64> first = history.SaveAlarmRule(dollarSellBelow(50));
        Rule gold;
        gold.source = Sources::Gold;
        gold.row = 3;
        gold.side = Side::Buy;
        gold.condition = Condition::ChangesBy;
        gold.level = 2.5;
        gold.enabled = false;
        const std::optional<qint64> second = history.SaveAlarmRule(gold);
        QVERIFY(first && second && *first != *second);
        QVERIFY(!history.SaveAlarmRule(dollarSellBelow(-1)));

        QList<Rule> rules = *history.AlarmRules();
        QCOMPARE(rules.size(), 2);
        QCOMPARE(rules[0].source, Alarms::AnySource);
        QCOMPARE(rules[0].level, 50.0);
        QVERIFY(rules[0].enabled);
        QCOMPARE(rules[1].source, Sources::Gold);
        QCOMPARE(rules[1].condition, Condition::ChangesBy);
        QVERIFY(!rules[1].enabled);

        rules[0].level = 49.5;
        // Saving a rule that already carries an id updates that row and returns the same id.
        QCOMPARE(history.SaveAlarmRule(rules[0]), first);
        QCOMPARE(history.AlarmRules()->at(0).level, 49.5);
        QVERIFY(history.RemoveAlarmRule(*second));
        // Removal reports whether a row went, so removing the same id twice gives false the second
        // time.
        QVERIFY(!history.RemoveAlarmRule(*second));
        QCOMPARE(history.AlarmRules()->size(), 1);
    }

    // The window and the command line on one file: a rule fires once between
    // them, and again only after its condition was false in between.
    void firesOnceAcrossPrograms()
    {
        const QString path = newPath();
        // Two History objects on one path act as two programs. Whatever firing state one sees from
        // the other must come through the file.
        History window(path), commandLine(path);
        QVERIFY(window.SaveAlarmRule(dollarSellBelow(50)));
        const QDateTime now(Today, QTime(10, 20));

        // 50.2 is not below 50, so nothing fires.
        QCOMPARE(window.CheckAlarms(store(u"50.2"_s), Today, now)->size(), 0);
        // The lower of the two sells, 49.85 against 51, is the figure checked and fires in the
        // other object.
        const QList<Alarms::Firing> fired = *commandLine.CheckAlarms(store(u"49.85"_s), Today, now);
        QCOMPARE(fired.size(), 1);
        QCOMPARE(fired[0].figure.value, 49.85);
        // Still below, and already fired through the other object, so it stays quiet.
        QCOMPARE(window.CheckAlarms(store(u"49.80"_s), Today, now)->size(), 0);
        // Rising to 50.5 makes the condition false, which re-arms the rule without firing.
        QCOMPARE(window.CheckAlarms(store(u"50.5"_s), Today, now)->size(), 0);
        QCOMPARE(commandLine.CheckAlarms(store(u"49.70"_s), Today, now.addSecs(60))->size(), 1);

        // Newest first: the 49.70 firing a minute later comes before the 49.85 one. That older
        // entry's text shows the figure with a decimal comma and the figure's own 10:15 stamp, not
        // the checking time.
        const QList<History::FiredAlarm> list = *window.FiredAlarms();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].figure, 49.70);
        QCOMPARE(list[0].at, now.addSecs(60));
        QCOMPARE(list[1].source, Sources::IndexOfId(u"garanti"));
        QCOMPARE(list[1].text, u"ABD Doları satış 49,85 (Garanti, 11.12.2026 10:15): 50 altına indi"_s);
    }

    // A file the first version wrote keeps its figures and gains the alarm tables.
    void firstVersionFileUpgraded()
    {
        const QString path = newPath();
        // SQLite creates the file but not its folder, so the folder is made first.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            // A separately named connection keeps this hand-built file apart from History's own.
            // The block ends, destroying db and q, before removeDatabase runs.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"old"_s);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QString columns, values;
            // One buy and one sell column per row: row r holds '3r.5' and '3r.7', so row 1 holds
            // 31.5 and 31.7.
            for (int r = 0; r < Sources::RowCount; ++r) {
                columns += u", buy%1 TEXT NOT NULL, sell%1 TEXT NOT NULL"_s.arg(r);
                values += u", '3%1.5', '3%1.7'"_s.arg(r);
            }
            QVERIFY(q.exec(u"PRAGMA application_id = 1416787566"_s));
            QVERIFY(q.exec(u"PRAGMA user_version = 1"_s));
            QVERIFY(q.exec(u"CREATE TABLE figure (source TEXT NOT NULL, stamp INTEGER NOT NULL, fetched INTEGER NOT NULL"_s
                           + columns + u", PRIMARY KEY (source, stamp, fetched)) WITHOUT ROWID"_s));
            QVERIFY(q.exec(u"CREATE TABLE latest (source TEXT PRIMARY KEY, stamp INTEGER NOT NULL, "
                           "fetched INTEGER NOT NULL) WITHOUT ROWID"_s));
            QVERIFY(q.exec(u"INSERT INTO figure VALUES ('akbank', 1765000000, 1765000000000"_s + values + u')'));
            QVERIFY(q.exec(u"INSERT INTO latest VALUES ('akbank', 1765000000, 1765000000000)"_s));
        }
        QSqlDatabase::removeDatabase(u"old"_s);

        History history(path);
        // The dollar's series reads back row 1's sell written above, 31.7, through the upgraded
        // file.
        const std::optional<QList<History::Point>> series = history.Series(Sources::IndexOfId(u"akbank"), Usd);
        QVERIFY(series);
        QCOMPARE(series->size(), 1);
        QCOMPARE(series->at(0).sell, u"31.7"_s);
        QVERIFY(history.SaveAlarmRule(dollarSellBelow(50)));
        // A clean upgrade leaves no notice, no numbered copy and no file set aside under the
        // filtered name.
        QCOMPARE(history.takeNotice(), QString()); // nothing put aside
        QVERIFY(!QFileInfo::exists(path + u".1"_s));
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).filter(u"bozuk"_s), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestAlarmBook)
#include "tst_alarmbook.moc"
