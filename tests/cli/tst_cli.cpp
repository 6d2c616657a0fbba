// tarvena-cli: its arguments, its commands against the sample server, its output
// formats and exit statuses, and the store it shares with the window.
#include "common/FilePermissions.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Common.h"
#include "cli/Online.h"

#include "core/store/RateStore.h"
#include "gui/window/FormMain.h"
#include "gui/desktop/WindowEnvironment.h"
#include "gui/window/Widgets.h"
#include "sample-server/SampleServerThread.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// One in-process run of the command line: its exit status and all it wrote to its output and error
// streams, as text. status stays -1 only if no run filled it.
struct Outcome
{
    int status = -1;
    QString out;
    QString err;
    // Parses the captured output as one JSON document. On a parse error it warns with the first
    // 200 characters and returns an empty object, so later lookups fail as missing keys instead of
    // crashing.
    QJsonObject json() const
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(out.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            qWarning() << "not JSON:" << error.errorString() << out.left(200);
        return doc.object();
    }
};

// Replaces the file's bytes as given. A failed open records a test failure and returns from this
// helper only, not from the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A Monday within one fixed minute: the pages are the same at every request.
const QDateTime PageTime(QDate(2026, 12, 7), QTime(11, 30, 0));

// Three sources stored by hand (Windows-1254 names): the bulletin of the Monday,
// AkBank that morning, Garanti on the Friday before.
const QByteArray ThreeSources = "[Merkez Bankas\xFD Al\xFD\xFE]\r\nEURO=50.3812\r\nUSD=42.4561\r\n"
                                "[Merkez Bankas\xFD Sat\xFD\xFE]\r\nEURO=50.4720\r\nUSD=42.5326\r\n"
                                "[Son G\xFCncelleme]\r\nTarih=07.12.2026\r\nSaat=15:30:00\r\n"
                                "[AkBank Al\xFD\xFE]\r\nEURO=49.95\r\nUSD=42.10\r\n"
                                "[AkBank Sat\xFD\xFE]\r\nEURO=51.20\r\nUSD=43.00\r\n"
                                "[AkBank Son G\xFCncelleme]\r\nTarih=07.12.2026\r\nSaat=11:30:00\r\n"
                                "[Garanti Al\xFD\xFE]\r\nUSD=42.30\r\n[Garanti Sat\xFD\xFE]\r\nUSD=43.20\r\n"
                                "[Garanti Son G\xFCncelleme]\r\nTarih=04.12.2026\r\nSaat=17:05:09\r\n";

// A CSV file as a spreadsheet set to Turkish opens it: the byte order mark says
// UTF-8, fields are split at ';' (a quoted field whole), a field of digits with at
// most one decimal comma is a number, dd.MM.yyyy [HH:mm:ss] a date, the rest text.
// A "." between digits is read the Turkish way, as grouping, which is the fault
// this guards against: such a field fails the test.
QList<QVariantList> readAsSpreadsheet(const QString &csv)
{
    // With no byte order mark the result is an empty list, so any later row comparison fails as
    // well as the warning.
    QList<QVariantList> rows;
    if (!csv.startsWith(QChar(0xFEFF))) {
        qWarning() << "no byte order mark";
        return rows;
    }
    // Splits on CRLF only, so a bare LF stays inside a line. Text that ends in CRLF leaves one
    // empty last element, which the loop below leaves out.
    const QStringList lines = csv.mid(1).split(u"\r\n"_s);
    if (lines.last() != QString())
        qWarning() << "last line not ended by CRLF";
    // An optional minus, digits and at most one comma part: "42,4561" and "-5" match, while
    // "4.000", "1e3" and "42.10" do not.
    static const QRegularExpression number(u"^-?\\d+(,\\d+)?$"_s);
    // Any digit, point, digit. It is tried only after number, timestamp and date have failed, so a
    // dd.MM.yyyy stamp is taken as a date, never as a misread number.
    static const QRegularExpression pointed(u"\\d\\.\\d"_s);
    // Every element but the last is read as a line. When the text lacks a final CRLF, its last
    // real line is dropped here as well as warned about.
    for (const QString &line : lines.first(lines.size() - 1)) {
        QVariantList row;
        QString field;
        bool quoted = false;
        // Classifies the gathered field, appends it to the row and empties it, in this order:
        // number, timestamp, date, dotted misread, text. For example, "42,1" becomes the double
        // 42.1 and "43.00" becomes the text "MISREAD 43.00". An empty field stays an empty
        // QString, which is what the expected rows use for blank cells.
        const auto cell = [&] {
            const QDateTime stamp = QDateTime::fromString(field, u"dd.MM.yyyy HH:mm:ss"_s);
            const QDate day = QDate::fromString(field, u"dd.MM.yyyy"_s);
            if (number.match(field).hasMatch())
                row.append(QString(field).replace(u',', u'.').toDouble());
            else if (stamp.isValid())
                row.append(stamp);
            else if (day.isValid())
                row.append(day);
            else if (pointed.match(field).hasMatch())
                row.append(u"MISREAD "_s + field);
            else
                row.append(field);
            field.clear();
        };
        // Fields end at ';' outside quotes. Inside quotes a doubled quote adds one quote character
        // and is consumed whole, while a lone quote toggles quoting and adds nothing.
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"')
                field += line[++i];
            else if (c == u'"')
                quoted = !quoted;
            else if (c == u';' && !quoted)
                cell();
            else
                field += c;
        }
        // The last field has no ';' after it, so it is closed here. An empty line therefore yields
        // one empty text cell, not an empty row.
        cell();
        rows.append(row);
    }
    return rows;
}

// Date and time to the second followed by an explicit +hh:mm or -hh:mm. A "Z" suffix, a missing
// offset or fractional seconds do not match, so a UTC-only or zone-less stamp fails the JSON
// checks.
const QRegularExpression IsoWithOffset(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"_s);

} // namespace

// Runs the command line in this process through Cli::Main, against one sample server thread, with
// store and history inside a temporary folder. init clears that folder's store and history before
// every test function and data row, so no test sees another's files.
class TestCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started once in initTestCase with PageTime, so every page it serves is the same for the
    // whole test case.
    std::unique_ptr<ServerThread> m_server;

    // Every host is aimed at the sample server, today at the server's day, and store and history
    // into the temporary folder. The store path keeps a trailing blank, as the window builds it,
    // while storeFile names the file without it. The tests write and read storeFile and expect the
    // command line to use that same file.
    Cli::CommandLineEnvironment environment() const
    {
        Cli::CommandLineEnvironment e;
        // Assigning only to the Environment base copies the hosts AllAt sets and leaves the
        // command-line fields to be set on the lines after it.
        static_cast<Environment &>(e) = Environment::AllAt(m_server->hostPort());
        e.storePath = m_dir.filePath(QStringLiteral("Kurlar.INI "));
        e.historyPath = historyFile();
        e.today = PageTime.date();
        return e;
    }
    // The two text streams write into the Outcome's strings, so whatever Cli::Main prints is
    // compared as text without any process boundary.
    Outcome cli(const QStringList &args, const Cli::CommandLineEnvironment &e) const
    {
        Outcome o;
        QTextStream out(&o.out);
        QTextStream err(&o.err);
        o.status = Cli::Main(args, e, out, err);
        return o;
    }
    Outcome cli(const QStringList &args) const { return cli(args, environment()); }
    QString storeFile() const { return m_dir.filePath(QStringLiteral("Kurlar.INI")); }
    // Inside the data folder that init removes whole, so each test starts with no history at all
    // and its first rule gets number 1.
    QString historyFile() const { return m_dir.filePath(QStringLiteral("data/history.sqlite")); }

