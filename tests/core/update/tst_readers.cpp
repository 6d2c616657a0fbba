/*
 * Drives RunUpdate for each rate source against a loopback TestHttpServer and checks both the
 * UpdateResult it returns and the bytes of the INI store it writes. init gives every test, and
 * every data row, a fresh temporary directory, server and stop source, and the private run helper
 * puts a real HttpClient, the store path, the bulletin date, a fixed start time and the stop token
 * into a RunContext. Pages come from the SamplePages builder, from files on disk that
 * samplePagesMatchBuilder keeps equal to that builder, from bulletin fixtures, or are written by
 * hand. Expected values are derived from the same builder data through PageOf and
 * ExpectedBankValue, and failure tests compare store bytes before and after a run to show a
 * refused run wrote nothing. The first tests check the PageText cutting helpers on small byte
 * strings.
 */
#include "common/RenameCounter.h"
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"

#include "core/net/HttpClient.h"
#include "core/sources/Sources.h"
#include "core/util/DecimalSeparator.h"
#include "core/util/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/util/Win1254.h"
#include "core/update/PageText.h"
#include "core/update/Update.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stop_token>


// Registered so RunOutcome, Trend and TestHttpResponse can be QTest data columns fetched with
// QFETCH.
Q_DECLARE_METATYPE(RunOutcome)
Q_DECLARE_METATYPE(Trend)
Q_DECLARE_METATYPE(TestHttpResponse)

using namespace SamplePages;
using namespace Qt::StringLiterals;

namespace {

// Sources in the page order of the tabs.
enum Source { Tcmb, FreeMarket, SekerBank, AkBank, IsBank, Garanti, YapiKredi, Ziraat, Teb, HalkBank, VakifBank,
              FinansBank, Gold };
// Rows of a sheet, top to bottom.
enum Row { EURO, USD, SAR, GBP, JPY, CHF, CAD, NOK, AUD, DKK, SEK };
// Store keys in sheet-row order, so RowKeys[USD] is the USD row's key; GoldKeys holds the gold
// sheet's keys at the same indexes, and tablesMatchTheirTurkishTexts checks both lists against
// Sources.
const QStringList RowKeys{u"EURO"_qs, u"USD"_qs, u"SAR"_qs, u"GBP"_qs, u"JPY"_qs, u"CHF"_qs,
                          u"CAD"_qs,  u"NOK"_qs, u"AUD"_qs, u"DKK"_qs, u"SEK"_qs};
const QStringList GoldKeys{u"Ata Cumhuriyet"_qs, u"Çeyrek Altın"_qs, u"Gremse Altın"_qs,   u"Gram Altın (Has)"_qs,
                           u"Hamit Altın"_qs,    u"Reşat Altın"_qs,  u"Tam Altın"_qs,      u"Yarım Altın"_qs,
                           u"14 Ayar Altın"_qs,  u"18 Ayar Altın"_qs, u"22 Ayar Bilezik"_qs};

// One bank source as the tests expect it: the page it asks for first, the word its buy and sell
// sections begin with, its stamp section, and the second page it asks for when some rows come from
// elsewhere. Which rows come from that page is decided by PageOf, not by this struct.
struct BankSource
{
    const char *name;
    int source;
    const char *page;
    const char *word;     // of the store's sections
    const char *stamp;
    const char *borrowed; // the other bank's page some rows come from, or none
};
// bankRun runs every entry, while yen_data and notANumber_data pick entries by their index here,
// so reordering this table changes what those rows test.
const BankSource Banks[] = {
    {"Serbest Piyasa", FreeMarket, "/banka", "Serbest Piyasa", "SerbestPiyasa Son Güncelleme", nullptr},
    {"Garanti", Garanti, "/banka/garanti", "Garanti", "Garanti Son Güncelleme", nullptr},
    {"ŞekerBank", SekerBank, "/banka/sekerbank", "ŞekerBank", "ŞekerBank Son Güncelleme", nullptr},
    {"AkBank", AkBank, "/banka/akbank", "AkBank", "AkBank Son Güncelleme", "/banka/garanti"},
    {"İşBankası", IsBank, "/banka/isbank", "İşBank", "İşBank Son Güncelleme", nullptr},
    {"YapıKredi", YapiKredi, "/banka/yapikredi", "YapıKredi", "YapıKredi Son Güncelleme", "/banka/isbank"},
    {"Ziraat", Ziraat, "/banka/ziraat", "Ziraat", "Ziraat Son Güncelleme", "/banka/isbank"},
    {"TEB", Teb, "/banka/teb", "Teb", "Teb Son Güncelleme", "/banka/garanti"},
    {"HalkBank", HalkBank, "/banka/halkbank", "HalkBank", "HalkBank Son Güncelleme", nullptr},
    {"VakıfBank", VakifBank, "/banka/vakifbank", "VakıfBank", "VakıfBank Son Güncelleme", nullptr},
    {"FinansBank", FinansBank, "/banka/finansbank", "FinansBank", "FinansBank Son Güncelleme", nullptr},
};

// The page each row of a bank source comes from, and whether its yen is quoted per 100.
QString PageOf(const BankSource &bank, int row)
{
    const QString own = QString::fromUtf8(bank.page);
    // Each borrowed row mapped here must name the same page as that source's borrowed field, or
    // bankRun's expected values and expected requests disagree with each other.
    if (bank.source == AkBank && row == SAR)
        return u"/banka/garanti"_qs;
    if ((bank.source == YapiKredi || bank.source == Ziraat) && row == JPY)
        return u"/banka/isbank"_qs;
    if (bank.source == Teb && (row == JPY || row == CHF))
        return u"/banka/garanti"_qs;
    return own;
}
bool DividesYen(int source)
{
    // The three sources excluded here keep the yen figure as the page prints it; yen_data checks
    // two of them. Only Banks entries reach this function, so Tcmb and Gold never do.
    return source != FreeMarket && source != HalkBank && source != FinansBank;
}

// The value a bank run should end with for a row: cut from the page the row comes
// from, the yen divided where the source divides it.
Quote ExpectedBankValue(const BankSource &bank, int row)
{
    // The quote is looked up on the page the row is taken from, so a borrowed row's expected value
    // is the other page's sample figure.
    Quote quote = BankQuotes(PageOf(bank, row)).value(RowKeys[row]);
    if (row == JPY && DividesYen(bank.source)) {
        // The sample figure must parse, since the optional is dereferenced. Traced with yen_data's
        // index 1 row: 1.6420 / 100 gives 0.01642, printed without the trailing zero.
        quote.buy = FormatGeneral(*ParseNumber(FromWin1254(quote.buy), u'.') / 100, u'.').toLatin1();
        quote.sell = FormatGeneral(*ParseNumber(FromWin1254(quote.sell), u'.') / 100, u'.').toLatin1();
    }
    return quote;
}

// run() defaults to SampleBulletinDate, so a Tcmb run given no date asks for the XML path first
// and this HTML path after it; serveSampleFiles sets only the HTML one.
const QString SampleBulletinPath = QStringLiteral("/kurlar/201003/24032010.html");
const QString SampleBulletinXmlPath = QStringLiteral("/kurlar/201003/24032010.xml");
const QDate SampleBulletinDate(2010, 3, 24);

// The bulletin of 15 May 2024 as the central bank publishes it (ISO-8859-9 XML).
const QDate ModernDate(2024, 5, 15);
// The paths a Tcmb run asks for when given ModernDate, XML before HTML, as tcmbBulletin's expected
// request lists show.
const QString ModernXmlPath = QStringLiteral("/kurlar/202405/15052024.xml");
const QString ModernHtmlPath = QStringLiteral("/kurlar/202405/15052024.html");

QByteArray Fixture(const QString &name)
{
    // qFatal ends the whole test binary, so a missing fixture can never pass as an empty page.
    QFile file(QStringLiteral(TARVENA_TEST_DATA "/bulletins/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray ModernXml(const QByteArray &from = {}, const QByteArray &to = {})
{
    // With no from text the fixture comes back untouched.
    QByteArray xml = Fixture(u"kurlar_202405_15052024.xml"_qs);
    if (!from.isEmpty()) {
        // A replacement text missing from the fixture aborts, so a row meant to break the bulletin
        // cannot silently serve the intact one.
        if (!xml.contains(from))
            qFatal("the bulletin has no %s", from.constData());
        xml.replace(from, to);
    }
    return xml;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Sections of an INI text with their lines as written, for byte-wise comparison.
QMap<QByteArray, QList<QByteArray>> SectionsOf(const QByteArray &file)
{
    // Keyed by the header line itself; lines before the first header go under an empty key, and
    // blank lines are dropped.
    QMap<QByteArray, QList<QByteArray>> sections;
    QByteArray current;
    // Splitting on the newline leaves each CRLF line's carriage return in place, header lines
    // included, which is why otherSourcesUntouched trims keys before matching them.
    for (const QByteArray &line : file.split('\n')) {
        if (line.startsWith('['))
            current = line;
        else if (!line.trimmed().isEmpty())
            sections[current].append(line);
    }
    return sections;
}

quint16 DeadPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port.
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    // Closing frees the port again, so the run finds no listener there and fails before any
    // request reaches m_server.
    server.close();
    return port;
}

} // namespace

// QTest calls init and cleanup around each slot and each data row, so every run starts with an
// empty directory, a server with no pages or records, and a stop source not yet stopped.
class TestReaders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageText_data();
    void pageText();
    void takeNumber_data();
    void takeNumber();
    void tablesMatchTheirTurkishTexts();
    void samplePagesMatchBuilder();
    void handWrittenPages();

    void bankRun_data();
    void bankRun();
    void freeMarketFigures();
    void yen_data();
    void yen();
    void trendImagesFollowStoredBuyValues();
    void wholeFigures_data();
    void wholeFigures();
    void pageEndingEarly();
    void pageCutInsideAFigure_data();
    void pageCutInsideAFigure();
    void implausibleFigure_data();
    void implausibleFigure();
    void noRates_data();
    void noRates();
    void notANumber_data();
    void notANumber();
    void downloadFailure_data();
    void downloadFailure();
    void stopFlag_data();
    void stopFlag();
    void storeWriteRefused();
    void oneReplacementPerRun();
    void noStore();

    void tcmbRun_data();
    void tcmbRun();
    void tcmbFileLayout();
    void tcmbNotFound_data();
    void tcmbNotFound();
    void tcmbBulletin_data();
    void tcmbBulletin();
    void figuresWithoutStoring();

    void goldRun();
    void goldWithoutFirstKind();

    void sourcesAtOnce();
    void otherSourcesUntouched();

private:
    // One run with a real client made on the calling thread.
    UpdateResult run(int source, const QString &hostPort, QDate bulletinDate = SampleBulletinDate,
                     const QString &storePath = {}, bool storeFigures = true) const
    {
        // The client is made on the calling thread and lives only for this call, so sourcesAtOnce
        // gets one client per thread.
        HttpClient client(m_httpTimeoutMs);
        RunContext context;
        // The lambda holds the client by reference, which holds because RunUpdate returns before
        // the client goes out of scope.
        context.get = [&client](const QString &host, const QString &path, QDeadlineTimer deadline) {
            return client.Get(host, path, deadline);
        };
        context.hostPort = hostPort;
        // An empty path means the test's store when figures are stored and stays empty when they
        // are not, so figuresWithoutStoring can check the directory is untouched; a path given
        // explicitly is used as it is.
        context.storePath = storePath.isEmpty() && storeFigures ? this->storePath() : storePath;
        context.bulletinDate = bulletinDate;
        // A fixed start time makes the stamp's time predictable: Tcmb stamps pair it with the
        // bulletin date, as tcmbRun checks.
        context.startTime = QTime(14, 5, 9);
        context.storeFigures = storeFigures;
        // Each run takes a token from the test's current stop source, so a stop requested in
        // stopFlag reaches the run under way.
        context.stop = m_stop->get_token();
        return RunUpdate(source, context);
    }
    // Shorthand for the test's own server and the default bulletin date.
    UpdateResult run(int source) const { return run(source, m_server->hostPort()); }

    void serveSampleFiles();
    QString storePath() const { return m_dir->filePath(QStringLiteral("Kurlar.INI ")); }
    RateStore store() const { return RateStore(storePath()); }
    // Names of the candidate keys present in a section, used to count how many keys a run wrote.
    QStringList storedKeys(const QString &section) const;
    QByteArray storeBytes() const { return FileBytes(store().filePath()); }
    // Request targets in arrival order, query included, as the server recorded them since its last
    // clearRecords.
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const TestHttpRequest &request : m_server->requests())
            paths << QString::fromLatin1(request.target);
        return paths;
    }
    // Trends of all rows in sheet order, so a whole run can be compared against one list of 11
    // values.
    static QList<Trend> trends(const UpdateResult &result)
    {
        QList<Trend> out;
        for (const RowFigures &row : result.rows)
            out << row.trend;
        return out;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHttpServer> m_server;
    // Reset to 15000 by init; downloadFailure lowers it for its stall row.
    int m_httpTimeoutMs = 15000;
    // The runs' stop, as a closing window asks for it.
    std::shared_ptr<std::stop_source> m_stop;
};

void TestReaders::init()
{
    // A stop_source cannot be un-requested, so each test needs a new one; the shared_ptr also lets
    // stopFlag's handler keep its own reference.
    m_stop = std::make_shared<std::stop_source>();
    m_httpTimeoutMs = 15000;
    // A new temporary directory per test keeps each test's store file apart from the others.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<TestHttpServer>();
}

void TestReaders::cleanup()
{
    // Releasing both here lets init create fresh ones for the next test or data row.
    m_server.reset();
    m_dir.reset();
}

void TestReaders::serveSampleFiles()
{
    // The files on disk are the ones samplePagesMatchBuilder compares with the builder's pages, so
    // runs over them expect BankQuotes, BulletinQuotes and GoldQuotes values.
    const QDir pages(QStringLiteral(TARVENA_TEST_DATA "/pages"));
    QList<QString> paths = BankPagePaths();
    // Only the bulletin's HTML page is served, not its XML, so Tcmb runs over these files take the
    // HTML route.
    paths << SampleBulletinPath << QStringLiteral("/fiyat");
    for (const QString &path : paths) {
        QFile file(pages.filePath(FileNameFor(path)));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        m_server->setPage(path.toLatin1(), file.readAll());
    }
}

QStringList TestReaders::storedKeys(const QString &section) const
{
    // Built once: every row key, every gold key and the stamp's two keys, so one helper can count
    // keys in any section.
    static const QStringList candidates = RowKeys + GoldKeys + QStringList{u"Tarih"_qs, u"Saat"_qs};
    QStringList found;
    const RateStore rates = store();
    // A key is counted as present when ReadString gives back something other than the "<unset>"
    // default passed in.
    for (const QString &key : candidates)
        if (rates.ReadString(section, key, u"<unset>"_qs) != u"<unset>"_qs)
            found << key;
    return found;
}

void TestReaders::pageText_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("value");

    // Each row: the page, the name to find, then the 1-based position and width of the cut in the
    // text behind the name, trimmed of blanks and line breaks, and the value expected.
    QTest::newRow("blanks and line breaks behind the name are skipped")
        << QByteArray("<td>ABD Dolar\xFD\r\n\t  1.5123 x</td>") << QByteArray("ABD Dolar\xFD") << 1 << 6 << QByteArray("1.5123");
    // Take never reads the page's last byte: from 1.5123 at position 1 it returns 1.512, though
    // the width allows six.
    QTest::newRow("the page's last byte is never cut") << QByteArray("N 1.5123") << QByteArray("N") << 1 << 6 << QByteArray("1.512");
    QTest::newRow("first occurrence") << QByteArray("N 111111 N 222222 !") << QByteArray("N") << 1 << 6 << QByteArray("111111");
    // Behind N the text is trimmed to ab1.5196cd!, so position 3 starts on the digit and width 6
    // gives 1.5196.
    QTest::newRow("position behind the trimmed start") << QByteArray("xxN   ab1.5196cd!") << QByteArray("N") << 3 << 6
                                                       << QByteArray("1.5196");
    // With no XYZ on the page the cut starts at the name's length: the text behind begins with c,
    // and width 6 gives cdefgh.
    QTest::newRow("absent name cuts at the name's length") << QByteArray("abcdefghij") << QByteArray("XYZ") << 1 << 6
                                                           << QByteArray("cdefgh");
    QTest::newRow("short text gives a short value") << QByteArray("N 1.5!") << QByteArray("N") << 1 << 6 << QByteArray("1.5");
    // Position 10 lies past the trimmed 1.5123!, so nothing is taken and no error is raised.
    QTest::newRow("position past the end gives nothing") << QByteArray("N 1.5123!") << QByteArray("N") << 10 << 6 << QByteArray();
    QTest::newRow("empty page") << QByteArray() << QByteArray("N") << 1 << 6 << QByteArray();
    // Bytes above 0x7F are not blanks: the value keeps the one right behind N and the one after
    // the 5.
    QTest::newRow("Turkish letters are not blanks") << QByteArray("N\xFD 1.5\xFE\x01!") << QByteArray("N") << 1 << 7
                                                    << QByteArray("\xFD 1.5\xFE");
}

void TestReaders::pageText()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, name);
    QFETCH(int, position);
    QFETCH(int, width);
    QFETCH(QByteArray, value);
    // Name end, cut, trim and take are applied in turn, as each row describes.
    const QByteArrayView text = PageText::Trim(PageText::CutFrom(page, PageText::NameEnd(page, name)));
    QCOMPARE(PageText::Take(text, position, width), value);
}

void TestReaders::takeNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("runsOn");

    // Each row: the text, the 1-based start, the digits taken, whether the number ended inside the
    // text (complete) and whether a character that cannot end a number follows it (runsOn).
    QTest::newRow("seven characters, whole") << QByteArray("32.6989  x") << 1 << QByteArray("32.6989") << true << false;
    QTest::newRow("short, without a blank") << QByteArray("2.164   x") << 1 << QByteArray("2.164") << true << false;
    QTest::newRow("inside a cell") << QByteArray("ab1.5196</td>") << 3 << QByteArray("1.5196") << true << false;
    QTest::newRow("integer") << QByteArray("24110\r\n") << 1 << QByteArray("24110") << true << false;
    QTest::newRow("point filler behind") << QByteArray("43.120....") << 1 << QByteArray("43.120") << true << false;
    // A point with no digit behind it is left out: 12.< gives 12, complete.
    QTest::newRow("a point without decimals ends it") << QByteArray("12.<") << 1 << QByteArray("12") << true << false;
    // Reaching the end of the text leaves the number incomplete, since more digits may have been
    // cut off.
    QTest::newRow("runs into the end") << QByteArray("x 32.69") << 3 << QByteArray("32.69") << false << false;
    QTest::newRow("runs into a point at the end") << QByteArray("x 32.") << 3 << QByteArray("32") << false << false;
    // A comma right behind a digit runs on: the number stops at 2 but is marked, so a caller can
    // refuse 2,2710 rather than read it as 2.
    QTest::newRow("a comma runs on") << QByteArray("2,2710 ") << 1 << QByteArray("2") << true << true;
    QTest::newRow("an exponent runs on") << QByteArray("1e+308 ") << 1 << QByteArray("1") << true << true;
    QTest::newRow("a second point runs on") << QByteArray("1.2.34 ") << 1 << QByteArray("1.2") << true << true;
    // The explicit length keeps the NUL and the bytes after it inside the text.
    QTest::newRow("a NUL runs on") << QByteArray("2.2\0" "71 ", 7) << 1 << QByteArray("2.2") << true << true;
    QTest::newRow("a Turkish letter runs on") << QByteArray("1.5\xFD ") << 1 << QByteArray("1.5") << true << true;
    // Nothing is taken when the start is not a digit: a sign or a leading point gives an empty,
    // incomplete number.
    QTest::newRow("a sign is no digit") << QByteArray("-5.000 ") << 1 << QByteArray() << false << false;
    QTest::newRow("a leading point is no number") << QByteArray(".5 ") << 1 << QByteArray() << false << false;
    QTest::newRow("position past the end") << QByteArray("1.5") << 4 << QByteArray() << false << false;
    // Positions are 1-based, so 0 takes nothing.
    QTest::newRow("position zero") << QByteArray("1.5 ") << 0 << QByteArray() << false << false;
}

void TestReaders::takeNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(int, position);
    QFETCH(QByteArray, number);
    QFETCH(bool, complete);
    QFETCH(bool, runsOn);
    const PageText::Number taken = PageText::TakeNumber(text, position);
    QCOMPARE(taken.text, number);
    QCOMPARE(taken.complete, complete);
    QCOMPARE(taken.runsOn, runsOn);
}