private slots:
    // Sets the program's locale before any run, since tables and stamps are formatted by the
    // locale. The online runner is set to the linked code, so no module is loaded here. A zero
    // port means the server never began listening.
    void initTestCase()
    {
        UseProgramLocale();
        Cli::SetOnlineRunner(&Cli::RunOnline);
        m_server = std::make_unique<ServerThread>(PageTime);
        QVERIFY(m_server->port() != 0);
    }
    // Removing a file or folder that is not there is harmless, so tests that never wrote a store
    // need no cleanup.
    void init()
    {
        QFile::remove(storeFile());
        QDir(m_dir.filePath(QStringLiteral("data"))).removeRecursively();
    }

    // Each row gives the arguments, whether Parse accepts them and, when accepted, the command and
    // the source indices it yields. sources is empty for commands that name none, and the 0
    // command on refused rows is never compared.
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("command");
        QTest::addColumn<QList<int>>("sources");

        // Thirteen sources, indices 0 to 12 in order. update with no name and update all both
        // select every one.
        const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        const int update = int(Cli::Command::Update), show = int(Cli::Command::Show);
        QTest::newRow("update, nothing named") << QStringList{u"update"_s} << true << update << all;
        QTest::newRow("update all") << QStringList{u"update"_s, u"all"_s} << true << update << all;
        // Three names, one of them repeated in another case, give two indices, 3 then 0. Names
        // match without regard to case, keep the order first given and are kept once.
        QTest::newRow("names in any case, given order, once")
            << QStringList{u"update"_s, u"AkBank"_s, u"tcmb"_s, u"akbank"_s} << true << update << QList<int>{3, 0};
        QTest::newRow("show gold") << QStringList{u"show"_s, u"altin"_s, u"--json"_s} << true << show << QList<int>{12};
        QTest::newRow("unknown source") << QStringList{u"update"_s, u"yok"_s} << false << 0 << QList<int>{};
        QTest::newRow("date not ISO") << QStringList{u"update"_s, u"--date"_s, u"05.03.2024"_s} << false << 0 << QList<int>{};
        QTest::newRow("date on show") << QStringList{u"show"_s, u"--date"_s, u"2024-03-05"_s} << false << 0 << QList<int>{};
        QTest::newRow("two formats") << QStringList{u"show"_s, u"--json"_s, u"--csv"_s} << false << 0 << QList<int>{};
        QTest::newRow("no command") << QStringList{} << false << 0 << QList<int>{};
        QTest::newRow("unknown command") << QStringList{u"sil"_s} << false << 0 << QList<int>{};
        QTest::newRow("unknown option") << QStringList{u"show"_s, u"--hepsi"_s} << false << 0 << QList<int>{};
        QTest::newRow("convert, amount missing") << QStringList{u"convert"_s, u"usd"_s} << false << 0 << QList<int>{};
        QTest::newRow("convert, negative") << QStringList{u"convert"_s, u"-5"_s, u"usd"_s} << false << 0 << QList<int>{};
        // Source 12 is refused as the source of a conversion, just as a lone "-5" amount is
        // refused in the row before.
        QTest::newRow("convert at gold") << QStringList{u"convert"_s, u"5"_s, u"usd"_s, u"--source"_s, u"altin"_s}
                                         << false << 0 << QList<int>{};
        QTest::newRow("best of the lira") << QStringList{u"best"_s, u"TL"_s} << false << 0 << QList<int>{};
        QTest::newRow("unknown city") << QStringList{u"fuel"_s, u"Atlantis"_s} << false << 0 << QList<int>{};
        const int history = int(Cli::Command::History), backfill = int(Cli::Command::Backfill);
        QTest::newRow("history of a currency") << QStringList{u"history"_s, u"AkBank"_s, u"eur"_s} << true << history
                                               << QList<int>{};
        QTest::newRow("history of a gold kind") << QStringList{u"history"_s, u"altin"_s, u"gram"_s, u"--csv"_s} << true
                                                << history << QList<int>{};
        QTest::newRow("history, gold kind at a bank")
            << QStringList{u"history"_s, u"akbank"_s, u"gram"_s} << false << 0 << QList<int>{};
        QTest::newRow("history, currency at gold") << QStringList{u"history"_s, u"altin"_s, u"usd"_s} << false << 0
                                                   << QList<int>{};
        QTest::newRow("history of the lira") << QStringList{u"history"_s, u"tcmb"_s, u"TRY"_s} << false << 0
                                             << QList<int>{};
        QTest::newRow("history, item missing") << QStringList{u"history"_s, u"tcmb"_s} << false << 0 << QList<int>{};
        QTest::newRow("history, unknown source") << QStringList{u"history"_s, u"yok"_s, u"usd"_s} << false << 0
                                                 << QList<int>{};
        // A --to earlier than --from is refused by Parse itself, before any history is opened.
        QTest::newRow("history, to before from")
            << QStringList{u"history"_s, u"tcmb"_s, u"usd"_s, u"--from"_s, u"2026-12-02"_s, u"--to"_s, u"2026-12-01"_s}
            << false << 0 << QList<int>{};
        const int alarm = int(Cli::Command::Alarm);
        // Alarm words may be given with or without Turkish letters, as the next row shows. A rule
        // on a gold item for any source, and a level of 0, are both refused.
        QTest::newRow("alarm add, any source") << QStringList{u"alarm"_s, u"add"_s, u"any"_s, u"USD"_s, u"satış"_s,
                                                              u"altına"_s, u"50"_s}
                                               << true << alarm << QList<int>{};
        QTest::newRow("alarm add, gold without Turkish letters")
            << QStringList{u"alarm"_s, u"add"_s, u"altin"_s, u"gram"_s, u"alis"_s, u"degisim"_s, u"2,5"_s} << true
            << alarm << QList<int>{};
        QTest::newRow("alarm add, gold at any source")
            << QStringList{u"alarm"_s, u"add"_s, u"any"_s, u"gram"_s, u"alış"_s, u"üstüne"_s, u"3000"_s} << false << 0
            << QList<int>{};
        QTest::newRow("alarm add, no level") << QStringList{u"alarm"_s, u"add"_s, u"any"_s, u"USD"_s, u"satış"_s,
                                                            u"altına"_s, u"0"_s}
                                             << false << 0 << QList<int>{};
        QTest::newRow("alarm, unknown action") << QStringList{u"alarm"_s, u"çal"_s} << false << 0 << QList<int>{};
        QTest::newRow("--alarms on show") << QStringList{u"show"_s, u"--alarms"_s} << false << 0 << QList<int>{};
        // --alarms is accepted only with update; on show it is a usage error, as an earlier row
        // checks.
        QTest::newRow("update --alarms") << QStringList{u"update"_s, u"akbank"_s, u"--alarms"_s} << true << update
                                         << QList<int>{3};
        QTest::newRow("history, day not ISO") << QStringList{u"history"_s, u"tcmb"_s, u"usd"_s, u"--from"_s, u"1.12.2026"_s}
                                              << false << 0 << QList<int>{};
        // backfill takes no source names and needs both ends of its range, as the two rows after
        // it check.
        QTest::newRow("backfill") << QStringList{u"backfill"_s, u"--from"_s, u"2026-11-02"_s, u"--to"_s, u"2026-11-27"_s}
                                  << true << backfill << QList<int>{};
        QTest::newRow("backfill, no end") << QStringList{u"backfill"_s, u"--from"_s, u"2026-11-02"_s} << false << 0
                                          << QList<int>{};
        QTest::newRow("backfill, a source named")
            << QStringList{u"backfill"_s, u"tcmb"_s, u"--from"_s, u"2026-11-02"_s, u"--to"_s, u"2026-11-27"_s} << false
            << 0 << QList<int>{};
        QTest::newRow("from on update") << QStringList{u"update"_s, u"--from"_s, u"2026-11-02"_s} << false << 0
                                        << QList<int>{};
        QTest::newRow("help") << QStringList{u"--help"_s} << true << int(Cli::Command::Help) << QList<int>{};
        QTest::newRow("version") << QStringList{u"-v"_s} << true << int(Cli::Command::Version) << QList<int>{};
    }
    // A refused parse must also make the whole entry point exit with 2, the usage status, so Parse
    // and Main agree on every refused row.
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(int, command);
        QFETCH(QList<int>, sources);
        const Cli::Parsed parsed = Cli::Parse(args);
        QCOMPARE(parsed.ok(), ok);
        if (!ok) {
            QCOMPARE(cli(args).status, 2);
            return;
        }
        QCOMPARE(int(parsed.request.command), command);
        QCOMPARE(parsed.request.sources, sources);
    }

    // Each row gives the amount, currency index, source index and city index the parse must yield,
    // with -1 where the command takes none. As the rows show, fuel's amount stays 1 and the source
    // stays 1 when no --source is given.
    void values_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("currency");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("city");
        // "2,5" is read with a decimal comma as 2.5 and "1500.25" with a point as 1500.25, so
        // amounts take either separator.
        QTest::newRow("Turkish decimal comma") << QStringList{u"convert"_s, u"2,5"_s, u"eur"_s} << 2.5 << 1 << 1 << -1;
        QTest::newRow("point, another source")
            << QStringList{u"convert"_s, u"1500.25"_s, u"JPY"_s, u"--source"_s, u"akbank"_s} << 1500.25 << 5 << 3 << -1;
        QTest::newRow("lira as TL") << QStringList{u"convert"_s, u"100"_s, u"TL"_s} << 100.0 << 0 << 1 << -1;
        QTest::newRow("best with an amount") << QStringList{u"best"_s, u"usd"_s, u"--amount"_s, u"1000"_s} << 1000.0
                                             << 2 << 1 << -1;
        // A hyphen, or two separate words in capitals with a dotted capital I, name the same city:
        // both give entry 40.
        QTest::newRow("city with a hyphen") << QStringList{u"fuel"_s, u"istanbul-avrupa"_s} << 1.0 << -1 << 1 << 40;
        QTest::newRow("city in capitals, two words")
            << QStringList{u"fuel"_s, u"İSTANBUL"_s, u"AVRUPA"_s} << 1.0 << -1 << 1 << 40;
        // The list's entry is "Diyarbakır " with a trailing blank.
        QTest::newRow("dotless and dotted i") << QStringList{u"fuel"_s, u"DİYARBAKIR"_s} << 1.0 << -1 << 1 << 25;
    }
    // When a row is refused, QVERIFY2 shows Parse's own error message.
    void values()
    {
        QFETCH(QStringList, args);
        QFETCH(double, amount);
        QFETCH(int, currency);
        QFETCH(int, source);
        QFETCH(int, city);
        const Cli::Parsed parsed = Cli::Parse(args);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QCOMPARE(parsed.request.amount, amount);
        QCOMPARE(parsed.request.currency, currency);
        QCOMPARE(parsed.request.source, source);
        QCOMPARE(parsed.request.city, city);
    }

    // Items name a row of the source's sheet by store name or code in any case: "EURO" is row 0.
    // An unset --from or --to stays a null date.
    void historyArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("row");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("euro by its store name") << QStringList{u"history"_s, u"garanti"_s, u"EURO"_s} << 5 << 0 << QDate()
                                                << QDate();
        QTest::newRow("Swedish crown, a range")
            << QStringList{u"history"_s, u"tcmb"_s, u"sek"_s, u"--from"_s, u"2026-11-02"_s, u"--to"_s, u"2026-11-27"_s}
            << 0 << 10 << QDate(2026, 11, 2) << QDate(2026, 11, 27);
        QTest::newRow("bracelet, from only") << QStringList{u"history"_s, u"ALTIN"_s, u"Bilezik"_s, u"--from"_s, u"2026-01-01"_s}
                                             << 12 << 10 << QDate(2026, 1, 1) << QDate();
    }
    // QTEST compares each parsed field with the row's column of the same name.
    void historyArguments()
    {
        QFETCH(QStringList, args);
        const Cli::Parsed parsed = Cli::Parse(args);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QTEST(parsed.request.source, "source");
        QTEST(parsed.request.row, "row");
        QTEST(parsed.request.from, "from");
        QTEST(parsed.request.to, "to");
    }

    // A weekend day falls back to the Friday before it, and weekdays stay as they are. The fourth
    // call is the Monday after, returned unchanged.
    void defaultBulletinDate()
    {
        QCOMPARE(Cli::DefaultBulletinDate(QDate(2026, 12, 11)), QDate(2026, 12, 11)); // Friday
        QCOMPARE(Cli::DefaultBulletinDate(QDate(2026, 12, 12)), QDate(2026, 12, 11)); // Saturday
        QCOMPARE(Cli::DefaultBulletinDate(QDate(2026, 12, 13)), QDate(2026, 12, 11)); // Sunday
        QCOMPARE(Cli::DefaultBulletinDate(QDate(2026, 12, 14)), QDate(2026, 12, 14));
    }

    // Every source updated and stored, then shown again from the store alone.
    void updateThenShow()
    {
        // With no source named, update runs all thirteen. An empty error stream means no source
        // failed and nothing was warned about.
        const Outcome first = cli({u"update"_s, u"--json"_s});
        QCOMPARE(first.status, 0);
        QVERIFY2(first.err.isEmpty(), qPrintable(first.err));
        const QJsonArray sources = first.json().value(u"sources").toArray();
        QCOMPARE(sources.size(), 13);
        QHash<QString, double> usdBuy;
        for (const QJsonValue &v : sources) {
            const QJsonObject s = v.toObject();
            QVERIFY(s.value(u"ok").toBool());
            QCOMPARE(s.value(u"outcome").toString(), u"stored"_s);
            const QJsonArray items = s.value(u"items").toArray();
            // Every source, the gold one included, reports eleven items, each with numeric buy and
            // sell and, with nothing stored before, an empty trend.
            QCOMPARE(items.size(), 11);
            for (const QJsonValue &i : items) {
                QVERIFY(i.toObject().value(u"buy").isDouble());
                QVERIFY(i.toObject().value(u"sell").isDouble());
                // Nothing stored before: no trend to tell.
                QCOMPARE(i.toObject().value(u"trend").toString(), QString());
            }
            // Item 1 is the dollar in the non-gold sources, judging by the CSV rows further down.
            // Its buy rate is kept per source so that show can be checked against what update
            // reported.
            if (s.value(u"source").toString() != u"altin")
                usdBuy.insert(s.value(u"source").toString(), items.at(1).toObject().value(u"buy").toDouble());
            QVERIFY(QDateTime::fromString(s.value(u"stamp").toString(), Qt::ISODate).isValid());
        }
        // The bulletin of the day asked for, stamped with that day.
        QCOMPARE(QDateTime::fromString(sources.at(0).toObject().value(u"stamp").toString(), Qt::ISODate).date(),
                 PageTime.date());

        // A second update of one source within the server's fixed minute fetches the same figures,
        // so every item's trend is "unchanged".
        const Outcome again = cli({u"update"_s, u"akbank"_s, u"--json"_s});
        QCOMPARE(again.status, 0);
        const QJsonArray items = again.json().value(u"sources").toArray().at(0).toObject().value(u"items").toArray();
        for (const QJsonValue &i : items)
            QCOMPARE(i.toObject().value(u"trend").toString(), u"unchanged"_s);

        // show reads the store alone, so each source's dollar buy rate must equal the value update
        // just reported for it.
        const Outcome shown = cli({u"show"_s, u"all"_s, u"--json"_s});
        QCOMPARE(shown.status, 0);
        const QJsonArray stored = shown.json().value(u"sources").toArray();
        QCOMPARE(stored.size(), 13);
        for (const QJsonValue &v : stored) {
            const QJsonObject s = v.toObject();
            QVERIFY(QDateTime::fromString(s.value(u"stamp").toString(), Qt::ISODate).isValid());
            if (s.value(u"source").toString() != u"altin")
                QCOMPARE(s.value(u"items").toArray().at(1).toObject().value(u"buy").toDouble(),
                         usdBuy.value(s.value(u"source").toString()));
        }

        // The table: Turkish decimal comma and trend words; CSV: one line per item.
        const Outcome table = cli({u"update"_s, u"garanti"_s});
        QVERIFY(table.out.contains(u"değişmedi"_s));
        QVERIFY(table.out.contains(u"ABD Doları"_s));
        // Any digit, point, digit anywhere in the table fails this check, so figures must use the
        // decimal comma throughout.
        QVERIFY(!table.out.contains(QRegularExpression(u"\\d\\.\\d"_s)));
        // Two sources of eleven items each plus the header give 23 lines once CRLF splitting drops
        // the empty last part.
        const QStringList csv = cli({u"show"_s, u"garanti"_s, u"tcmb"_s, u"--csv"_s}).out.split(u"\r\n"_s, Qt::SkipEmptyParts);
        QCOMPARE(csv.size(), 1 + 22);
        QCOMPARE(csv.first(), u"\uFEFFKaynak;Cins;Alış (TL);Satış (TL);Güncelleme"_s);
        QVERIFY(csv.at(1).startsWith(u"Garanti;Euro;"_s));
        // Index 12, past the header and the first source's eleven rows, is the second source's
        // first item, so output follows the order the sources were named in.
        QCOMPARE(csv.at(12).section(u';', 0, 1), u"TCMB;Euro"_s);
    }

    // A failing source is named on stderr; the others are stored; the status says so.
    void oneSourceFails()
    {
        // The requested day has no bulletin, so the first source fails and the status is 1. The
        // second source is still fetched and stored.
        const Outcome o = cli({u"update"_s, u"tcmb"_s, u"akbank"_s, u"--date"_s, u"2026-12-06"_s, u"--json"_s});
        QCOMPARE(o.status, 1);
        QVERIFY2(o.err.contains(u"TCMB: güncellenemedi, Bu Tarihe Ait Döviz Kuru Bulunamadı ! (06.12.2026)"_s),
                 qPrintable(o.err));
        const QJsonArray sources = o.json().value(u"sources").toArray();
        QCOMPARE(sources.at(0).toObject().value(u"ok").toBool(), false);
        // A failed source has a null stamp in JSON, and its last-update key in the store is never
        // written.
        QVERIFY(sources.at(0).toObject().value(u"stamp").isNull());
        QVERIFY(RateStore(storeFile()).ReadString(u"Son Güncelleme", u"Tarih").isEmpty());
        QCOMPARE(sources.at(0).toObject().value(u"outcome").toString(), u"no-bulletin"_s);
        QCOMPARE(sources.at(1).toObject().value(u"ok").toBool(), true);
        QCOMPARE(RateStore(storeFile()).ReadString(u"AkBank Alış", u"USD").isEmpty(), false);
    }

    // A plain file where the store's folder should be makes the store unwritable. update then
    // exits with 3 and names the source it could not store.
    void storeUnusable()
    {
        writeFile(m_dir.filePath(u"plain"_s), "x");
        Cli::CommandLineEnvironment e = environment();
        e.storePath = m_dir.filePath(u"plain/Kurlar.INI"_s);
        const Outcome o = cli({u"update"_s, u"akbank"_s}, e);
        QCOMPARE(o.status, 3);
        QVERIFY(o.err.contains(u"AkBank"_s));
    }

    // The calculator's arithmetic at a source's stored buy rates.
    void convert()
    {
        // The stored buy rates are dollar 40, euro 50 and yen 0.25. 100 dollars are 100 × 40 =
        // 4000 lira, 4000 / 50 = 80 euros and 4000 / 0.25 = 16000 yen.
        writeFile(storeFile(), "[Serbest Piyasa Al\xFD\xFE]\r\nEURO=50\r\nUSD=40\r\nJPY=0.25\r\n"
                               "[SerbestPiyasa Son G\xFCncelleme]\r\nTarih=07.12.2026\r\nSaat=11:30:00\r\n");
        const Outcome o = cli({u"convert"_s, u"100"_s, u"USD"_s, u"--json"_s});
        QCOMPARE(o.status, 0);
        QVERIFY2(o.err.isEmpty(), qPrintable(o.err));
        QHash<QString, double> results;
        for (const QJsonValue &v : o.json().value(u"results").toArray())
            results.insert(v.toObject().value(u"currency").toString(), v.toObject().value(u"amount").toDouble());
        // Twelve results, lira included, though only three rates are stored, so currencies without
        // a rate still get an entry.
        QCOMPARE(results.size(), 12);
        QCOMPARE(results.value(u"TRY"_s), 4000.0);
        QCOMPARE(results.value(u"USD"_s), 100.0);
        QCOMPARE(results.value(u"EUR"_s), 80.0);
        QCOMPARE(results.value(u"JPY"_s), 16000.0);

        const Outcome table = cli({u"convert"_s, u"100"_s, u"usd"_s});
        // The table groups thousands with a point, as the locale does: 4000 shows as "4.000", and
        // a number is right-aligned after the name.
        QVERIFY2(table.out.contains(QRegularExpression(u"TRY  Türk Lirası +4\\.000\\n"_s)), qPrintable(table.out));
        QVERIFY(table.out.contains(QRegularExpression(u"JPY  Japon Yeni +16\\.000\\n"_s)));

        // No sum from built-in rates: a source never updated, or without the asked currency.
        const Outcome never = cli({u"convert"_s, u"1"_s, u"usd"_s, u"--source"_s, u"akbank"_s});
        QCOMPARE(never.status, int(Cli::SourceFailed));
        QCOMPARE(never.out, QString());
        QCOMPARE(never.err, u"AkBank için saklanmış kur yok: önce \"tarvena-cli update akbank\" çalıştırın.\n"_s);
        const Outcome noGbp = cli({u"convert"_s, u"1"_s, u"gbp"_s});
        QCOMPARE(noGbp.status, int(Cli::SourceFailed));
        QCOMPARE(noGbp.out, QString());
        QVERIFY2(noGbp.err.startsWith(u"Serbest Piyasa için saklanmış GBP kuru yok"_s), qPrintable(noGbp.err));
    }

    // The cheapest place to buy and the dearest to sell; the bulletin is only a reference.
    void best()
    {
        // Cheapest to buy means the lowest sell rate, 43.00, tied between two sources. Dearest to
        // sell means the highest buy rate, 42.30, also tied. The reference source's 30 would win
        // both but is only marked as a reference. A text rate and a zero rate count as none, as
        // the null checks below show.
        writeFile(storeFile(), "[Merkez Bankas\xFD Al\xFD\xFE]\r\nUSD=30\r\n[Merkez Bankas\xFD Sat\xFD\xFE]\r\nUSD=30.5\r\n"
                               "[AkBank Al\xFD\xFE]\r\nUSD=42.10\r\n[AkBank Sat\xFD\xFE]\r\nUSD=43.00\r\n"
                               "[Garanti Al\xFD\xFE]\r\nUSD=42.30\r\n[Garanti Sat\xFD\xFE]\r\nUSD=43.20\r\n"
                               "[Ziraat Al\xFD\xFE]\r\nUSD=42.30\r\n[Ziraat Sat\xFD\xFE]\r\nUSD=43.00\r\n"
                               "[Teb Al\xFD\xFE]\r\nUSD=abc\r\n[Teb Sat\xFD\xFE]\r\nUSD=0\r\n");
        const Outcome o = cli({u"best"_s, u"usd"_s, u"--amount"_s, u"1000"_s, u"--json"_s});
        QCOMPARE(o.status, 0);
        const QJsonObject doc = o.json();
        QCOMPARE(doc.value(u"bestBuy").toArray(), (QJsonArray{u"akbank"_s, u"ziraat"_s}));
        QCOMPARE(doc.value(u"bestSell").toArray(), (QJsonArray{u"garanti"_s, u"ziraat"_s}));
        QHash<QString, QJsonObject> by;
        for (const QJsonValue &v : doc.value(u"sources").toArray())
            by.insert(v.toObject().value(u"source").toString(), v.toObject());
        // Twelve of the thirteen sources are listed, including those with nothing stored.
        QCOMPARE(by.size(), 12);
        // cost is the sell rate times the amount: 43.20 × 1000 = 43200. overBest is that minus the
        // best cost, 43000, giving 200.
        QCOMPARE(by[u"garanti"_s].value(u"cost").toDouble(), 43200.0);
        QCOMPARE(by[u"garanti"_s].value(u"overBest").toDouble(), 200.0);
        QVERIFY(by[u"tcmb"_s].value(u"reference").toBool());
        QVERIFY(by[u"teb"_s].value(u"buy").isNull());
        QVERIFY(by[u"teb"_s].value(u"sell").isNull());
        // A source absent from the store is still listed, with a null stamp.
        QVERIFY(by[u"halkbank"_s].value(u"stamp").isNull());

        // Nothing stored at all: said, and nothing marked.
        QFile::remove(storeFile());
        // With the store gone, best exits SourceFailed, prints nothing, and its message names the
        // currency asked for.
        const Outcome empty = cli({u"best"_s, u"eur"_s, u"--json"_s});
        QCOMPARE(empty.status, int(Cli::SourceFailed));
        QCOMPARE(empty.out, QString());
        QCOMPARE(empty.err, u"Saklanmış EUR kuru yok: önce \"tarvena-cli update\" çalıştırın.\n"_s);
    }

    // Each command's CSV read back as a Turkish spreadsheet reads it: every figure a
    // number with all its stored digits, every stamp a date, no unit in a cell.
    void csvForSpreadsheets_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<QVariantList>>("rows"); // the header first, then rows that must be there
        // The stored stamps of the second and third sources and the first source's bulletin day. A
        // bulletin row's stamp cell is a plain date in show but a full timestamp in best.
        const QDateTime akbank(QDate(2026, 12, 7), QTime(11, 30));
        const QDateTime garanti(QDate(2026, 12, 4), QTime(17, 5, 9));
        const QDate bulletin(2026, 12, 7);
        // Two sources of eleven items each after the header. The bulletin's yen, absent from the
        // store, gives empty cells, not zeros.
        QTest::newRow("show") << QStringList{u"show"_s, u"tcmb"_s, u"akbank"_s, u"--csv"_s} << 1 + 22
                              << QList<QVariantList>{
                                     {u"Kaynak"_s, u"Cins"_s, u"Alış (TL)"_s, u"Satış (TL)"_s, u"Güncelleme"_s},
                                     {u"TCMB"_s, u"Euro"_s, 50.3812, 50.472, bulletin},
                                     {u"TCMB"_s, u"ABD Doları"_s, 42.4561, 42.5326, bulletin},
                                     {u"TCMB"_s, u"Japon Yeni"_s, QString(), QString(), bulletin},
                                     {u"AkBank"_s, u"ABD Doları"_s, 42.1, 43.0, akbank}};
        // At the second source's stored buy rates, 100 dollars are 100 × 42.10 = 4210 lira, and
        // 4210 / 49.95 = 84.2843 euros to four places. A rate missing from the store leaves its
        // cell empty.
        QTest::newRow("convert") << QStringList{u"convert"_s, u"100"_s, u"usd"_s, u"--source"_s, u"akbank"_s, u"--csv"_s}
                                 << 1 + 12
                                 << QList<QVariantList>{{u"Para"_s, u"Tutar"_s},
                                                        {u"TRY"_s, 4210.0},
                                                        {u"EUR"_s, 84.2843},
                                                        {u"USD"_s, 100.0},
                                                        {u"JPY"_s, QString()}};
        // The reference row has an empty difference cell. Its cost is 42.5326 × 1000 = 42532.6.
        // The third source, stored days before the others, has a longer marking, and a source with
        // nothing stored has every cell after its name empty.
        QTest::newRow("best") << QStringList{u"best"_s, u"usd"_s, u"--amount"_s, u"1000"_s, u"--csv"_s} << 1 + 12
                              << QList<QVariantList>{
                                     {u"Kaynak"_s, u"Alış (TL)"_s, u"Satış (TL)"_s, u"Maliyet (TL)"_s, u"Fark (TL)"_s,
                                      u"Güncelleme"_s, u"En iyi"_s},
                                     {u"TCMB"_s, 42.4561, 42.5326, 42532.6, QString(),
                                      QDateTime(bulletin, QTime(15, 30)), u"gösterge"_s},
                                     {u"AkBank"_s, 42.1, 43.0, 43000.0, 0.0, akbank, u"en ucuz alış"_s},
                                     {u"Garanti"_s, 42.3, 43.2, 43200.0, 200.0, garanti, u"en iyi satış, eski"_s},
                                     {u"HalkBank"_s, QString(), QString(), QString(), QString(), QString(), QString()}};
    }
    // The header must match exactly, and each listed row must appear somewhere in the output.
    // Every data row must have as many cells as the header, with no misread figure.
    void csvForSpreadsheets()
    {
        QFETCH(QStringList, args);
        QFETCH(int, lines);
        QFETCH(QList<QVariantList>, rows);
        writeFile(storeFile(), ThreeSources);
        const Outcome o = cli(args);
        QCOMPARE(o.status, 0);
        QVERIFY2(o.err.isEmpty(), qPrintable(o.err));
        const QList<QVariantList> sheet = readAsSpreadsheet(o.out);
        QCOMPARE(sheet.size(), lines);
        QCOMPARE(sheet.first(), rows.first());
        for (const QVariantList &row : rows.mid(1))
            QVERIFY2(sheet.contains(row), qPrintable(QDebug::toString(row)));
        // "TL" is looked for in every cell after the header, so the unit may appear only in header
        // names such as "Alış (TL)".
        for (const QVariantList &row : sheet.mid(1)) {
            QCOMPARE(row.size(), rows.first().size());
            for (const QVariant &cell : row)
                QVERIFY2(!cell.toString().startsWith(u"MISREAD"_s) && !cell.toString().contains(u"TL"_s),
                         qPrintable(cell.toString()));
        }
    }

    // The commands whose figures come from the server: every price and figure a number.
    void csvFromTheServer()
    {
        // Fuel prices come straight from the sample server. Every price cell must read as a double
        // greater than 10, so a point-separated price would fail as a misread.
        const QList<QVariantList> fuel = readAsSpreadsheet(cli({u"fuel"_s, u"ankara"_s, u"--csv"_s}).out);
        QVERIFY(fuel.size() > 1);
        QCOMPARE(fuel.first(), (QVariantList{u"Cinsi"_s, u"Fiyat (TL/Litre)"_s}));
        for (const QVariantList &row : fuel.mid(1))
            QVERIFY2(row.at(1).typeId() == QMetaType::Double && row.at(1).toDouble() > 10, qPrintable(row.at(1).toString()));

        // The first update stores the figures. The second, within the same fixed minute, reports
        // them with the unchanged trend in its fifth column.
        QCOMPARE(cli({u"update"_s, u"tcmb"_s, u"garanti"_s}).status, 0);
        const QList<QVariantList> update = readAsSpreadsheet(cli({u"update"_s, u"garanti"_s, u"--csv"_s}).out);
        QCOMPARE(update.size(), 1 + 11);
        QCOMPARE(update.at(1).mid(0, 2), (QVariantList{u"Garanti"_s, u"Euro"_s}));
        QCOMPARE(update.at(1).at(2).typeId(), QMetaType::Double);
        QCOMPARE(update.at(1).at(4), QVariant(u"değişmedi"_s));

        // One update has run, so the dollar history holds a single point: the header plus one row.
        // The row holds the server's day as its stamp, buy as a number and the fetch time as a
        // full timestamp.
        const QList<QVariantList> series = readAsSpreadsheet(cli({u"history"_s, u"tcmb"_s, u"usd"_s, u"--csv"_s}).out);
        QCOMPARE(series.size(), 2);
        QCOMPARE(series.at(1).at(0).toDateTime().date(), PageTime.date());
        QCOMPARE(series.at(1).at(1).typeId(), QMetaType::Double);
        QCOMPARE(series.at(1).at(3).typeId(), QMetaType::QDateTime);

        // Four weekdays in the range, all stored for the first time. The counts come back as
        // numbers in a single row after the header.
        const QList<QVariantList> backfill = readAsSpreadsheet(
            cli({u"backfill"_s, u"--from"_s, u"2026-12-01"_s, u"--to"_s, u"2026-12-04"_s, u"--csv"_s}).out);
        QCOMPARE(backfill, (QList<QVariantList>{{u"Hafta içi"_s, u"Eklenen"_s, u"Zaten vardı"_s, u"Bülten yok"_s,
                                                 u"Okunamayan"_s},
                                                {4.0, 4.0, 0.0, 0.0, 0.0}}));
    }

    // JSON for programs: times in ISO 8601 with their offset from UTC, figures as
    // numbers with every stored digit, the documented keys.
    // Rules shared with the window in the history file; update --alarms fires a
    // rule once, on the desktop when someone takes it, written otherwise.
    void alarms()
    {
        // With no rules, list prints a hint with an example command instead of a table.
        QCOMPARE(cli({u"alarm"_s, u"list"_s}).out, u"Alarm yok. Kurmak için: tarvena-cli alarm add any USD satış altına 50\n"_s);
        // In a fresh history the first rule gets number 1. This one fires when any source's dollar
        // sell rate falls below 1000.
        const Outcome added = cli({u"alarm"_s, u"add"_s, u"any"_s, u"USD"_s, u"satış"_s, u"altına"_s, u"1000"_s});
        QCOMPARE(added.status, 0);
        QCOMPARE(added.out, u"Alarm 1 kuruldu: ABD Doları satış, herhangi bir kaynak: 1000 altına iner\n"_s);
        // A gold rule whose source is not among those updated next, so it cannot fire in the runs
        // below.
        QCOMPARE(cli({u"alarm"_s, u"add"_s, u"altin"_s, u"gram"_s, u"alis"_s, u"degisim"_s, u"2,5"_s}).status, 0);

        QStringList notified;
        Cli::CommandLineEnvironment desktop = environment();
        // The desktop hook records each summary and body and returns true, so every firing it
        // receives counts as notified.
        desktop.notify = [&notified](const QString &summary, const QString &body) {
            notified << summary + u": "_s + body;
            return true;
        };
        // Two sources are updated and both are below the level, yet only one notice comes. The
        // JSON lists that one firing as rule 1, notified, with an offset stamp.
        const Outcome first = cli({u"update"_s, u"akbank"_s, u"garanti"_s, u"--alarms"_s, u"--json"_s}, desktop);
        QCOMPARE(first.status, 0);
        QCOMPARE(notified.size(), 1);
        QVERIFY2(notified[0].startsWith(u"Tarvena alarmı: ABD Doları satış "_s), qPrintable(notified[0]));
        QVERIFY2(notified[0].endsWith(u": 1000 altına indi"_s), qPrintable(notified[0]));
        const QJsonArray fired = QJsonDocument::fromJson(first.out.toUtf8()).object().value(u"alarms"_s).toArray();
        QCOMPARE(fired.size(), 1);
        QCOMPARE(fired[0].toObject().value(u"rule"_s).toInt(), 1);
        QCOMPARE(fired[0].toObject().value(u"notified"_s).toBool(), true);
        QVERIFY(IsoWithOffset.match(fired[0].toObject().value(u"stamp"_s).toString()).hasMatch());

        // Fired already: not again. Nobody on the desktop: written under the table.
        QCOMPARE(cli({u"update"_s, u"akbank"_s, u"--alarms"_s}, desktop).status, 0);
        // Still one notice: rule 1 fired in the previous run and is not fired again.
        QCOMPARE(notified.size(), 1);
        QVERIFY(cli({u"alarm"_s, u"list"_s}).out.contains(u"çaldı"_s));
        // remove answers with the rule's number. Removing it a second time, at the end, exits 1.
        QCOMPARE(cli({u"alarm"_s, u"remove"_s, u"1"_s}).out, u"Alarm 1 silindi.\n"_s);
        // A rule on one source's dollar buy rate above 0,5, given with a decimal comma, so the
        // next update of that source fires it.
        QVERIFY(cli({u"alarm"_s, u"add"_s, u"akbank"_s, u"USD"_s, u"alış"_s, u"üstüne"_s, u"0,5"_s}).status == 0);
        Cli::CommandLineEnvironment nobody = environment();
        // A hook returning false means no one took the notice, so the firing is written to the
        // output after the table, naming item, side and source.
        nobody.notify = [](const QString &, const QString &) { return false; };
        const Outcome printed = cli({u"update"_s, u"akbank"_s, u"--alarms"_s}, nobody);
        QVERIFY2(printed.out.contains(u"\nAlarm: ABD Doları alış "_s) && printed.out.contains(u"(AkBank, "_s),
                 qPrintable(printed.out));

        const Outcome missing = cli({u"alarm"_s, u"remove"_s, u"1"_s});
        QCOMPARE(missing.status, 1);
        QCOMPARE(missing.err, u"1 numaralı alarm yok.\n"_s);
    }

    void jsonShape()
    {
        writeFile(storeFile(), ThreeSources);
        const QJsonObject shown = cli({u"show"_s, u"tcmb"_s, u"akbank"_s, u"--json"_s}).json();
        // QJsonObject keeps its keys sorted, so each expected key list is in alphabetical order,
        // not output order.
        QCOMPARE(shown.keys(), QStringList{u"sources"_s});
        const QJsonObject tcmb = shown.value(u"sources").toArray().at(0).toObject();
        QCOMPARE(tcmb.keys(), (QStringList{u"bulletinDate"_s, u"items"_s, u"name"_s, u"source"_s, u"stamp"_s}));
        // bulletinDate is the bulletin's own day in ISO form. A source with no bulletin has no
        // such key at all.
        QCOMPARE(tcmb.value(u"bulletinDate").toString(), u"2026-12-07"_s);
        const QJsonObject euro = tcmb.value(u"items").toArray().at(0).toObject();
        QCOMPARE(euro.keys(), (QStringList{u"buy"_s, u"item"_s, u"name"_s, u"sell"_s}));
        // Figures keep every stored digit: the stored "50.4720" comes out as 50.472, the same
        // double.
        QCOMPARE(euro.value(u"buy"), QJsonValue(50.3812));
        QCOMPARE(euro.value(u"sell"), QJsonValue(50.472));
        const QJsonObject akbank = shown.value(u"sources").toArray().at(1).toObject();
        QVERIFY(!akbank.contains(u"bulletinDate"_s));

        const QJsonObject best = cli({u"best"_s, u"usd"_s, u"--json"_s}).json();
        // Each stamp text, read back, must be both the same instant and the same UTC offset as the
        // stored local time. Entry 5 of best's list is the source stored at the older time.
        const QList<QPair<QString, QDateTime>> stamps{
            {tcmb.value(u"stamp").toString(), QDateTime(QDate(2026, 12, 7), QTime(15, 30))},
            {akbank.value(u"stamp").toString(), QDateTime(QDate(2026, 12, 7), QTime(11, 30))},
            {best.value(u"sources").toArray().at(5).toObject().value(u"stamp").toString(),
             QDateTime(QDate(2026, 12, 4), QTime(17, 5, 9))}};
        for (const auto &[text, local] : stamps) {
            QVERIFY2(IsoWithOffset.match(text).hasMatch(), qPrintable(text));
            QCOMPARE(QDateTime::fromString(text, Qt::ISODate).toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
            QCOMPARE(QDateTime::fromString(text, Qt::ISODate).offsetFromUtc(), local.offsetFromUtc());
        }

        // After a real update, one history point carries both its stamp and its fetch time, each
        // with an offset.
        QCOMPARE(cli({u"update"_s, u"akbank"_s}).status, 0);
        const QJsonObject point =
            cli({u"history"_s, u"akbank"_s, u"usd"_s, u"--json"_s}).json().value(u"points").toArray().at(0).toObject();
        QVERIFY(IsoWithOffset.match(point.value(u"stamp").toString()).hasMatch());
        QVERIFY(IsoWithOffset.match(point.value(u"fetched").toString()).hasMatch());
    }

    // Exit statuses and what is said, for the cases a user meets first.
    void exitStatus_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("stored");   // ThreeSources in the store, else none
        QTest::addColumn<int>("daysLater"); // today after the server's
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");   // how the output starts
        QTest::addColumn<QString>("err");
        // Usage errors end with this hint. Across the rows, 0 is success or help, 1 is nothing
        // stored or a failed source, and 2 is a usage error or a refused date.
        const QString helpHint = u" Yardım için: tarvena-cli --help\n"_s;
        // "1e3" parses as an amount, so the failure here comes from the empty store, with nothing
        // on the output stream.
        QTest::newRow("convert, empty store") << QStringList{u"convert"_s, u"1e3"_s, u"USD"_s} << false << 0 << 1 << QString()
                                              << u"Serbest Piyasa için saklanmış kur yok: önce \"tarvena-cli update serbest\" çalıştırın.\n"_s;
        QTest::newRow("best, empty store") << QStringList{u"best"_s, u"usd"_s} << false << 0 << 1 << QString()
                                           << u"Saklanmış USD kuru yok: önce \"tarvena-cli update\" çalıştırın.\n"_s;
        QTest::newRow("show, empty store") << QStringList{u"show"_s} << false << 0 << 1 << QString()
                                           << u"Saklanmış kur yok: önce \"tarvena-cli update\" çalıştırın.\n"_s;
        // One of the named sources is stored and the other never was. The stored one is still
        // printed, its table starting with the header, and the status is 1.
        QTest::newRow("show, one never updated") << QStringList{u"show"_s, u"akbank"_s, u"halkbank"_s} << true << 0 << 1
                                                 << u"Kaynak"_s
                                                 << u"HalkBank: hiç güncellenmedi; önce \"tarvena-cli update halkbank\" çalıştırın.\n"_s;
        // A future date is refused before any fetch, with a message that names today.
        QTest::newRow("future date") << QStringList{u"update"_s, u"--date"_s, u"2031-01-06"_s} << true << 0 << 2 << QString()
                                     << u"06.01.2031 henüz gelmedi: gelecekteki bir günün bülteni yok (bugün 07.12.2026).\n"_s;
        QTest::newRow("tomorrow") << QStringList{u"update"_s, u"tcmb"_s, u"--date"_s, u"2026-12-08"_s} << true << 0 << 2
                                  << QString()
                                  << u"08.12.2026 henüz gelmedi: gelecekteki bir günün bülteni yok (bugün 07.12.2026).\n"_s;
        // A day before the bulletins began is refused as a usage error, naming the first day there
        // is one.
        QTest::newRow("before the first bulletin")
            << QStringList{u"update"_s, u"tcmb"_s, u"--date"_s, u"1996-04-15"_s} << true << 0 << 2 << QString()
            << u"15.04.1996 için bülten yok: Merkez Bankası bültenleri 16.04.1996 tarihinde başlar.\n"_s;
        // backfill is refused when its end lies after today, even with no store present.
        QTest::newRow("backfill into the future")
            << QStringList{u"backfill"_s, u"--from"_s, u"2026-12-01"_s, u"--to"_s, u"2027-01-01"_s} << false << 0 << 2
            << QString() << u"01.01.2027 henüz gelmedi: gelecekteki bir günün bülteni yok (bugün 07.12.2026).\n"_s;
        // The server is not there: a Saturday is answered without it.
        QTest::newRow("Saturday") << QStringList{u"update"_s, u"tcmb"_s, u"--date"_s, u"2026-12-05"_s} << true << 0 << 1
                                  << QString()
                                  << u"TCMB: güncellenemedi, Bu Tarihe Ait Döviz Kuru Bulunamadı ! (05.12.2026)\n"_s;
        // A weekday the server has no bulletin of, as on a holiday: its 404.
        QTest::newRow("holiday") << QStringList{u"update"_s, u"tcmb"_s, u"--date"_s, u"2026-12-08"_s} << true << 1 << 1
                                 << QString()
                                 << u"TCMB: güncellenemedi, Bu Tarihe Ait Döviz Kuru Bulunamadı ! (08.12.2026)\n"_s;
        QTest::newRow("unknown option") << QStringList{u"show"_s, u"--frobnicate"_s} << true << 0 << 2 << QString()
                                        << u"Bilinmeyen seçenek: --frobnicate."_s + helpHint;
        // --date as the last argument lacks its value: status 2, with no help hint after the
        // message.
        QTest::newRow("option without its value") << QStringList{u"update"_s, u"--date"_s} << true << 0 << 2 << QString()
                                                  << u"--date seçeneği bir değer ister.\n"_s;
        QTest::newRow("unknown command") << QStringList{u"cevir"_s} << true << 0 << 2 << QString()
                                         << u"Bilinmeyen komut: \"cevir\"."_s + helpHint;
        // Every help form prints usage starting with this text and exits 0. Help for one command
        // prints that command's own usage.
        const QString general = u"Kullanım: tarvena-cli KOMUT"_s;
        QTest::newRow("--help") << QStringList{u"--help"_s} << false << 0 << 0 << general << QString();
        QTest::newRow("-h") << QStringList{u"-h"_s} << false << 0 << 0 << general << QString();
        QTest::newRow("help") << QStringList{u"help"_s} << false << 0 << 0 << general << QString();
        QTest::newRow("help update") << QStringList{u"help"_s, u"update"_s} << false << 0 << 0
                                     << u"Kullanım: tarvena-cli update "_s << QString();
        QTest::newRow("update --help") << QStringList{u"update"_s, u"--help"_s} << false << 0 << 0
                                       << u"Kullanım: tarvena-cli update "_s << QString();
        // --help is honoured even after an argument that would otherwise be refused.
        QTest::newRow("convert --help, arguments ignored") << QStringList{u"convert"_s, u"x"_s, u"--help"_s} << false << 0
                                                           << 0 << u"Kullanım: tarvena-cli convert "_s << QString();
        QTest::newRow("help of no command") << QStringList{u"help"_s, u"sil"_s} << false << 0 << 2 << QString()
                                            << u"Bilinmeyen komut: \"sil\"."_s + helpHint;
        QTest::newRow("version") << QStringList{u"version"_s} << false << 0 << 0 << u"tarvena-cli 0."_s << QString();
        QTest::newRow("--version") << QStringList{u"--version"_s} << false << 0 << 0 << u"tarvena-cli 0."_s << QString();
        QTest::newRow("-v") << QStringList{u"-v"_s} << false << 0 << 0 << u"tarvena-cli 0."_s << QString();
    }
    void exitStatus()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, stored);
        QFETCH(int, daysLater);
        QFETCH(QString, out);
        if (stored)
            writeFile(storeFile(), ThreeSources);
        Cli::CommandLineEnvironment e = environment();
        // Moves today relative to the server's fixed day. Only the holiday row uses a non-zero
        // shift.
        e.today = e.today.addDays(daysLater);
        if (daysLater == 0) // nothing here may need the bulletin server
            e.tcmbHost = u"127.0.0.1:1"_s;
        const Outcome o = cli(args, e);
        QTEST(o.status, "status");
        QTEST(o.err, "err");
        QVERIFY2(out.isEmpty() ? o.out.isEmpty() : o.out.startsWith(out), qPrintable(o.out));
        // Whatever failed, the store is as it was, byte for byte.
        QFile f(storeFile());
        // An absent store reads as no bytes, so rows without a store also show that none was
        // created by the failing command.
        QCOMPARE(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), stored ? ThreeSources : QByteArray());
    }

    // Ctrl+C (the program's handler raises the flag its environment points to): the runs stop, nothing
    // is stored and the status is the shell's for an interrupt.
    void interrupted()
    {
        // The store holds known bytes, so any write by the stopped runs would show up in the byte
        // comparison below.
        writeFile(storeFile(), ThreeSources);
        // Raised before the call, so the stop is already asked when Main starts. Neither named
        // source gets to store anything.
        const std::atomic<bool> asked{true};
        Cli::CommandLineEnvironment e = environment();
        e.stopAsked = &asked;
        const Outcome o = cli({u"update"_s, u"akbank"_s, u"garanti"_s}, e);
        QCOMPARE(o.status, int(Cli::Interrupted));
        QCOMPARE(o.out, QString());
        QCOMPARE(o.err, u"Durduruldu; yarıda kalan kaynakların saklanan kurları değişmedi.\n"_s);
        QFile f(storeFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), ThreeSources);
    }

    // The progress line: escape sequences only for a terminal that takes them, and
    // nothing left on the line once it is cleared.
    void progressLine()
    {
        // With escapes, each show returns to the line's start and erases the rest, and clearing
        // leaves an erased line. Without escapes, shorter text is padded with blanks over the
        // longer one before it. The 7-character second text gets 4 blanks to cover the first's 11,
        // and the final clear writes 11 blanks.
        for (const bool escapes : {true, false}) {
            QString text;
            QTextStream err(&text);
            {
                // The inner scope ends the progress object before the check, so its clearing is in
                // the text. With false as the second argument, as below, nothing at all is
                // written.
                Cli::Common::Progress progress(err, true, escapes);
                progress.show(u"1/2 Garanti"_s);
                progress.show(u"2/2 TEB"_s);
            }
            // QTextStream buffers its writes, so it is flushed before the text is compared.
            err.flush();
            QCOMPARE(text, escapes ? u"\r1/2 Garanti\x1b[K\r2/2 TEB\x1b[K\r\x1b[K"_s
                                   : u"\r1/2 Garanti\r2/2 TEB    \r           \r"_s);
        }
        QString none;
        QTextStream err(&none);
        Cli::Common::Progress(err, false, true).show(u"1/1 TEB"_s);
        QCOMPARE(none, QString());
    }

    void unreadableStore_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("why");
        QTest::newRow("a folder in its place") << true << u"yerinde bir klasör var"_s;
        QTest::newRow("no read permission") << false << u"okuma izni yok"_s;
    }

    // A store that is there but cannot be read is never taken for an empty one.
    void unreadableStore()
    {
        QFETCH(bool, folder);
        QFETCH(QString, why);
        const QByteArray bytes = "[Serbest Piyasa Al\xFD\xFE]\r\nUSD=40\r\n[SerbestPiyasa Son G\xFCncelleme]\r\n"
                                 "Tarih=07.12.2026\r\nSaat=11:30:00\r\n";
        if (folder) {
            // Either a folder at the store's path or the file with every permission removed. Both
            // must be reported as unreadable, never read as an empty store.
            QVERIFY(QDir().mkdir(storeFile()));
        } else {
            writeFile(storeFile(), bytes);
            QVERIFY(QFile::setPermissions(storeFile(), {}));
        }
        // Restores owner read and write and removes the folder whatever the outcome, so the next
        // init can delete the store.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(storeFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QDir().rmdir(storeFile());
        });
        const QList<QStringList> commands{{u"show"_s, u"serbest"_s}, {u"convert"_s, u"100"_s, u"usd"_s},
                                          {u"best"_s, u"usd"_s, u"--json"_s}};
        QList<Outcome> outcomes;
        bool dropped = false;
        bool readable = false;
        // Root reads any file: the commands run on a thread that has given up that right.
        std::thread worker([&] {
            // Dropped inside the worker, the thread the commands then run on. If the file still
            // opens there, the commands would read it normally, so none are run.
            dropped = dropFilePermissionOverride();
            readable = !folder && QFile(storeFile()).open(QIODevice::ReadOnly);
            if (!dropped || readable)
                return;
            for (const QStringList &args : commands)
                outcomes << cli(args);
        });
        worker.join();
        // Skipped only in the permission case, where dropping the override failed or the file
        // stayed readable. A folder cannot be read as a store by any user.
        if (!folder && (!dropped || readable))
            QSKIP("cannot take away this process's right to read every file");
        for (const Outcome &o : outcomes) {
            QCOMPARE(o.status, int(Cli::StoreUnusable));
            QCOMPARE(o.out, QString());
            // Each command fails with the store-unusable status, nothing on the output stream, and
            // a message naming the file and the row's reason.
            QCOMPARE(o.err, u"Kur deposu okunamıyor: %1 (%2).\n"_s.arg(storeFile(), why));
        }
        // Checked after the loop, so an empty outcome list, left by an early return in the worker,
        // still fails.
        QCOMPARE(outcomes.size(), commands.size());
        if (!folder) {
            // Permissions are restored first so the file can be read back. Its bytes must be
            // unchanged by the refused commands.
            QFile::setPermissions(storeFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile f(storeFile());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytes);
        }
    }

    void fuel()
    {
        // The hyphenated name resolves to the city's display name, with a space and Turkish
        // capitals.
        const Outcome o = cli({u"fuel"_s, u"istanbul-avrupa"_s, u"--json"_s});
        QCOMPARE(o.status, 0);
        const QJsonObject doc = o.json();
        QCOMPARE(doc.value(u"city").toString(), u"İstanbul Avrupa"_s);
        const QJsonArray prices = doc.value(u"prices").toArray();
        QVERIFY(!prices.isEmpty());
        for (const QJsonValue &v : prices)
            QVERIFY(v.toObject().value(u"price").toDouble() > 10);

        // An unreachable fuel host makes fuel exit 1, and the message names the city in its
        // display form.
        Cli::CommandLineEnvironment dead = environment();
        dead.fuelHost = u"127.0.0.1:1"_s;
        const Outcome failed = cli({u"fuel"_s, u"izmir"_s}, dead);
        QCOMPARE(failed.status, 1);
        QVERIFY(failed.err.contains(u"İzmir"_s));
    }

    // An update appends what it stored, once per change; history reads it back.
    void updateFillsHistory()
    {
        // Sources appear in the order named, so index 0 is the first named source and its item 1
        // the dollar.
        const Outcome update = cli({u"update"_s, u"akbank"_s, u"tcmb"_s, u"--json"_s});
        QCOMPARE(update.status, 0);
        QVERIFY2(update.err.isEmpty(), qPrintable(update.err));
        const QJsonObject akbankUsd =
            update.json().value(u"sources").toArray().at(0).toObject().value(u"items").toArray().at(1).toObject();
        // A second update within the fixed minute gets the same figures, so history still holds a
        // single point for the dollar.
        QCOMPARE(cli({u"update"_s, u"akbank"_s}).status, 0); // unchanged within the minute

        const Outcome h = cli({u"history"_s, u"akbank"_s, u"usd"_s, u"--json"_s});
        QCOMPARE(h.status, 0);
        const QJsonObject doc = h.json();
        QCOMPARE(doc.value(u"source").toString(), u"akbank"_s);
        QCOMPARE(doc.value(u"item").toString(), u"USD"_s);
        const QJsonArray points = doc.value(u"points").toArray();
        QCOMPARE(points.size(), 1);
        QCOMPARE(points.at(0).toObject().value(u"buy").toDouble(), akbankUsd.value(u"buy").toDouble());
        QCOMPARE(points.at(0).toObject().value(u"sell").toDouble(), akbankUsd.value(u"sell").toDouble());
        QVERIFY(QDateTime::fromString(points.at(0).toObject().value(u"stamp").toString(), Qt::ISODate).isValid());

        // The bulletin under its own date; a range that misses it is empty.
        const QStringList csv = cli({u"history"_s, u"tcmb"_s, u"eur"_s, u"--csv"_s, u"--from"_s, u"2026-12-07"_s,
                                     u"--to"_s, u"2026-12-07"_s})
                                    .out.split(u"\r\n"_s, Qt::SkipEmptyParts);
        // A one-day range on the bulletin's day gives the header and one row, whose stamp begins
        // with that day.
        QCOMPARE(csv.size(), 2);
        QCOMPARE(csv.first(), u"\uFEFFTarih;Alış (TL);Satış (TL);Alındı"_s);
        QVERIFY2(csv.at(1).startsWith(u"07.12.2026 "_s), qPrintable(csv.at(1)));
        // A range ending before the only point: status 0 and a no-records text, not an error.
        const Outcome none = cli({u"history"_s, u"tcmb"_s, u"eur"_s, u"--to"_s, u"2026-12-06"_s});
        QCOMPARE(none.status, 0);
        QVERIFY(none.out.contains(u"kayıt yok"_s));
    }

    // Past bulletins: weekdays only, nothing fetched twice, the failed fetch named.
    void backfill()
    {
        // The range spans seven weekdays: six up to the server's day and one after it. With today
        // moved forward, that last one is a weekday without a bulletin.
        const QStringList args{u"backfill"_s, u"--from"_s, u"2026-11-30"_s, u"--to"_s, u"2026-12-08"_s, u"--json"_s};
        // A day after the server's today: a weekday without a bulletin, as a holiday.
        Cli::CommandLineEnvironment later = environment();
        later.today = PageTime.date().addDays(1);
        const Outcome first = cli(args, later);
        QCOMPARE(first.status, 0);
        QJsonObject doc = first.json();
        QCOMPARE(doc.value(u"weekdays").toInt(), 7);
        QCOMPARE(doc.value(u"stored").toInt(), 6);
        QCOMPARE(doc.value(u"holidays").toInt(), 1); // the day after the server's today
        QCOMPARE(doc.value(u"end").toString(), u"done"_s);

        // A second run fetches nothing new: the six stored days are counted as already present.
        doc = cli(args, later).json();
        QCOMPARE(doc.value(u"stored").toInt(), 0);
        QCOMPARE(doc.value(u"present").toInt(), 6);

        // Three weekdays fall in this range, with the weekend between them left out of the
        // history.
        const QJsonArray points = cli({u"history"_s, u"tcmb"_s, u"usd"_s, u"--json"_s, u"--from"_s, u"2026-12-03"_s,
                                       u"--to"_s, u"2026-12-07"_s})
                                      .json().value(u"points").toArray();
        QList<QDate> dates;
        for (const QJsonValue &p : points)
            dates << QDateTime::fromString(p.toObject().value(u"stamp").toString(), Qt::ISODate).date();
        QCOMPARE(dates, (QList<QDate>{QDate(2026, 12, 3), QDate(2026, 12, 4), QDate(2026, 12, 7)}));
        // Kurlar.INI is the last update's alone.
        QVERIFY(!QFile::exists(storeFile()));

        // With an unreachable bulletin host, the first weekday's fetch fails. The status is 1 and
        // the message names the source and that day.
        Cli::CommandLineEnvironment dead = environment();
        dead.tcmbHost = u"127.0.0.1:1"_s;
        const Outcome failed = cli({u"backfill"_s, u"--from"_s, u"2026-11-16"_s, u"--to"_s, u"2026-11-20"_s}, dead);
        QCOMPARE(failed.status, 1);
        QVERIFY2(failed.err.contains(u"TCMB"_s) && failed.err.contains(u"16.11.2026"_s), qPrintable(failed.err));
    }

    // A history that cannot be used: history and backfill say why and end with 3;
    // an update stores its figures all the same and says it once.
    void historyUnusable()
    {
        // A plain file where the history's folder should be makes the history unusable. history
        // and backfill then exit 3 and say it is paused.
        writeFile(m_dir.filePath(u"plain"_s), "x");
        Cli::CommandLineEnvironment e = environment();
        e.historyPath = m_dir.filePath(u"plain/history.sqlite"_s);
        const Outcome h = cli({u"history"_s, u"akbank"_s, u"usd"_s}, e);
        QCOMPARE(h.status, 3);
        QVERIFY2(h.err.contains(u"duraklatıldı"_s), qPrintable(h.err));
        QCOMPARE(cli({u"backfill"_s, u"--from"_s, u"2026-12-01"_s, u"--to"_s, u"2026-12-02"_s}, e).status, 3);

        // Three sources are updated. The paused-history notice appears once, not once per source,
        // and the store still receives the figures.
        const Outcome update = cli({u"update"_s, u"akbank"_s, u"garanti"_s, u"tcmb"_s}, e);
        QCOMPARE(update.status, 0);
        QCOMPARE(update.err.count(u"duraklatıldı"_s), 1);
        QVERIFY(!RateStore(storeFile()).ReadString(u"Garanti Alış", u"USD").isEmpty());
    }

    // The network and history commands come from a module the program loads; the
    // module answers as the linked code does.
    void onlineModule()
    {
        // The built module must load and give a runner. A missing file must give none and fill
        // error.
        QString error;
        const Cli::OnlineRunner runner = Cli::LoadOnlineModule(QStringLiteral(TARVENA_CLI_MODULE), &error);
        QVERIFY2(runner, qPrintable(error));
        QVERIFY(!Cli::LoadOnlineModule(m_dir.filePath(u"yok.so"_s), &error));
        QVERIFY(!error.isEmpty());
    }

    // The program as a whole process: help, a usage error, the store's figures.
    void wholeProgram()
    {
        // Runs the built executables as separate processes, each allowed ten seconds to finish.
        QProcess p;
        p.start(QStringLiteral(TARVENA_CLI), {u"--version"_s});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).startsWith(u"tarvena-cli "_s));

        // The window's program answers these without a display and opens nothing.
        QProcess app;
        // With every display variable removed, the window program must still answer --version and
        // --help with exit 0 on its output stream.
        QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
        for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            noDisplay.remove(name);
        app.setProcessEnvironment(noDisplay);
        for (const QString &option : {u"--version"_s, u"--help"_s}) {
            app.start(QStringLiteral(TARVENA_APP), {option});
            QVERIFY(app.waitForFinished(10000));
            QCOMPARE(app.exitCode(), 0);
            const QString said = QString::fromUtf8(app.readAllStandardOutput());
            QVERIFY2(said.startsWith(option == u"--version" ? u"tarvena 0."_s : u"Kullanım: tarvena"_s), qPrintable(said));
        }

        p.start(QStringLiteral(TARVENA_CLI), {u"cevir"_s});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(u"Bilinmeyen komut"_s));

        QTemporaryDir tmp;
        // TMPDIR points the store into an empty folder. show then prints a JSON document with an
        // empty sources list and exits 1.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TMPDIR"_s, tmp.path());
        p.setProcessEnvironment(env);
        // A fresh store: the document is there, with nothing in it, and the status says why.
        p.start(QStringLiteral(TARVENA_CLI), {u"show"_s, u"akbank"_s, u"--json"_s});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 1);
        const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QCOMPARE(doc.value(u"sources").toArray(), QJsonArray());
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).startsWith(u"AkBank: hiç güncellenmedi"_s));

        // A history command: the program loads its module from beside itself.
        env.insert(u"XDG_DATA_HOME"_s, tmp.path());
        // XDG_DATA_HOME moves the history into the same empty folder, so this history run loads
        // the module and exits 0 with a JSON object.
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TARVENA_CLI), {u"history"_s, u"tcmb"_s, u"usd"_s, u"--json"_s});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QJsonDocument::fromJson(p.readAllStandardOutput()).isObject());
    }

    // The window and the command line update different sources at the same moment
    // into one store: every figure of both ends up there, and the window shows at
    // its next start what the command line stored.
    void windowAndCommandLineAtOnce()
    {
        QTemporaryDir tmp;
        // Uses the same server and an empty folder for the window's store. Message boxes are
        // silenced so no dialog blocks the test.
        WindowEnvironment windowEnvironment(Environment::AllAt(m_server->hostPort()));
        windowEnvironment.showMessage = [](QWidget *, const QString &, const QString &, QMessageBox::Icon) {};
        windowEnvironment.temporaryFolder = tmp.path();
        Cli::CommandLineEnvironment e = environment();
        // The command line writes into the window's own store path, so both update one file at the
        // same time.
        e.storePath = windowEnvironment.storePath(); // the window's store
        {
            TFormMain window(windowEnvironment);
            // Four window buttons start four sources while the command line updates eight others
            // on a thread. That makes twelve non-bulletin sources in all, the count checked below.
            const QStringList buttons{u"bsSkinSpeedButton2"_s, u"bsSkinSpeedButton6"_s, u"bsSkinSpeedButton8"_s,
                                      u"bsSkinSpeedButton24"_s}; // AkBank, Garanti, YapıKredi, gold
            Outcome fromCli;
            std::unique_ptr<QThread> cliThread(QThread::create([&] {
                fromCli = cli({u"update"_s, u"serbest"_s, u"sekerbank"_s, u"isbank"_s, u"ziraat"_s, u"teb"_s,
                               u"halkbank"_s, u"vakifbank"_s, u"finansbank"_s}, e);
            }));
            cliThread->start();
            for (const QString &b : buttons)
                window.control<QAbstractButton>(b)->click();
            for (const QString &b : buttons)
                QTRY_VERIFY_WITH_TIMEOUT(window.control<QAbstractButton>(b)->isEnabled(), 30000);
            // The window is destroyed when this block ends, before the store is read back.
            QVERIFY(cliThread->wait(30000));
            QCOMPARE(fromCli.status, 0);
        }
        const Outcome shown = cli({u"show"_s, u"--json"_s}, e);
        int complete = 0;
        for (const QJsonValue &v : shown.json().value(u"sources").toArray()) {
            const QJsonObject s = v.toObject();
            // The bulletin source is updated by neither side, so it is left out of the count.
            if (s.value(u"source").toString() == u"tcmb")
                continue;
            bool all = !s.value(u"stamp").isNull();
            for (const QJsonValue &i : s.value(u"items").toArray())
                all = all && i.toObject().value(u"buy").isDouble() && i.toObject().value(u"sell").isDouble();
            QVERIFY2(all, qPrintable(s.value(u"source").toString()));
            ++complete;
        }
        QCOMPARE(complete, 12);

        // The next start shows what the command line stored (Ziraat's dollar, buy box).
        double ziraatUsd = 0;
        for (const QJsonValue &v : shown.json().value(u"sources").toArray())
            if (v.toObject().value(u"source").toString() == u"ziraat")
                ziraatUsd = v.toObject().value(u"items").toArray().at(1).toObject().value(u"buy").toDouble();
        // A new window reads the store at start. chopped(4) removes the two blanks and "TL" after
        // the figure in its buy box.
        TFormMain next(windowEnvironment);
        QCOMPARE(next.control<TImageEdit>("bsSkinEdit291")->text().chopped(4).toDouble(), ziraatUsd);
        QVERIFY(next.control<TImageEdit>("bsSkinEdit291")->text().endsWith(u"  TL"_s));
    }
};

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