void TestReaders::tablesMatchTheirTurkishTexts()
{
    // The names are written as Unicode here; the tables hold Windows-1254 bytes, so each is
    // converted with ToWin1254 before comparing.
    const QStringList bankNames{u"Euro"_qs, u"ABD Doları"_qs, u"Suudi Arabistan Riyali"_qs, u"İngiliz Sterlini"_qs,
                                u"Japon Yeni"_qs, u"İsviçre Frangı"_qs, u"Kanada Doları"_qs, u"Norveç Kronu"_qs,
                                u"Avustralya Doları"_qs, u"Danimarka Kronu"_qs, u"İsveç Kronu"_qs};
    const QStringList tcmbLabels{u"1 EURO"_qs, u"1 ABD DOLARI"_qs, u"1 SUUDİ ARABİSTAN RİYALİ"_qs, u"1 İNGİLİZ STERLİNİ"_qs,
                                 u"100 JAPON YENİ"_qs, u"1 İSVİÇRE FRANGI"_qs, u"1 KANADA DOLARI"_qs, u"1 NORVEÇ KRONU"_qs,
                                 u"1 AVUSTRALYA DOLARI"_qs, u"1 DANİMARKA KRONU"_qs, u"1 İSVEÇ KRONU"_qs};
    // Gold kinds are read with the same row index, so both tables must hold Sources::RowCount
    // entries.
    for (int row = 0; row < Sources::RowCount; ++row) {
        const Sources::Currency &currency = Sources::RowCurrencies()[std::size_t(row)];
        QCOMPARE(currency.key.toString(), RowKeys[row]);
        QCOMPARE(currency.bankName.toByteArray(), ToWin1254(bankNames[row]));
        QCOMPARE(currency.bulletinLabel.toByteArray(), ToWin1254(tcmbLabels[row]));
        const Sources::GoldKind &kind = Sources::GoldKinds()[std::size_t(row)];
        QCOMPARE(kind.key.toString(), GoldKeys[row]);
        QCOMPARE(kind.label.toByteArray(), ToWin1254(GoldKeys[row]));
    }
    // The short names scripts use are unique and findable in any case.
    QSet<QString> ids;
    // Each id must map back to its own index even upper-cased, so IndexOfId ignores case.
    for (int source = 0; source < Sources::Count; ++source) {
        ids.insert(Sources::At(source).id.toString());
        QCOMPARE(Sources::IndexOfId(Sources::At(source).id.toString().toUpper()), source);
    }
    // A set as large as the source count shows no two ids are equal.
    QCOMPARE(ids.size(), Sources::Count);
    QCOMPARE(Sources::IndexOfId(u"yok"_qs), -1);
}

// The files under tests/data/pages are the builder's pages; TARVENA_WRITE_SAMPLE_PAGES=1 rewrites them.
void TestReaders::samplePagesMatchBuilder()
{
    QHash<QString, QByteArray> pages;
    for (const QString &path : BankPagePaths())
        pages.insert(path, BankPage(BankQuotes(path)));
    pages.insert(SampleBulletinPath, BulletinPage(BulletinQuotes()));
    pages.insert(QStringLiteral("/fiyat"), GoldPage(GoldQuotes()));

    const QDir folder(QStringLiteral(TARVENA_TEST_DATA "/pages"));
    // Set to 1, the loop writes each page instead of comparing, and the test then passes whatever
    // the files held before.
    const bool write = qEnvironmentVariableIntValue("TARVENA_WRITE_SAMPLE_PAGES") == 1;
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        QFile file(folder.filePath(FileNameFor(it.key())));
        if (write) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value());
            continue;
        }
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QCOMPARE(file.readAll(), it.value());
    }
}

// Pages written out by hand: the figures stand at the positions the sources are
// known to put them, and come back exactly.
void TestReaders::handWrittenPages()
{
    // A bank page: buy 194 and sell 263 bytes behind "ABD Doları", and so on for each currency.
    struct Line { const char *name; int buy; int sell; const char *buyText; const char *sellText; };
    // Each line gives the 1-based offsets behind the name, counted after the skipped blanks, where
    // the buy and the sell figure begin.
    const Line lines[] = {
        {"ABD Dolar\xFD", 194, 263, "43.120", "43.310"}, {"Euro", 176, 239, "50.012", "50.255"},
        {"Avustralya Dolar\xFD", 215, 291, "28.440", "28.900"}, {"Suudi Arabistan Riyali", 234, 315, "11.490", "11.560"},
        {"\xDDngiliz Sterlini", 212, 287, "57.050", "57.400"}, {"Japon Yeni", 194, 263, "27.910", "28.150"},
        {"\xDDsvi\xE7re Frang\xFD", 206, 279, "53.800", "54.110"}, {"Kanada Dolar\xFD", 203, 275, "31.030", "31.240"},
        {"Norve\xE7 Kronu", 200, 271, "4.2410", "4.2800"}, {"Danimarka Kronu", 209, 283, "6.7010", "6.7450"},
        {"\xDDsve\xE7 Kronu", 197, 267, "4.5560", "4.5990"},
    };
    QByteArray bank = "<table>\r\n";
    for (const Line &l : lines) {
        // The name, a line break and two blanks, which the reader skips before counting.
        QByteArray row = QByteArray(l.name) + "\r\n  ";
        // buy - 1 dots put the buy figure at position buy: for the dollar, 193 dots and 43.120 in
        // bytes 194 to 199.
        QByteArray behind = QByteArray(l.buy - 1, '.') + l.buyText;
        // The padding fills up to sell - 1: for the dollar 263 - 1 - 199 = 63 more dots, so 43.310
        // starts at byte 263.
        behind += QByteArray(l.sell - 1 - behind.size(), '.') + l.sellText;
        bank += row + behind + "</td>\r\n";
    }
    bank += "</table>\r\n";
    // This source divides its yen, as DividesYen says.
    m_server->setPage("/banka/vakifbank", bank);
    const UpdateResult vakif = run(VakifBank);
    QCOMPARE(vakif.outcome, RunOutcome::Stored);
    QCOMPARE(vakif.rows[EURO].buy, u"50.012"_qs);
    QCOMPARE(vakif.rows[USD].sell, u"43.310"_qs);
    QCOMPARE(vakif.rows[JPY].buy, u"0.2791"_qs); // per 100 yen on the page
    QCOMPARE(vakif.rows[JPY].sell, u"0.2815"_qs);
    QCOMPARE(vakif.rows[NOK].buy, u"4.2410"_qs);
    QCOMPARE(vakif.rows[SEK].sell, u"4.5990"_qs);
    // The run also writes the store: the AUD sell lands under the source's sell section.
    QCOMPARE(store().ReadString(u"VakıfBank Satış"_qs, u"AUD"_qs), u"28.900"_qs);

    // The bulletin: buy at 1 and sell at 14 behind the label.
    const QByteArray bulletin =
        "<pre>\r\n"
        "USD  1 ABD DOLARI                43.102       43.180       43.072       43.245\r\n"
        "EUR  1 EURO                      50.044       50.134       50.009       50.209\r\n"
        "AUD  1 AVUSTRALYA DOLARI         28.412       28.597       28.310       28.769\r\n"
        "SAR  1 SUUD\xDD ARAB\xDDSTAN R\xDDYAL\xDD  11.493       11.514       11.286       11.687\r\n"
        "GBP  1 \xDDNG\xDDL\xDDZ STERL\xDDN\xDD        57.080       57.380       57.040       57.466\r\n"
        "JPY  100 JAPON YEN\xDD              27.902       28.087       27.750       28.277\r\n"
        "CHF  1 \xDDSV\xDD\xC7RE FRANGI          53.780       53.880       53.700       54.000\r\n"
        "CAD  1 KANADA DOLARI             31.020       31.160       30.950       31.280\r\n"
        "NOK  1 NORVE\xC7 KRONU              4.2400       4.2690       4.2300       4.2900\r\n"
        "DKK  1 DAN\xDDMARKA KRONU           6.7000       6.7330       6.6950       6.7500\r\n"
        "SEK  1 \xDDSVE\xC7 KRONU               4.5550       4.5860       4.5400       4.6000\r\n"
        "</pre>\r\n";
    // No XML is served, so the Tcmb run falls back to this HTML page at the default date's path.
    m_server->setPage(SampleBulletinPath.toLatin1(), bulletin);
    const UpdateResult tcmb = run(Tcmb);
    QCOMPARE(tcmb.outcome, RunOutcome::Stored);
    // The sell figure starts 14 bytes behind the buy's start: 43.102 takes six bytes and seven
    // blanks follow it.
    QCOMPARE(tcmb.rows[USD].buy, u"43.102"_qs);
    QCOMPARE(tcmb.rows[USD].sell, u"43.180"_qs);
    QCOMPARE(tcmb.rows[SAR].buy, u"11.493"_qs);
    // The bulletin quotes 100 yen: 27.902 / 100 gives 0.27902.
    QCOMPARE(tcmb.rows[JPY].buy, u"0.27902"_qs);
    QCOMPARE(tcmb.rows[JPY].sell, u"0.28087"_qs);
    QCOMPARE(tcmb.rows[SEK].sell, u"4.5860"_qs);

    // The gold page: buy 125 and sell 199 bytes behind "Çeyrek Altın", seven bytes each.
    QByteArray gold;
    // Offsets are again 1-based positions behind the label, and each figure here is seven bytes
    // wide.
    const struct { const char *label; int buy; int sell; const char *buyText; const char *sellText; } kinds[] = {
        {"Ata Cumhuriyet", 129, 206, "24110.0", "24350.0"}, {"\xC7" "eyrek Alt\xFDn", 125, 199, "9412.00", "9590.00"},
        {"Gremse Alt\xFDn", 125, 200, "94120.0", "95900.0"}, {"Gram Alt\xFDn (Has)", 133, 211, "5780.12", "5795.40"},
        {"Hamit Alt\xFDn", 123, 197, "38800.0", "39550.0"}, {"Re\xFE" "at Alt\xFDn", 123, 197, "38900.0", "39650.0"},
        {"Tam Alt\xFDn", 119, 191, "37640.0", "38360.0"}, {"Yar\xFDm Alt\xFDn", 123, 197, "18820.0", "19180.0"},
        {"14 Ayar Alt\xFDn", 127, 202, "3330.00", "3560.00"}, {"18 Ayar Alt\xFDn", 127, 202, "4290.00", "4500.00"},
        {"22 Ayar Bilezik", 131, 208, "5270.00", "5500.00"},
    };
    for (const auto &k : kinds) {
        // Dashes as filler; the label is followed directly by them, with no blank to skip.
        QByteArray behind = QByteArray(k.buy - 1, '-') + k.buyText;
        behind += QByteArray(k.sell - 1 - behind.size(), '-') + k.sellText;
        gold += QByteArray(k.label) + behind + "\r\n";
    }
    // The trailing <end> keeps the last figure off the page's final byte, which Take never reads.
    m_server->setPage("/fiyat", gold + "<end>");
    const UpdateResult prices = run(Gold);
    QCOMPARE(prices.outcome, RunOutcome::Stored);
    // Gold rows follow GoldKeys: 1 is the second kind, 3 the fourth, 10 the last.
    QCOMPARE(prices.rows[1].buy, u"9412.00"_qs);
    QCOMPARE(prices.rows[3].sell, u"5795.40"_qs);
    QCOMPARE(prices.rows[10].buy, u"5270.00"_qs);
    QCOMPARE(store().ReadString(u"Altın Satış"_qs, u"Gram Altın (Has)"_qs), u"5795.40"_qs);
}

void TestReaders::bankRun_data()
{
    QTest::addColumn<int>("bank");
    // One data row per Banks entry, named after it; the value is the entry's index.
    for (int i = 0; i < int(std::size(Banks)); ++i)
        QTest::newRow(Banks[i].name) << i;
}

// A good run from the sample pages on disk, then a second one with the same pages.
void TestReaders::bankRun()
{
    QFETCH(int, bank);
    const BankSource &source = Banks[bank];
    // Pages come from the files on disk, so expected values come from BankQuotes through
    // ExpectedBankValue.
    serveSampleFiles();

    const UpdateResult result = run(source.source);
    QCOMPARE(result.outcome, RunOutcome::Stored);
    QCOMPARE(result.source, source.source);

    // Each page once: the bank's own (the dollar's) first, then the borrowed one.
    QStringList expectedPaths{QString::fromUtf8(source.page)};
    // Sources that borrow rows ask for the second page only after their own.
    if (source.borrowed)
        expectedPaths << QString::fromUtf8(source.borrowed);
    QCOMPARE(requestedPaths(), expectedPaths);
    // downloads counts pages fetched, and one kept-alive connection serves both of them.
    QCOMPARE(result.downloads, expectedPaths.size());
    QCOMPARE(m_server->connectionCount(), 1);

    const QString word = QString::fromUtf8(source.word);
    for (int row = 0; row < Sources::RowCount; ++row) {
        const Quote expected = ExpectedBankValue(source, row);
        QCOMPARE(result.rows[row].buy, FromWin1254(expected.buy));
        QCOMPARE(result.rows[row].sell, FromWin1254(expected.sell));
        QCOMPARE(result.rows[row].trend, Trend::None); // nothing stored to move from
        QCOMPARE(store().ReadString(word + u" Alış"_qs, RowKeys[row]), FromWin1254(expected.buy));
        QCOMPARE(store().ReadString(word + u" Satış"_qs, RowKeys[row]), FromWin1254(expected.sell));
    }
    QCOMPARE(store().ReadString(QString::fromUtf8(source.stamp), u"Tarih"_qs), ShortDateText(result.stampDate));
    QCOMPARE(store().ReadString(QString::fromUtf8(source.stamp), u"Saat"_qs), LongTimeText(result.stampTime));
    // Bank stamps carry the date of the run, while Tcmb stamps carry the bulletin's date.
    QCOMPARE(result.stampDate, QDate::currentDate());

    m_server->clearRecords();
    // The same pages again: each buy equals the stored one, so all eleven trends are Unchanged,
    // and the same pages are asked for in the same order.
    QCOMPARE(trends(run(source.source)), QList<Trend>(11, Trend::Unchanged));
    QCOMPARE(requestedPaths(), expectedPaths);
}

void TestReaders::freeMarketFigures()
{
    // The fresh figures are read with '.', the program's one separator.
    m_server->setPage("/banka", BankPage(BankQuotes(QStringLiteral("/banka"))));
    const UpdateResult result = run(FreeMarket);

    QCOMPARE(result.outcome, RunOutcome::Stored);
    // The sample dollar figures come back as printed, read with '.' as separator.
    QCOMPARE(result.rows[USD].buy, u"1.5123"_qs);
    QCOMPARE(result.rows[USD].sell, u"1.5196"_qs);
    QCOMPARE(store().ReadString(u"Serbest Piyasa Alış"_qs, u"USD"_qs), u"1.5123"_qs);
    QCOMPARE(store().ReadString(u"Serbest Piyasa Satış"_qs, u"USD"_qs), u"1.5196"_qs);
    QCOMPARE(store().ReadString(u"SerbestPiyasa Son Güncelleme"_qs, u"Tarih"_qs), ShortDateText(QDate::currentDate()));
}

void TestReaders::yen_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<QByteArray>("buy");
    QTest::addColumn<QByteArray>("sell");
    QTest::addColumn<QString>("shownBuy");
    QTest::addColumn<QString>("shownSell");

    // Index 1 divides by 100: 1.6420 becomes 0.01642 and 1.6580 becomes 0.01658, trailing zeros
    // dropped.
    QTest::newRow("Garanti divides by 100") << 1 << QByteArray("1.6420") << QByteArray("1.6580") << u"0.01642"_qs << u"0.01658"_qs;
    // Index 8 keeps the yen as the page prints it.
    QTest::newRow("HalkBank keeps the figure") << 8 << QByteArray("0.0164") << QByteArray("0.0166") << u"0.0164"_qs << u"0.0166"_qs;
    // Index 10 keeps all six decimals: nothing is rounded to four.
    QTest::newRow("FinansBank keeps a long figure") << 10 << QByteArray("0.016425") << QByteArray("0.016611") << u"0.016425"_qs
                                                    << u"0.016611"_qs;
    // Index 5 takes its yen from the page PageOf names and divides it: 1.6523 gives 0.016523.
    QTest::newRow("YapıKredi divides İşBank's yen") << 5 << QByteArray("1.6523") << QByteArray("1.6634") << u"0.016523"_qs
                                                    << u"0.016634"_qs;
    // Index 7: 1.6000 / 100 prints as 0.016 and 1.6100 / 100 as 0.0161.
    QTest::newRow("TEB divides Garanti's yen") << 7 << QByteArray("1.6000") << QByteArray("1.6100") << u"0.016"_qs << u"0.0161"_qs;
}

void TestReaders::yen()
{
    QFETCH(int, bank);
    QFETCH(QByteArray, buy);
    QFETCH(QByteArray, sell);
    QFETCH(QString, shownBuy);
    QFETCH(QString, shownSell);
    const BankSource &source = Banks[bank];
    // Every bank page is served, so borrowed rows are found whichever source runs.
    for (const QString &path : BankPagePaths())
        m_server->setPage(path.toLatin1(), BankPage(BankQuotes(path)));
    // The yen is replaced on the page it is read from, which for a borrowing source is the other
    // page.
    Quotes quotes = BankQuotes(PageOf(source, JPY));
    quotes[u"JPY"_qs] = {buy, sell};
    m_server->setPage(PageOf(source, JPY).toLatin1(), BankPage(quotes));

    const UpdateResult result = run(source.source);
    QCOMPARE(result.rows[JPY].buy, shownBuy);
    QCOMPARE(result.rows[JPY].sell, shownSell);
    const QString word = QString::fromUtf8(source.word);
    QCOMPARE(store().ReadString(word + u" Alış"_qs, u"JPY"_qs), shownBuy);
    QCOMPARE(store().ReadString(word + u" Satış"_qs, u"JPY"_qs), shownSell);
    if (source.source == Teb) {
        // TEB's Swiss franc comes from Garanti's page too, and is not divided.
        QCOMPARE(store().ReadString(word + u" Alış"_qs, u"CHF"_qs),
                 FromWin1254(BankQuotes(u"/banka/garanti"_qs).value(u"CHF"_qs).buy));
    }
}

void TestReaders::trendImagesFollowStoredBuyValues()
{
    Quotes quotes = BankQuotes(QStringLiteral("/banka"));
    // Moves of exactly 0.001, decided in long double: unchanged and rose.
    quotes[u"SAR"_qs].buy = "0.7014";
    // Stored below: SAR 0.7004 against 0.7014 and CHF 2.0130 against 2.0140 differ by 0.001 in
    // text, yet the expected trends are Unchanged for one and Rose for the other, as long double
    // arithmetic decides them.
    quotes[u"CHF"_qs].buy = "2.0140";
    m_server->setPage("/banka", BankPage(quotes));
    // Earlier figures are written straight into the store so the run has something to compare each
    // buy with.
    RateStore rates = store();
    rates.WriteString(u"Serbest Piyasa Alış"_qs, u"SAR"_qs, u"0.7004"_qs);
    rates.WriteString(u"Serbest Piyasa Alış"_qs, u"CHF"_qs, u"2.0130"_qs);
    rates.WriteString(u"Serbest Piyasa Alış"_qs, u"EURO"_qs, u"9.9999"_qs);   // fell
    rates.WriteString(u"Serbest Piyasa Alış"_qs, u"USD"_qs, u"1.5123"_qs);    // unchanged
    rates.WriteString(u"Serbest Piyasa Alış"_qs, u"GBP"_qs, u"abc"_qs);       // unreadable: nothing to compare
    rates.WriteString(u"Serbest Piyasa Satış"_qs, u"AUD"_qs, u"0.0001"_qs);   // sells are never compared
    // Only this buy counts for AUD's trend; the 0.0001 sell written above is never compared.
    rates.WriteString(u"Serbest Piyasa Alış"_qs, u"AUD"_qs, u"1.3802"_qs);

    const UpdateResult result = run(FreeMarket);
    QCOMPARE(result.outcome, RunOutcome::Stored);
    QCOMPARE(result.rows[EURO].trend, Trend::Fell);
    QCOMPARE(result.rows[USD].trend, Trend::Unchanged);
    QCOMPARE(result.rows[AUD].trend, Trend::Unchanged);
    // An unreadable stored figure gives None for its row, not a failed run.
    QCOMPARE(result.rows[GBP].trend, Trend::None);
    QCOMPARE(result.rows[SAR].trend, Trend::Unchanged);
    QCOMPARE(result.rows[CHF].trend, Trend::Rose);
    QCOMPARE(result.rows[CAD].trend, Trend::None); // never stored
}

void TestReaders::wholeFigures_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("buy");  // as the page prints it
    QTest::addColumn<QByteArray>("sell");
    QTest::addColumn<QString>("storedBuy");
    QTest::addColumn<QString>("storedSell");

    // Each row prints a figure of a given width on the page and expects it stored whole.
    QTest::newRow("bank, seven characters") << int(FreeMarket) << u"USD"_qs << QByteArray("32.6989") << QByteArray("32.7412")
                                            << u"32.6989"_qs << u"32.7412"_qs;
    // 2.18 is four bytes in a wider field: the blanks behind it must not be kept.
    QTest::newRow("bank, short") << int(FreeMarket) << u"NOK"_qs << QByteArray("2.164") << QByteArray("2.18")
                                 << u"2.164"_qs << u"2.18"_qs;
    // A dividing source's yen of seven characters: 20.2286 / 100 gives 0.202286, no digit lost.
    QTest::newRow("bank yen per 100, seven characters") << int(Garanti) << u"JPY"_qs << QByteArray("20.2286")
                                                        << QByteArray("20.3625") << u"0.202286"_qs << u"0.203625"_qs;
    // Gold figures may be eight bytes wide.
    QTest::newRow("gold, eight characters") << int(Gold) << u"Gremse Altın"_qs << QByteArray("24110.25")
                                            << QByteArray("24350.75") << u"24110.25"_qs << u"24350.75"_qs;
    QTest::newRow("gold, short") << int(Gold) << u"Çeyrek Altın"_qs << QByteArray("9412") << QByteArray("9590.5")
                                 << u"9412"_qs << u"9590.5"_qs;
    // Tcmb's HTML page, read because no XML is served.
    QTest::newRow("bulletin page, seven characters") << int(Tcmb) << u"USD"_qs << QByteArray("32.1843")
                                                     << QByteArray("32.2423") << u"32.1843"_qs << u"32.2423"_qs;
    QTest::newRow("bulletin page, short") << int(Tcmb) << u"NOK"_qs << QByteArray("2.984") << QByteArray("3.0041")
                                          << u"2.984"_qs << u"3.0041"_qs;
    QTest::newRow("bulletin page yen, seven characters") << int(Tcmb) << u"JPY"_qs << QByteArray("20.2286")
                                                         << QByteArray("20.3625") << u"0.202286"_qs << u"0.203625"_qs;
}

// A figure is taken whole however wide the page's field is: no digit cut off,
// no blank kept behind a short one.
void TestReaders::wholeFigures()
{
    QFETCH(int, source);
    QFETCH(QString, key);
    QFETCH(QByteArray, buy);
    QFETCH(QByteArray, sell);
    QFETCH(QString, storedBuy);
    QFETCH(QString, storedSell);

    // Gold and bank pages are served at the source's own path; Tcmb's at the sample bulletin path,
    // which the run asks for after the XML.
    QString path = Sources::At(source).pagePath.toString();
    if (source == Gold) {
        Quotes quotes = GoldQuotes();
        quotes[key] = {buy, sell};
        m_server->setPage(path.toLatin1(), GoldPage(quotes));
    } else if (source == Tcmb) {
        Quotes quotes = BulletinQuotes();
        quotes[key] = {buy, sell};
        m_server->setPage(SampleBulletinPath.toLatin1(), BulletinPage(quotes));
    } else {
        Quotes quotes = BankQuotes(path);
        quotes[key] = {buy, sell};
        m_server->setPage(path.toLatin1(), BankPage(quotes));
    }

    const UpdateResult result = run(source);
    QCOMPARE(result.outcome, RunOutcome::Stored);
    // The row index is the key's position in the sheet the source fills.
    const int row = int((source == Gold ? GoldKeys : RowKeys).indexOf(key));
    QCOMPARE(result.rows[row].buy, storedBuy);
    QCOMPARE(result.rows[row].sell, storedSell);
    const Sources::Source &s = Sources::At(source);
    // Section names come from the source table, so the same check covers bank, gold and Tcmb
    // sections.
    QCOMPARE(store().ReadString(s.buySection(), key), storedBuy);
    QCOMPARE(store().ReadString(s.sellSection(), key), storedSell);
}

void TestReaders::pageEndingEarly()
{
    // The page stops a little after SEK's buy figure: its sell figure is empty. An
    // empty figure would read back as 0, so the run is refused and the figures
    // stored before stay as they were.
    store().WriteString(u"FinansBank Satış"_qs, u"SEK"_qs, u"0.2110"_qs);
    // The store file exists before the run, so an unchanged file shows nothing was written, not
    // merely that nothing was created.
    const QByteArray before = [&] {
        QFile f(store().filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QByteArray page = BankPage(BankQuotes(u"/banka/finansbank"_qs));
    const QByteArray sek = ToWin1254(u"İsveç Kronu");
    page.truncate(page.indexOf(sek) + sek.size() + 10 + 197 + 6 + 20);
    m_server->setPage("/banka/finansbank", page);
    const UpdateResult result = run(FinansBank);

    // BadFigure rather than NoRates: the rows were found, but one figure was empty.
    QCOMPARE(result.outcome, RunOutcome::BadFigure);
    QCOMPARE(trends(result), QList<Trend>(11, Trend::None));
    QFile after(store().filePath());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestReaders::pageCutInsideAFigure_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("badRow");

    // Each page ends `kept` bytes into its last row's sell figure. The reader never
    // sees a page's last byte: it is left with one byte less of the figure.
    const auto cutInside = [](const QByteArray &page, const QByteArray &name, const QByteArray &figure, int kept) {
        // The figure is searched for behind its row's name, so an equal figure on an earlier row
        // is not the one cut.
        const qsizetype at = page.indexOf(figure, page.indexOf(name) + name.size());
        Q_ASSERT(at > 0);
        // kept bytes of the figure stay on the page; the reader sees kept - 1 of them, since a
        // page's last byte is never read.
        return page.left(at + kept);
    };
    const QByteArray halkBank = BankPage(BankQuotes(u"/banka/halkbank"_qs));
    const QByteArray sek = BankQuotes(u"/banka/halkbank"_qs).value(u"SEK"_qs).sell;
    // Kept 5 of the SEK sell: the reader is left with four bytes of it.
    QTest::newRow("bank page, cut inside the decimals") << int(HalkBank) << u"/banka/halkbank"_qs
                                                        << cutInside(halkBank, "\xDDsve\xE7 Kronu", sek, 5) << int(SEK);
    // Kept 3: the reader sees two bytes, the third one left on the page's unread last byte.
    QTest::newRow("bank page, cut behind the point") << int(HalkBank) << u"/banka/halkbank"_qs
                                                     << cutInside(halkBank, "\xDDsve\xE7 Kronu", sek, 3) << int(SEK);
    // 51.5000 kept to 51., seen as 51: a number that runs into the end is refused even when it
    // looks whole.
    QTest::newRow("gold page, cut before the point") << int(Gold) << u"/fiyat"_qs
                                                     << cutInside(GoldPage(GoldQuotes()), "22 Ayar Bilezik", "51.5000", 3)
                                                     << 10;
    // 0.2119 kept to 0.21, seen as 0.2.
    QTest::newRow("bulletin page") << int(Tcmb) << SampleBulletinPath
                                   << cutInside(BulletinPage(BulletinQuotes()), "1 \xDDSVE\xC7 KRONU", "0.2119", 4)
                                   << int(SEK);
}

// A page cut off in transfer ends inside a figure: the part before the cut is
// no figure, and nothing of the run is stored.
void TestReaders::pageCutInsideAFigure()
{
    QFETCH(int, source);
    QFETCH(QString, path);
    QFETCH(QByteArray, page);
    QFETCH(int, badRow);
    // Written to one section whatever the source, only so a store file exists whose bytes can be
    // compared.
    store().WriteString(u"HalkBank Satış"_qs, u"SEK"_qs, u"0.2110"_qs);
    const QByteArray before = storeBytes();
    m_server->setPage(path.toLatin1(), page);

    const UpdateResult result = run(source);
    QCOMPARE(result.outcome, RunOutcome::BadFigure);
    // badRow names the row whose figure was cut, and error carries the reason.
    QCOMPARE(result.badRow, badRow);
    QVERIFY2(result.error.contains(u"ends in a figure"_qs), qPrintable(result.error));
    QCOMPARE(storeBytes(), before);
}

void TestReaders::implausibleFigure_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("storedBuy"); // the dollar's
    QTest::addColumn<QByteArray>("buy");    // on the page; empty: the 2024 XML bulletin's 32.1843
    QTest::addColumn<RunOutcome>("outcome");
    QTest::addColumn<Trend>("trend");

    // Stored 50, page 0.04: 0.04 / 50 = 0.0008 is under a thousandth, so the run is refused.
    QTest::newRow("far below") << int(FreeMarket) << u"50"_qs << QByteArray("0.04") << RunOutcome::Implausible << Trend::None;
    // 99999 / 50 is about 2000, over a thousand times.
    QTest::newRow("far above") << int(FreeMarket) << u"50"_qs << QByteArray("99999") << RunOutcome::Implausible << Trend::None;
    // 0.05 / 50 is exactly a thousandth, still inside the bounds: stored, and the trend Fell.
    QTest::newRow("a thousandth is still believed") << int(FreeMarket) << u"50"_qs << QByteArray("0.05")
                                                    << RunOutcome::Stored << Trend::Fell;
    // 50000 / 50 is exactly a thousandfold: stored, and the trend Rose.
    QTest::newRow("a thousandfold is still believed") << int(FreeMarket) << u"50"_qs << QByteArray("50000")
                                                      << RunOutcome::Stored << Trend::Rose;
    // The XML's 32.1843 against a stored 0.0321 is a little over a thousand times.
    QTest::newRow("central bank, far above") << int(Tcmb) << u"0.0321"_qs << QByteArray() << RunOutcome::Implausible
                                             << Trend::None;
}

// A figure over a thousand times or under a thousandth of the stored one is a
// page gone wrong: the run stores nothing and tells the row.
void TestReaders::implausibleFigure()
{
    QFETCH(int, source);
    QFETCH(QString, storedBuy);
    QFETCH(QByteArray, buy);
    QFETCH(RunOutcome, outcome);
    QFETCH(Trend, trend);
    const Sources::Source &s = Sources::At(source);
    // The stored dollar is the figure the page's is measured against; the stored euro gives a
    // second row whose trend the Stored rows check.
    store().WriteString(s.buySection(), u"USD"_qs, storedBuy);
    store().WriteString(s.buySection(), u"EURO"_qs, u"2.0512"_qs);
    const QByteArray before = storeBytes();
    QDate date = SampleBulletinDate;
    if (source == Tcmb) {
        // Tcmb reads the unmodified XML fixture at ModernDate, whose dollar buy is 32.1843.
        m_server->setPage(ModernXmlPath.toLatin1(), ModernXml());
        date = ModernDate;
    } else {
        Quotes quotes = BankQuotes(u"/banka"_qs);
        quotes[u"USD"_qs].buy = buy;
        m_server->setPage("/banka", BankPage(quotes));
    }

    const UpdateResult result = run(source, m_server->hostPort(), date);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.rows[USD].trend, trend);
    if (outcome == RunOutcome::Implausible) {
        QCOMPARE(result.badRow, int(USD));
        // An implausible row clears every trend, not just the dollar's.
        QVERIFY(!result.trendsKnown());
        QCOMPARE(trends(result), QList<Trend>(11, Trend::None));
        QCOMPARE(storeBytes(), before);
    } else {
        QCOMPARE(result.rows[EURO].trend, Trend::Unchanged);
        // A believed figure is stored exactly as printed.
        QCOMPARE(store().ReadString(s.buySection(), u"USD"_qs), QString::fromLatin1(buy));
    }
}

void TestReaders::noRates_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::newRow("empty page") << QByteArray();
    Quotes withoutDollar = BankQuotes(QStringLiteral("/banka/isbank"));
    withoutDollar.remove(u"USD"_qs);
    // Without the dollar row the page counts as having no rates, though the other rows are there.
    QTest::newRow("page without the dollar row") << BankPage(withoutDollar);
}

void TestReaders::noRates()
{
    QFETCH(QByteArray, page);
    m_server->setPage("/banka/isbank", page);
    const UpdateResult result = run(IsBank);

    QCOMPARE(result.outcome, RunOutcome::NoRates);
    QVERIFY(!result.trendsKnown());
    // Only the source's own page was fetched.
    QCOMPARE(requestedPaths(), QStringList{u"/banka/isbank"_qs});
    // No store file is created.
    QVERIFY(!QFile::exists(store().filePath()));
}

void TestReaders::notANumber_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("buy");
    QTest::addColumn<int>("badRow");

    // Index 0's GBP with a comma: the number runs on after 2, so the row is refused instead of
    // read as 2.
    QTest::newRow("GBP with a comma") << 0 << u"GBP"_qs << QByteArray("2,2710") << int(GBP);
    QTest::newRow("EURO empty") << 0 << u"EURO"_qs << QByteArray("") << int(EURO);
    // Index 1's yen: a letter inside the figure.
    QTest::newRow("a yen that is not a number") << 1 << u"JPY"_qs << QByteArray("1.6x20") << int(JPY);
    QTest::newRow("SAR with two points") << 2 << u"SAR"_qs << QByteArray("0.4.15") << int(SAR);
    // Index 2's dollar: a sign before the digits is no number.
    QTest::newRow("the dollar with a sign") << 2 << u"USD"_qs << QByteArray("+1.512") << int(USD);
}

// Nothing of the run is stored, and no picture is known: a page with one bad
// figure is not trusted for the others.
void TestReaders::notANumber()
{
    QFETCH(int, bank);
    QFETCH(QString, key);
    QFETCH(QByteArray, buy);
    QFETCH(int, badRow);
    const BankSource &source = Banks[bank];
    Quotes quotes = BankQuotes(QString::fromUtf8(source.page));
    quotes[key].buy = buy;
    m_server->setPage(source.page, BankPage(quotes));

    const UpdateResult result = run(source.source);
    QCOMPARE(result.outcome, RunOutcome::BadFigure);
    QCOMPARE(result.badRow, badRow);
    QVERIFY(!result.trendsKnown());
    QCOMPARE(trends(result), QList<Trend>(11, Trend::None));
    // The store did not exist before, and BadFigure leaves it that way.
    QVERIFY(!QFile::exists(store().filePath()));
}

void TestReaders::downloadFailure_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("requests"); // -1: the client may try again
    // requests is how many the server must have recorded; -1 accepts any nonzero count, since the
    // client may retry a closed connection.
    QTest::newRow("404") << u"404"_qs << 1;
    QTest::newRow("connection closed without an answer") << u"close"_qs << -1;
    // No request reaches m_server, since the run connects to a port with no listener.
    QTest::newRow("no server") << u"dead"_qs << 0;
    // Stalled past the 300 ms time-out set below: one request.
    QTest::newRow("server stalls past the time-out") << u"stall"_qs << 1;
    // The second page fails after the first succeeded: two requests, and still nothing stored.
    QTest::newRow("the borrowed page fails") << u"second"_qs << 2;
}

void TestReaders::downloadFailure()
{
    QFETCH(QString, failure);
    QFETCH(int, requests);
    const QByteArray page = BankPage(BankQuotes(QStringLiteral("/banka/vakifbank")));
    QString hostPort = m_server->hostPort();
    // The braces give the TestHttpResponse's status, body, content type and mode in turn.
    if (failure == u"close"_qs)
        m_server->setResponse("/banka/vakifbank", {200, page, "text/html", TestHttpResponse::Mode::CloseEarly});
    if (failure == u"stall"_qs) {
        // A short time-out so the stall row ends quickly; init restores 15000 for the next test.
        m_httpTimeoutMs = 300;
        m_server->setResponse("/banka/vakifbank", {200, page, "text/html", TestHttpResponse::Mode::Stall});
    }
    if (failure == u"dead"_qs)
        hostPort = u"127.0.0.1:"_qs + QString::number(DeadPort());
    // AkBank's page is served, Garanti's (for its riyal) answers 500.
    const bool second = failure == u"second"_qs;
    // This source borrows its riyal from the second page, which answers 500.
    if (second) {
        m_server->setPage("/banka/akbank", BankPage(BankQuotes(QStringLiteral("/banka/akbank"))));
        m_server->setPage("/banka/garanti", "Sunucu hatasi", 500);
    }

    const UpdateResult result = run(second ? AkBank : VakifBank, hostPort);
    QCOMPARE(result.outcome, RunOutcome::DownloadFailed);
    QVERIFY(!result.error.isEmpty());
    if (requests >= 0)
        QCOMPARE(m_server->requests().size(), requests);
    else
        QVERIFY(!m_server->requests().isEmpty());
    // No failure leaves a store file behind.
    QVERIFY(!QFile::exists(store().filePath()));
}

void TestReaders::stopFlag_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("stopAtRequest"); // 0: set before the run
    QTest::addColumn<QStringList>("requests");

    // Ziraat's yen comes from İşBank's page: a stop during its own page's download
    // keeps the second from being asked for.
    QTest::newRow("bank, during the first of two pages") << int(Ziraat) << 1 << QStringList{u"/banka/ziraat"_qs};
    QTest::newRow("bank, before the run") << int(Ziraat) << 0 << QStringList{};
    // The missing XML's HTML page is a download of its own, not asked for after a stop.
    QTest::newRow("central bank, during the XML download") << int(Tcmb) << 1 << QStringList{SampleBulletinXmlPath};
    // Stopped during the second request: both were asked for, yet nothing is stored.
    QTest::newRow("central bank, during the HTML download") << int(Tcmb) << 2
                                                             << QStringList{SampleBulletinXmlPath, SampleBulletinPath};
    QTest::newRow("central bank, before the run") << int(Tcmb) << 0 << QStringList{};
    QTest::newRow("gold, during the download") << int(Gold) << 1 << QStringList{u"/fiyat"_qs};
    QTest::newRow("gold, before the run") << int(Gold) << 0 << QStringList{};
}

void TestReaders::stopFlag()
{
    QFETCH(int, source);
    QFETCH(int, stopAtRequest);
    QFETCH(QStringList, requests);

    QByteArray page = GoldPage(GoldQuotes());
    if (source == Ziraat)
        page = BankPage(BankQuotes(QStringLiteral("/banka/ziraat")));
    if (source == Tcmb)
        page = BulletinPage(BulletinQuotes());
    auto served = std::make_shared<std::atomic<int>>(0);
    // The handler counts requests and asks for the stop while answering the stopAtRequest-th one,
    // so the run sees it mid-download. It holds its own shared_ptr to the stop source and an
    // atomic counter shared by its copies.
    m_server->setHandler([served, page, stopAtRequest, stop = m_stop](const TestHttpRequest &request) {
        // The close query arrives while this download is under way.
        if (++*served == stopAtRequest)
            stop->request_stop();
        // XML requests answer 404, so a Tcmb run goes on to the HTML page unless stopped first.
        if (request.path.endsWith(".xml"))
            return TestHttpResponse{404, "Yok"};
        return TestHttpResponse{200, page};
    });
    // Row 0 never matches the counter, whose first value is 1, so the stop is requested here
    // instead.
    if (stopAtRequest == 0)
        m_stop->request_stop();

    const UpdateResult result = run(source);
    // A stop after the page arrived still gives Stopped, never a stored run.
    QCOMPARE(result.outcome, RunOutcome::Stopped);
    QVERIFY(!result.trendsKnown());
    QCOMPARE(requestedPaths(), requests);
    QVERIFY(!QFile::exists(store().filePath()));
}

void TestReaders::storeWriteRefused()
{
    // A store path below a plain file cannot be written, whoever runs the test.
    QFile blocker(m_dir->filePath(QStringLiteral("plain")));
    // A plain file named plain makes plain/Kurlar.INI impossible to create, whatever the file
    // permissions.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_server->setPage("/banka/teb", BankPage(BankQuotes(QStringLiteral("/banka/teb"))));
    // This source also reads rows from the second page, so both must be served for the run to
    // reach the store.
    m_server->setPage("/banka/garanti", BankPage(BankQuotes(QStringLiteral("/banka/garanti"))));

    const UpdateResult result = run(Teb, m_server->hostPort(), {}, m_dir->filePath(QStringLiteral("plain/Kurlar.INI ")));
    QCOMPARE(result.outcome, RunOutcome::StoreFailed);
    // The error text names the write failure.
    QVERIFY(result.error.startsWith(u"Unable to write to "_qs));
    QVERIFY(!result.trendsKnown());
}

// A run without a store asks nothing of the server and writes nowhere.
void TestReaders::noStore()
{
    serveSampleFiles();
    RunContext context;
    // If the run called this get, the outcome would be a download failure, not StoreFailed.
    context.get = [](const QString &, const QString &, QDeadlineTimer) -> QByteArray { throw HttpError("asked"); };
    // The context is otherwise left at its defaults, with no store path.
    const UpdateResult result = RunUpdate(AkBank, context);
    QCOMPARE(result.outcome, RunOutcome::StoreFailed);
    QVERIFY(m_server->requests().isEmpty());
}

// Each run replaces the store once, with all its figures and its stamp.
void TestReaders::oneReplacementPerRun()
{
    serveSampleFiles();
    // Counts renames onto Kurlar.INI in the test's directory.
    RenameCounter renames(m_dir->path());
    QVERIFY(renames.isValid());
    for (const int source : {int(Tcmb), int(FreeMarket), int(AkBank), int(Gold)})
        QVERIFY(run(source).stored());
    // Four runs, four replacements: one per run, however many sections each writes.
    QCOMPARE(renames.count("Kurlar.INI"), 4);
    QCOMPARE(storedKeys(u"AkBank Alış"_qs).size(), 11);
    // The gold stamp section holds exactly Tarih and Saat.
    QCOMPARE(storedKeys(u"Altın Son Güncelleme"_qs).size(), 2);
}

void TestReaders::tcmbRun_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("xmlPath");
    QTest::addColumn<QString>("path");
    QTest::newRow("24 March 2010") << SampleBulletinDate << SampleBulletinXmlPath << SampleBulletinPath;
    // A second date, whose HTML page the test serves itself, checks the paths are built from the
    // date given.
    QTest::newRow("5 January 2009") << QDate(2009, 1, 5) << u"/kurlar/200901/05012009.xml"_qs
                                    << u"/kurlar/200901/05012009.html"_qs;
}

// A server without the XML bulletin: its HTML page of the same date is read.
void TestReaders::tcmbRun()
{
    QFETCH(QDate, date);
    QFETCH(QString, xmlPath);
    QFETCH(QString, path);
    serveSampleFiles();
    // The sample files serve only the default date's HTML page.
    if (path != SampleBulletinPath)
        m_server->setPage(path.toLatin1(), BulletinPage(BulletinQuotes()));

    const UpdateResult result = run(Tcmb, m_server->hostPort(), date);
    QCOMPARE(result.outcome, RunOutcome::Stored);
    // XML first, then the HTML page of the same date, over one connection.
    QCOMPARE(requestedPaths(), (QStringList{xmlPath, path}));
    QCOMPARE(result.downloads, 2);
    QCOMPARE(m_server->connectionCount(), 1);

    // The stamp is the bulletin's date with the time the run was started.
    QCOMPARE(result.stampDate, date);
    // The time is the run's start time, not the time the page was read.
    QCOMPARE(result.stampTime, QTime(14, 5, 9));
    QCOMPARE(store().ReadString(u"Son Güncelleme"_qs, u"Tarih"_qs), ShortDateText(date));
    QCOMPARE(store().ReadString(u"Son Güncelleme"_qs, u"Saat"_qs), LongTimeText(QTime(14, 5, 9)));

    const Quotes quotes = BulletinQuotes();
    for (int row = 0; row < Sources::RowCount; ++row) {
        QString buy = FromWin1254(quotes.value(RowKeys[row]).buy);
        QString sell = FromWin1254(quotes.value(RowKeys[row]).sell);
        if (row == JPY) {
            // Checks the sample's yen before swapping in the divided figures: 1.6523 / 100 =
            // 0.016523.
            QCOMPARE(buy, u"1.6523"_qs);
            buy = u"0.016523"_qs;
            sell = u"0.016634"_qs;
        }
        QCOMPARE(result.rows[row].buy, buy);
        QCOMPARE(result.rows[row].sell, sell);
        QCOMPARE(result.rows[row].trend, Trend::None);
        QCOMPARE(store().ReadString(u"Merkez Bankası Alış"_qs, RowKeys[row]), buy);
        QCOMPARE(store().ReadString(u"Merkez Bankası Satış"_qs, RowKeys[row]), sell);
    }
    QCOMPARE(result.rows[USD].buy, u"1.5123"_qs);
    QCOMPARE(result.rows[USD].sell, u"1.5196"_qs);

    // A second run over the same page finds every buy unchanged.
    QCOMPARE(trends(run(Tcmb, m_server->hostPort(), date)), QList<Trend>(11, Trend::Unchanged));
}

// A first run into an empty store writes the stamp, then every buy figure and
// every sell figure, each section in the order the program has always written it.
void TestReaders::tcmbFileLayout()
{
    serveSampleFiles();
    QVERIFY(run(Tcmb).stored());
    QFile file(store().filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Exact bytes: CRLF line ends, section names in Windows-1254, the stamp section first, keys in
    // this fixed order, and the yen already divided.
    const QByteArray expected =
        "[Son G\xFCncelleme]\r\nTarih=" + ToWin1254(ShortDateText(SampleBulletinDate)) + "\r\nSaat="
        + ToWin1254(LongTimeText(QTime(14, 5, 9))) + "\r\n"
        "[Merkez Bankas\xFD Al\xFD\xFE]\r\nEURO=2.0511\r\nUSD=1.5123\r\nAUD=1.3780\r\nSAR=0.4029\r\nGBP=2.2649\r\n"
        "JPY=0.016523\r\nCHF=1.4209\r\nCAD=1.4787\r\nNOK=0.2551\r\nDKK=0.2754\r\nSEK=0.2098\r\n"
        "[Merkez Bankas\xFD Sat\xFD\xFE]\r\nEURO=2.0610\r\nUSD=1.5196\r\nAUD=1.3870\r\nSAR=0.4052\r\nGBP=2.2767\r\n"
        "JPY=0.016634\r\nCHF=1.4302\r\nCAD=1.4854\r\nNOK=0.2568\r\nDKK=0.2768\r\nSEK=0.2119\r\n";
    QCOMPARE(file.readAll(), expected);
}

void TestReaders::tcmbNotFound_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("requests");
    QTest::addColumn<RunOutcome>("outcome");
    // Only the server's own "not found", for the XML and the HTML page, means
    // there is no bulletin for the date.
    QTest::newRow("no bulletin for a Sunday (404 twice)") << u"404"_qs << 2 << RunOutcome::NoBulletin;
    // A 500 on the XML ends the run at once: the HTML page is not asked for.
    QTest::newRow("server error (500)") << u"500"_qs << 1 << RunOutcome::DownloadFailed;
    QTest::newRow("no server") << u"dead"_qs << 0 << RunOutcome::DownloadFailed;
    QTest::newRow("connection closed without an answer") << u"close"_qs << -1 << RunOutcome::DownloadFailed;
}

// Earlier figures and the stamp of the last good run survive a date without a
// bulletin and a server that fails: the store keeps every byte.
void TestReaders::tcmbNotFound()
{
    QFETCH(QString, failure);
    QFETCH(int, requests);
    QFETCH(RunOutcome, outcome);
    // A stamp and a figure from a last good run, whose bytes must survive.
    store().WriteString(u"Son Güncelleme"_qs, u"Tarih"_qs, ShortDateText(QDate(2010, 3, 19)));
    store().WriteString(u"Merkez Bankası Alış"_qs, u"USD"_qs, u"1.4000"_qs);
    const QByteArray before = storeBytes();
    QString hostPort = m_server->hostPort();
    if (failure == u"dead"_qs)
        hostPort = u"127.0.0.1:"_qs + QString::number(DeadPort());
    // CloseEarly on the XML path of the requested date.
    if (failure == u"close"_qs)
        m_server->setResponse("/kurlar/201003/21032010.xml", {200, {}, "text/html", TestHttpResponse::Mode::CloseEarly});
    if (failure == u"500"_qs)
        m_server->setPage("/kurlar/201003/21032010.xml", "Sunucu hatasi", 500);

    // The requested date's paths are set only by the rows above; for the 404 row neither is
    // served.
    const UpdateResult result = run(Tcmb, hostPort, QDate(2010, 3, 21));
    QCOMPARE(result.outcome, outcome);
    if (requests >= 0)
        QCOMPARE(m_server->requests().size(), requests);
    else
        QVERIFY(!m_server->requests().isEmpty());
    if (failure == u"404"_qs)
        QCOMPARE(requestedPaths(), (QStringList{u"/kurlar/201003/21032010.xml"_qs, u"/kurlar/201003/21032010.html"_qs}));
    QCOMPARE(storeBytes(), before);
}

void TestReaders::tcmbBulletin_data()
{
    QTest::addColumn<TestHttpResponse>("xml");
    QTest::addColumn<TestHttpResponse>("html");
    QTest::addColumn<RunOutcome>("outcome");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("badRow");
    QTest::addColumn<QDate>("publishedDate"); // OtherDate: the date the XML carries
    QTest::addColumn<QStringList>("buys"); // stored, by sheet row

    const TestHttpResponse missing{404, "Yok"};
    const QStringList xmlOnly{ModernXmlPath};
    const QStringList both{ModernXmlPath, ModernHtmlPath};
    const QStringList none;
    // Builds an HTML bulletin response: an empty key leaves the sample as it is, a null buy
    // removes the row, and anything else, even an empty but non-null buy, replaces the row's
    // figures.
    const auto page = [](const QString &key, const QByteArray &buy, const QByteArray &sell) {
        Quotes quotes = BulletinQuotes();
        // isNull tells QByteArray() apart from "": the first removes the row, the second prints an
        // empty buy.
        if (buy.isNull())
            quotes.remove(key);
        else if (!key.isEmpty())
            quotes[key] = {buy, sell};
        return TestHttpResponse{200, BulletinPage(quotes)};
    };

    // The XML alone suffices: the HTML path is never requested, and the buys are the fixture's,
    // the yen already divided.
    QTest::newRow("XML") << TestHttpResponse{200, ModernXml(), "application/xml"} << missing << RunOutcome::Stored
                         << xmlOnly << -1 << QDate()
                         << QStringList{u"34.8217"_qs, u"32.1843"_qs, u"8.58248"_qs, u"40.5062"_qs, u"0.202286"_qs,
                                        u"35.4419"_qs, u"23.5671"_qs, u"2.984"_qs, u"21.4028"_qs, u"4.6671"_qs,
                                        u"3.1308"_qs};
    // The HTML route gives the sample bulletin's figures, in sheet-row order.
    QTest::newRow("no XML, the HTML page") << missing << page({}, {}, {}) << RunOutcome::Stored << both << -1 << QDate()
                                           << QStringList{u"2.0511"_qs, u"1.5123"_qs, u"0.4029"_qs, u"2.2649"_qs,
                                                          u"0.016523"_qs, u"1.4209"_qs, u"1.4787"_qs, u"0.2551"_qs,
                                                          u"1.3780"_qs, u"0.2754"_qs, u"0.2098"_qs};
    QTest::newRow("neither") << missing << missing << RunOutcome::NoBulletin << both << -1 << QDate() << none;
    // A well-formed XML of another date is not used, and the date it carries is reported in
    // publishedDate.
    QTest::newRow("XML of another date") << TestHttpResponse{200, Fixture(u"kurlar_201003_24032010.xml"_qs)} << missing
                                         << RunOutcome::OtherDate << xmlOnly << -1 << QDate(2010, 3, 24) << none;
    // Renaming the pound's code leaves the GBP row without a figure.
    QTest::newRow("XML without the pound")
        << TestHttpResponse{200, ModernXml("Kod=\"GBP\" CurrencyCode=\"GBP\"", "Kod=\"GBX\" CurrencyCode=\"GBX\"")}
        << missing << RunOutcome::BadFigure << xmlOnly << int(GBP) << QDate() << none;
    // An empty ForexBuying element is a bad figure, not zero.
    QTest::newRow("XML with an empty riyal buy")
        << TestHttpResponse{200, ModernXml("<ForexBuying>8.58248</ForexBuying>", "<ForexBuying></ForexBuying>")}
        << missing << RunOutcome::BadFigure << xmlOnly << int(SAR) << QDate() << none;
    // A failing XML does not fall back to the HTML page; only a 404 does.
    QTest::newRow("XML answers 500") << TestHttpResponse{500, "Sunucu hatasi"} << page({}, {}, {})
                                     << RunOutcome::DownloadFailed << xmlOnly << -1 << QDate() << none;
    QTest::newRow("no XML, the HTML page answers 500") << missing << TestHttpResponse{500, "Sunucu hatasi"}
                                                       << RunOutcome::DownloadFailed << both << -1 << QDate() << none;
    // Without the dollar the HTML page counts as having no rates, and badRow still names the
    // dollar row.
    QTest::newRow("no XML, the HTML page without the dollar") << missing << page(u"USD"_qs, QByteArray(), {})
                                                              << RunOutcome::NoRates << both << int(USD) << QDate()
                                                              << none;
    // The figure standing under "D.Satış" is no buy figure.
    QTest::newRow("no XML, the HTML page with an empty pound buy") << missing << page(u"GBP"_qs, "", "2.2767")
                                                                   << RunOutcome::BadFigure << both << int(GBP)
                                                                   << QDate() << none;
    // An empty dollar buy is refused the same way as the pound's above.
    QTest::newRow("no XML, the HTML page with an empty dollar buy") << missing << page(u"USD"_qs, "", "1.5196")
                                                                    << RunOutcome::BadFigure << both << int(USD)
                                                                    << QDate() << none;
    // A bad sell figure fails the run just as a bad buy does.
    QTest::newRow("no XML, the HTML page with a franc sell abc") << missing << page(u"CHF"_qs, "1.4209", "abc")
                                                                 << RunOutcome::BadFigure << both << int(CHF)
                                                                 << QDate() << none;
}

// The central bank's bulletin of 15 May 2024 over a loopback server: the XML
// first, its HTML page only when the XML is missing. A run that stores nothing
// leaves every byte of the store, the stamp of the last good run included.
void TestReaders::tcmbBulletin()
{
    QFETCH(TestHttpResponse, xml);
    QFETCH(TestHttpResponse, html);
    QFETCH(RunOutcome, outcome);
    QFETCH(QStringList, requests);
    QFETCH(int, badRow);
    QFETCH(QDate, publishedDate);
    QFETCH(QStringList, buys);

    // A last good run's stamp and dollar, which a failed run must leave byte for byte.
    store().WriteString(u"Son Güncelleme"_qs, u"Tarih"_qs, ShortDateText(QDate(2024, 5, 14)));
    store().WriteString(u"Son Güncelleme"_qs, u"Saat"_qs, LongTimeText(QTime(9, 30, 0)));
    store().WriteString(u"Merkez Bankası Alış"_qs, u"USD"_qs, u"1.5000"_qs);
    const QByteArray before = storeBytes();
    m_server->setResponse(ModernXmlPath.toLatin1(), xml);
    m_server->setResponse(ModernHtmlPath.toLatin1(), html);

    const UpdateResult result = run(Tcmb, m_server->hostPort(), ModernDate);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(requestedPaths(), requests);
    QCOMPARE(result.downloads, requests.size());
    // badRow is -1 when no single row is to blame.
    QCOMPARE(result.badRow, badRow);
    if (outcome == RunOutcome::OtherDate)
        QCOMPARE(result.publishedDate, publishedDate);
    // Every failure outcome shares these checks and returns early.
    if (outcome != RunOutcome::Stored) {
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(trends(result), QList<Trend>(11, Trend::None));
        QCOMPARE(storeBytes(), before);
        return;
    }
    QCOMPARE(result.stampDate, ModernDate);
    QCOMPARE(store().ReadString(u"Son Güncelleme"_qs, u"Tarih"_qs), ShortDateText(ModernDate));
    QCOMPARE(store().ReadString(u"Son Güncelleme"_qs, u"Saat"_qs), LongTimeText(QTime(14, 5, 9)));
    for (int row = 0; row < Sources::RowCount; ++row) {
        QCOMPARE(result.rows[row].buy, buys[row]);
        // Stored USD 1.5000 against 32.1843 rose; every other row had no earlier figure and gets
        // None.
        QCOMPARE(store().ReadString(u"Merkez Bankası Alış"_qs, RowKeys[row]), buys[row]);
        // Only the dollar was stored before.
        QCOMPARE(result.rows[row].trend, row == USD ? Trend::Rose : Trend::None);
    }
}

// Past bulletins are read for the history only: nothing compared, nothing stored.
void TestReaders::figuresWithoutStoring()
{
    m_server->setPage(ModernXmlPath.toLatin1(), ModernXml());
    // storeFigures false and no path: the run only reads.
    const UpdateResult result = run(Tcmb, m_server->hostPort(), ModernDate, {}, false);
    QCOMPARE(result.outcome, RunOutcome::Read);
    QVERIFY(result.hasFigures());
    QVERIFY(!result.trendsKnown());
    QCOMPARE(result.rows[USD].buy, u"32.1843"_qs);
    QCOMPARE(result.rows[JPY].sell, u"0.203625"_qs);
    QCOMPARE(result.rows[SEK].sell, u"3.152"_qs);
    QCOMPARE(trends(result), QList<Trend>(11, Trend::None));
    QCOMPARE(result.stampDate, ModernDate);
    QCOMPARE(requestedPaths(), QStringList{ModernXmlPath});
    // The temporary directory stays empty: no store file and no temporary file.
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void TestReaders::goldRun()
{
    Quotes quotes = GoldQuotes();
    // A changed buy shows the stored value comes from the page served, checked below against the
    // same modified quotes.
    quotes[u"Çeyrek Altın"_qs].buy = "80.0000";
    m_server->setPage("/fiyat", GoldPage(quotes));

    const UpdateResult result = run(Gold);
    QCOMPARE(result.outcome, RunOutcome::Stored);
    QCOMPARE(requestedPaths(), QStringList{u"/fiyat"_qs});
    QCOMPARE(m_server->connectionCount(), 1);

    // An empty store has nothing to compare with.
    QCOMPARE(trends(result), QList<Trend>(11, Trend::None));
    for (int row = 0; row < Sources::RowCount; ++row) {
        const Quote quote = quotes.value(GoldKeys[row]);
        QCOMPARE(result.rows[row].buy, FromWin1254(quote.buy));
        QCOMPARE(result.rows[row].sell, FromWin1254(quote.sell));
        QCOMPARE(store().ReadString(u"Altın Alış"_qs, GoldKeys[row]), FromWin1254(quote.buy));
        QCOMPARE(store().ReadString(u"Altın Satış"_qs, GoldKeys[row]), FromWin1254(quote.sell));
    }
    QCOMPARE(store().ReadString(u"Altın Son Güncelleme"_qs, u"Tarih"_qs), ShortDateText(QDate::currentDate()));

    m_server->clearRecords();
    // The second run reads the same page, so every trend is Unchanged.
    QCOMPARE(trends(run(Gold)), QList<Trend>(11, Trend::Unchanged));
    QCOMPARE(requestedPaths(), QStringList{u"/fiyat"_qs});
}

void TestReaders::goldWithoutFirstKind()
{
    Quotes quotes = GoldQuotes();
    // Without the first kind the page counts as having no rates, like a bank page without its
    // dollar.
    quotes.remove(u"Ata Cumhuriyet"_qs);
    m_server->setPage("/fiyat", GoldPage(quotes));
    QCOMPARE(run(Gold).outcome, RunOutcome::NoRates);
    QVERIFY(!QFile::exists(store().filePath()));
}

// Four sources updated at once, each on a thread of its own with its own client,
// all rewriting the one store file.
void TestReaders::sourcesAtOnce()
{
    serveSampleFiles();
    // Atomic because the four threads may fail at the same time.
    std::atomic<int> failures{0};
    auto start = [&](int source) {
        // Each thread calls run(), which builds its own HttpClient on that thread.
        return QThread::create([this, &failures, source] {
            if (!run(source).stored())
                ++failures;
        });
    };
    std::unique_ptr<QThread> threads[] = {
        std::unique_ptr<QThread>(start(AkBank)),
        std::unique_ptr<QThread>(start(YapiKredi)),
        std::unique_ptr<QThread>(start(Tcmb)),
        std::unique_ptr<QThread>(start(Gold)),
    };
    for (auto &thread : threads)
        thread->start();
    for (auto &thread : threads)
        QVERIFY(thread->wait(60000));
    // Every run reported a stored result.
    QCOMPARE(failures.load(), 0);
    // AkBank and YapıKredi two pages each, the central bank its missing XML and
    // its HTML page, gold one page.
    QCOMPARE(m_server->requests().size(), 2 + 2 + 2 + 1);

    // Full sections for every source show that no run's store replacement dropped another run's
    // figures.
    for (const QString &section : {u"AkBank Alış"_qs, u"AkBank Satış"_qs, u"YapıKredi Alış"_qs, u"YapıKredi Satış"_qs,
                                   u"Merkez Bankası Alış"_qs, u"Merkez Bankası Satış"_qs})
        QCOMPARE(storedKeys(section).size(), 11);
    for (const QString &section : {u"Altın Alış"_qs, u"Altın Satış"_qs})
        QCOMPARE(storedKeys(section).size(), 11);
    for (const QString &section : {u"AkBank Son Güncelleme"_qs, u"YapıKredi Son Güncelleme"_qs, u"Son Güncelleme"_qs,
                                   u"Altın Son Güncelleme"_qs})
        QCOMPARE(storedKeys(section).size(), 2);
    // The riyal borrowed from the other page survived the concurrent writes.
    QCOMPARE(store().ReadString(u"AkBank Alış"_qs, u"SAR"_qs),
             FromWin1254(BankQuotes(u"/banka/garanti"_qs).value(u"SAR"_qs).buy));
}

void TestReaders::otherSourcesUntouched()
{
    serveSampleFiles();
    // Fills every section of every source, so the comparison below covers a full store.
    for (int source = 0; source < Sources::Count; ++source)
        QVERIFY(run(source).stored());

    QFile file(store().filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto before = SectionsOf(file.readAll());
    file.close();
    // 13 sources, each with a buy, a sell and a stamp section.
    QCOMPARE(before.size(), 13 * 3);

    // Ziraat's page moves; its run comes again.
    Quotes moved = BankQuotes(u"/banka/ziraat"_qs);
    // Only the dollar moves on the rerun source's page, so its three sections change and nothing
    // else should.
    moved[u"USD"_qs] = {"1.6000", "1.6100"};
    m_server->setPage("/banka/ziraat", BankPage(moved));
    QVERIFY(run(Ziraat).stored());

    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto after = SectionsOf(file.readAll());
    // The same set of section headers, none added and none lost.
    QCOMPARE(after.keys(), before.keys());
    const QList<QByteArray> own{"[" + ToWin1254(u"Ziraat Alış"_qs) + "]", "[" + ToWin1254(u"Ziraat Satış"_qs) + "]",
                                "[" + ToWin1254(u"Ziraat Son Güncelleme"_qs) + "]"};
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // Header keys keep their carriage return from SectionsOf, so they are trimmed before
        // matching the bare names.
        if (own.contains(it.key().trimmed()))
            continue;
        QCOMPARE(after.value(it.key()), it.value());
    }
    // The new dollar figure reached the store.
    QCOMPARE(store().ReadString(u"Ziraat Alış"_qs, u"USD"_qs), u"1.6000"_qs);
}

QTEST_GUILESS_MAIN(TestReaders)
#include "tst_readers.moc"
