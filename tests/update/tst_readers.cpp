/*
 * Tests the rate readers (bank pages, the central bank bulletin and gold) against a local
 * TestHttpServer, with a RecordingSink for the screen and a store file in a fresh temporary
 * directory. Each test serves generated or on-disk pages, sometimes with a failure mode or a stop
 * request, and runs one reader through a Run bundle. It then checks the requests the server saw,
 * the sink's event sequence and what the store holds. The usual sequence is one stamp label, 22
 * images, 22 texts, then a radio and a calc event for the bank and bulletin readers. init and
 * cleanup reset the global StopFlag and the decimal separator, because readers and tests change
 * both.
 */
#include "common/RecordingSink.h"
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"

#include "store/DecimalSeparator.h"
#include "store/NumberSyntax.h"
#include "store/RateStore.h"
#include "store/Win1254.h"
#include "update/HttpClient.h"
#include "update/PageText.h"
#include "update/ReaderSink.h"
#include "update/ReaderTables.h"
#include "update/Readers.h"
#include "update/StopFlag.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace SamplePages;

namespace {

// One run's plumbing: a real client (made on the thread that runs), a sink, a context.
struct Run
{
    Run(const QString &hostPort, const QString &storePath)
    {
        context.sink = &sink;
        // The lambda captures this, so a Run must stay where it was built for as long as its
        // context is used. Each run therefore builds it in place and never copies it.
        context.get = [this](const QString &host, const QString &path) { return client.Get(host, path); };
        context.hostPort = hostPort;
        context.storePath = storePath;
    }
    // Records every label, image, text, radio, calc and message call in order, and can filter them
    // by kind.
    RecordingSink sink;
    HttpClient client;
    RunContext context;
};

// Builds an edit's object name from its number, for example 256 gives bsSkinEdit256. Bank edit
// numbers are the row's editBase plus the currency's buy or sell offset.
QString EditName(int number)
{
    return QStringLiteral("bsSkinEdit") + QString::number(number);
}

QString BuySection(const BankReaderRow &row)
{
    return row.source().buySection();
}

QString SellSection(const BankReaderRow &row)
{
    return row.source().sellSection();
}

// Sentinel default for store reads, so that a missing key can be told apart from a key stored with
// an empty value.
const QString Unset = QStringLiteral("<unset>");

// The value a bank reader should end with for a currency: cut from the page the
// row takes it from, the yen divided where the row divides it.
Quote ExpectedBankValue(const BankReaderRow &row, const BankCurrency &currency)
{
    Quote quote = BankQuotes(row.pathFor(currency.key).toString()).value(currency.key.toString());
    // Only rows with a divisor other than 1 change the yen figure. For example, Garanti's 1.6420
    // divided by 100 is formatted as 0.01642. Parsing and formatting always use '.', whatever
    // separator is set, and the result is turned back into bytes to match Quote.
    if (currency.key == u"JPY"_qs && row.jpyDivisor != 1) {
        quote.buy = FormatGeneral(*ParseNumber(FromWin1254(quote.buy), u'.') / row.jpyDivisor, u'.').toLatin1();
        quote.sell = FormatGeneral(*ParseNumber(FromWin1254(quote.sell), u'.') / row.jpyDivisor, u'.').toLatin1();
    }
    return quote;
}

// The bulletin path is a year-and-month folder followed by day, month and year, as 24032010 here
// and 05012009 in tcmbRun_data show.
const QString BulletinPath = QStringLiteral("/kurlar/201003/24032010.html");
const QDate BulletinDate(2010, 3, 24);

// Sections of an INI text with their lines as written, for byte-wise comparison.
QMap<QByteArray, QList<QByteArray>> SectionsOf(const QByteArray &file)
{
    QMap<QByteArray, QList<QByteArray>> sections;
    QByteArray current;
    // Lines before the first header are filed under the empty key, and blank lines are dropped. A
    // header is kept exactly as written, including any '\r' left by splitting on '\n'.
    for (const QByteArray &line : file.split('\n')) {
        if (line.startsWith('['))
            current = line;
        else if (!line.trimmed().isEmpty())
            sections[current].append(line);
    }
    return sections;
}

// Binds an ephemeral localhost port and closes it again, which yields a port with nothing
// listening. Connecting there makes a download fail with no request reaching any server.
quint16 DeadPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class TestReaders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageText_data();
    void pageText();
    void tablesMatchTheirTurkishTexts();
    void samplePagesMatchBuilder();

    void bankRun_data();
    void bankRun();
    void freeMarketFigures();
    void yen_data();
    void yen();
    void trendImagesFollowStoredBuyValues();
    void pageEndingEarly();
    void noRates_data();
    void noRates();
    void notANumber_data();
    void notANumber();
    void downloadFailure_data();
    void downloadFailure();
    void stopFlag_data();
    void stopFlag();
    void storeWriteRefused();

    void tcmbRun_data();
    void tcmbRun();
    void tcmbNotFound_data();
    void tcmbNotFound();
    void tcmbLaterDownloadFails();
    void tcmbNoDollar();

    void goldRun();
    void goldWithoutFirstKind();

    void sourcesAtOnce();
    void otherSourcesUntouched();

private:
    void serveSampleFiles();
    QString storePath() const { return m_dir->filePath(QStringLiteral("Kurlar.INI ")); }
    RateStore store() const { return RateStore(storePath()); }
    QStringList storedKeys(const QString &section) const;
    static QString keysOf(const QStringList &keys) { return keys.join(u','); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHttpServer> m_server;
};

void TestReaders::init()
{
    // init runs before every test function. Each test therefore starts with no stop request, a '.'
    // separator, a 15-second client time-out, an empty directory and a server with no pages.
    StopFlag = false;
    SetDecimalSeparator(u'.');
    HttpClient::setTimeoutMsForTesting(15000);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<TestHttpServer>();
}

void TestReaders::cleanup()
{
    StopFlag = false;
    // The server goes first, so no handler can still be working when the directory it might touch
    // is removed.
    m_server.reset();
    m_dir.reset();
}

void TestReaders::serveSampleFiles()
{
    // Serves the files checked in under tests/data/pages rather than freshly built pages.
    // samplePagesMatchBuilder keeps those files equal to the builder's output.
    const QDir pages(QStringLiteral(TARVENA_TEST_DATA "/pages"));
    QList<QString> paths = BankPagePaths();
    paths << BulletinPath << QStringLiteral("/fiyat");
    for (const QString &path : paths) {
        QFile file(pages.filePath(FileNameFor(path)));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        m_server->setPage(path.toLatin1(), file.readAll());
    }
}

QStringList TestReaders::storedKeys(const QString &section) const
{
    // Candidates are built once: every bank currency key, every gold kind key, then Tarih and
    // Saat. Results come back in this order, which the list comparisons in the tests rely on.
    static const QStringList candidates = [] {
        QStringList keys;
        for (const BankCurrency &currency : BankCurrencies)
            keys << currency.key.toString();
        for (const GoldKind &kind : GoldKinds)
            keys << kind.key.toString();
        return keys << QStringLiteral("Tarih") << QStringLiteral("Saat");
    }();
    QStringList found;
    const RateStore rates = store();
    for (const QString &key : candidates)
        if (rates.ReadString(section, key, Unset) != Unset)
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

    // Positions count from 1 after the trimmed start. In the row behind the trimmed start, the
    // text after N is trimmed to "ab1.5196cd!", and position 3 with width 6 yields 1.5196.
    QTest::newRow("blanks and line breaks behind the name are skipped")
        << QByteArray("<td>ABD Dolar\xFD\r\n\t  1.5123 x</td>") << QByteArray("ABD Dolar\xFD") << 1 << 6 << QByteArray("1.5123");
    // Even with room left in the width, the final byte of the page is not part of the value, so
    // "1.5123" at the very end comes out as 1.512.
    QTest::newRow("the page's last byte is never cut") << QByteArray("N 1.5123") << QByteArray("N") << 1 << 6 << QByteArray("1.512");
    QTest::newRow("first occurrence") << QByteArray("N 111111 N 222222 !") << QByteArray("N") << 1 << 6 << QByteArray("111111");
    QTest::newRow("position behind the trimmed start") << QByteArray("xxN   ab1.5196cd!") << QByteArray("N") << 3 << 6
                                                       << QByteArray("1.5196");
    QTest::newRow("absent name cuts at the name's length") << QByteArray("abcdefghij") << QByteArray("XYZ") << 1 << 6
                                                           << QByteArray("cdefgh");
    QTest::newRow("short text gives a short value") << QByteArray("N 1.5!") << QByteArray("N") << 1 << 6 << QByteArray("1.5");
    QTest::newRow("position past the end gives nothing") << QByteArray("N 1.5123!") << QByteArray("N") << 10 << 6 << QByteArray();
    QTest::newRow("empty page") << QByteArray() << QByteArray("N") << 1 << 6 << QByteArray();
    // Windows-1254 letters at 0xFD and 0xFE stay in the value, while the control byte 0x01 is not
    // taken.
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
    // The same chain a reader uses: find where the name ends, cut from there, trim the leading
    // blanks, then take width bytes from the 1-based position.
    const QByteArrayView text = PageText::Trim(PageText::CutFrom(page, PageText::NameEnd(page, name)));
    QCOMPARE(PageText::Take(text, position, width), value);
}

void TestReaders::tablesMatchTheirTurkishTexts()
{
    const QStringList bankNames{u"ABD Doları"_qs, u"Euro"_qs, u"Avustralya Doları"_qs, u"Suudi Arabistan Riyali"_qs,
                                u"İngiliz Sterlini"_qs, u"Japon Yeni"_qs, u"İsviçre Frangı"_qs, u"Kanada Doları"_qs,
                                u"Norveç Kronu"_qs, u"Danimarka Kronu"_qs, u"İsveç Kronu"_qs};
    QSet<int> offsets;
    for (std::size_t i = 0; i < BankCurrencies.size(); ++i) {
        // Table names are stored as Windows-1254 bytes, so each is compared with the encoded form
        // of its Unicode text, in table order.
        QCOMPARE(BankCurrencies[i].name.toByteArray(), ToWin1254(bankNames[qsizetype(i)]));
        offsets << BankCurrencies[i].buyEditOffset << BankCurrencies[i].sellEditOffset;
    }
    QCOMPARE(offsets.size(), 22);  // every edit of the tab once
    // Together with the count, this means 22 distinct offsets, two per currency, none above 21.
    QCOMPARE(*std::max_element(offsets.cbegin(), offsets.cend()), 21);

    const QStringList tcmbLabels{u"1 EURO"_qs, u"1 ABD DOLARI"_qs, u"1 AVUSTRALYA DOLARI"_qs, u"1 SUUDİ ARABİSTAN RİYALİ"_qs,
                                 u"1 İNGİLİZ STERLİNİ"_qs, u"100 JAPON YENİ"_qs, u"1 İSVİÇRE FRANGI"_qs, u"1 KANADA DOLARI"_qs,
                                 u"1 NORVEÇ KRONU"_qs, u"1 DANİMARKA KRONU"_qs, u"1 İSVEÇ KRONU"_qs};
    for (std::size_t i = 0; i < TcmbCurrencies.size(); ++i)
        QCOMPARE(TcmbCurrencies[i].label.toByteArray(), ToWin1254(tcmbLabels[qsizetype(i)]));
    // Each gold label is simply its key in Windows-1254.
    for (const GoldKind &kind : GoldKinds)
        QCOMPARE(kind.label.toByteArray(), ToWin1254(kind.key));
}

// The files under tests/data/pages are the builder's pages; TARVENA_WRITE_SAMPLE_PAGES=1 rewrites them.
void TestReaders::samplePagesMatchBuilder()
{
    QHash<QString, QByteArray> pages;
    for (const QString &path : BankPagePaths())
        pages.insert(path, BankPage(BankQuotes(path)));
    pages.insert(BulletinPath, BulletinPage(BulletinQuotes()));
    pages.insert(QStringLiteral("/fiyat"), GoldPage(GoldQuotes()));

    const QDir folder(QStringLiteral(TARVENA_TEST_DATA "/pages"));
    // With the variable set to 1, the files are rewritten and the comparison is skipped, so that
    // run proves nothing about them.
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

void TestReaders::bankRun_data()
{
    QTest::addColumn<int>("row");
    // One data row per bank reader row, named by the row's tab text. The row's index is what
    // RunBankPageReader takes.
    for (std::size_t row = 0; row < BankReaderRows.size(); ++row)
        QTest::newRow(BankReaderRows[row].tab.toUtf8().constData()) << int(row);
}

// A good run from the sample pages on disk, then a second one with the same pages.
void TestReaders::bankRun()
{
    QFETCH(int, row);
    const BankReaderRow &reader = BankReaderRows[std::size_t(row)];
    serveSampleFiles();

    Run run(m_server->hostPort(), storePath());
    RunBankPageReader(row, run.context);

    // 22 downloads in table order, buy copy then sell copy, the foreign pages included.
    QStringList expectedPaths;
    for (const BankCurrency &currency : BankCurrencies)
        expectedPaths << reader.pathFor(currency.key).toString() << reader.pathFor(currency.key).toString();
    QStringList paths;
    for (const TestHttpRequest &request : m_server->requests())
        paths << QString::fromLatin1(request.target);
    QCOMPARE(paths, expectedPaths);
    // All 22 downloads reuse one connection to the server.
    QCOMPARE(m_server->connectionCount(), 1);

    const QStringList events = run.sink.events();
    // Breakdown: 1 stamp label, 22 images, 22 texts, then the decimals radio and the calc event.
    QCOMPARE(events.size(), 1 + 22 + 22 + 2);
    QVERIFY2(events.first().startsWith(u"label "_qs + reader.label.toString() + u"=Son Güncelleme Tarihi : "_qs
                                       + ShortDateText(QDate::currentDate()) + u" Saat : "_qs),
             qPrintable(events.first()));
    // Events 45 and 46 are the last two, after the label at 0, images at 1–22 and texts at 23–44.
    QCOMPARE(events.mid(45), (QStringList{u"radio "_qs + reader.decimalsGroup.toString() + u"=3"_qs, u"calc "_qs + QString::number(reader.calcTab)}));
    // Images first (trend order, buy edit then sell edit), then texts in the tab's row order.
    for (std::size_t k = 0; k < BankTrendOrder.size(); ++k) {
        const BankCurrency &currency = BankCurrencies[std::size_t(BankTrendOrder[k])];
        // For k = 0, the first currency in trend order puts its buy image at event 1 and its sell
        // image at event 2. The store is empty on this first run, so every image is 12.
        QCOMPARE(events[qsizetype(1 + 2 * k)], u"image "_qs + EditName(reader.editBase + currency.buyEditOffset) + u"=12"_qs);
        QCOMPARE(events[qsizetype(2 + 2 * k)], u"image "_qs + EditName(reader.editBase + currency.sellEditOffset) + u"=12"_qs);
    }
    for (std::size_t k = 0; k < BankRowOrder.size(); ++k) {
        const BankCurrency &currency = BankCurrencies[std::size_t(BankRowOrder[k])];
        const Quote expected = ExpectedBankValue(reader, currency);
        QCOMPARE(events[qsizetype(23 + 2 * k)], u"text "_qs + EditName(reader.editBase + currency.buyEditOffset) + u'='
                                                    + FromWin1254(expected.buy) + u"  TL"_qs);
        QCOMPARE(events[qsizetype(24 + 2 * k)], u"text "_qs + EditName(reader.editBase + currency.sellEditOffset) + u'='
                                                    + FromWin1254(expected.sell) + u"  TL"_qs);
        // The store keeps the bare figure, while the sink text adds two spaces and TL.
        QCOMPARE(store().ReadString(BuySection(reader), currency.key), FromWin1254(expected.buy));
        QCOMPARE(store().ReadString(SellSection(reader), currency.key), FromWin1254(expected.sell));
    }
    QCOMPARE(store().ReadString(reader.source().stamp, u"Tarih"_qs), ShortDateText(QDate::currentDate()));
    QVERIFY(!store().ReadString(reader.source().stamp, u"Saat"_qs).isEmpty());

    // Same pages, so every buy value equals what the first run stored, and all 22 images become
    // 13.
    Run again(m_server->hostPort(), storePath());
    RunBankPageReader(row, again.context);
    const QStringList images = again.sink.events(u"image"_qs);
    QCOMPARE(images.size(), 22);
    for (const QString &event : images)
        QVERIFY2(event.endsWith(u"=13"_qs), qPrintable(event));
}

void TestReaders::freeMarketFigures()
{
    // The comparison is with '.' even if the separator was left otherwise, and the run sets it back.
    SetDecimalSeparator(u',');
    m_server->setPage("/banka", BankPage(BankQuotes(QStringLiteral("/banka"))));
    Run run(m_server->hostPort(), storePath());
    RunBankPageReader(0, run.context);

    QCOMPARE(DecimalSeparator(), QChar(u'.'));
    // Row 0 reads /banka. Its dollar buy and sell edits are 256 and 246.
    QCOMPARE(run.sink.text(u"bsSkinEdit256"_qs), u"1.5123  TL"_qs);
    QCOMPARE(run.sink.text(u"bsSkinEdit246"_qs), u"1.5196  TL"_qs);
    QCOMPARE(store().ReadString(u"Serbest Piyasa Alış"_qs, u"USD"_qs), u"1.5123"_qs);
    QCOMPARE(store().ReadString(u"Serbest Piyasa Satış"_qs, u"USD"_qs), u"1.5196"_qs);
    QCOMPARE(store().ReadString(u"SerbestPiyasa Son Güncelleme"_qs, u"Tarih"_qs), ShortDateText(QDate::currentDate()));
    QCOMPARE(run.sink.events(u"radio"_qs), QStringList{u"radio bsSkinRadioGroup16=3"_qs});
    QCOMPARE(run.sink.events(u"calc"_qs), QStringList{u"calc 1"_qs});
}

void TestReaders::yen_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("buy");
    QTest::addColumn<QByteArray>("sell");
    QTest::addColumn<QString>("shownBuy");
    QTest::addColumn<QString>("shownSell");

    // Columns: reader row, page buy and sell bytes, then the expected shown and stored figures.
    // 1.6523 / 100 gives 0.016523, and 1.6000 / 100 is formatted without trailing zeros as 0.016.
    QTest::newRow("Garanti divides by 100") << 1 << QByteArray("1.6420") << QByteArray("1.6580") << u"0.01642"_qs << u"0.01658"_qs;
    QTest::newRow("HalkBank takes the cut") << 8 << QByteArray("0.0164") << QByteArray("0.0166") << u"0.0164"_qs << u"0.0166"_qs;
    QTest::newRow("FinansBank takes the cut") << 10 << QByteArray("0.0164") << QByteArray("0.0166") << u"0.0164"_qs << u"0.0166"_qs;
    QTest::newRow("YapıKredi divides İşBank's yen") << 5 << QByteArray("1.6523") << QByteArray("1.6634") << u"0.016523"_qs
                                                    << u"0.016634"_qs;
    QTest::newRow("TEB divides Garanti's yen") << 7 << QByteArray("1.6000") << QByteArray("1.6100") << u"0.016"_qs << u"0.0161"_qs;
}

void TestReaders::yen()
{
    QFETCH(int, row);
    QFETCH(QByteArray, buy);
    QFETCH(QByteArray, sell);
    QFETCH(QString, shownBuy);
    QFETCH(QString, shownSell);
    const BankReaderRow &reader = BankReaderRows[std::size_t(row)];
    for (const QString &path : BankPagePaths())
        m_server->setPage(path.toLatin1(), BankPage(BankQuotes(path)));
    Quotes quotes = BankQuotes(reader.pathFor(u"JPY"_qs).toString());
    quotes[u"JPY"_qs] = {buy, sell};
    // Only the yen's source page is replaced. Every other currency keeps the generated pages
    // served just above.
    m_server->setPage(reader.pathFor(u"JPY"_qs).toLatin1(), BankPage(quotes));

    Run run(m_server->hostPort(), storePath());
    RunBankPageReader(row, run.context);

    // Index 5 is the yen, matching Japon Yeni's place in the name table.
    const BankCurrency &yen = BankCurrencies[5];
    QCOMPARE(run.sink.text(EditName(reader.editBase + yen.buyEditOffset)), shownBuy + u"  TL"_qs);
    QCOMPARE(run.sink.text(EditName(reader.editBase + yen.sellEditOffset)), shownSell + u"  TL"_qs);
    QCOMPARE(store().ReadString(BuySection(reader), u"JPY"_qs), shownBuy);
    QCOMPARE(store().ReadString(SellSection(reader), u"JPY"_qs), shownSell);
    if (row == 7) {
        // TEB's Swiss franc comes from Garanti's page too, and is not divided.
        QCOMPARE(store().ReadString(BuySection(reader), u"CHF"_qs),
                 FromWin1254(BankQuotes(u"/banka/garanti"_qs).value(u"CHF"_qs).buy));
    }
}

void TestReaders::trendImagesFollowStoredBuyValues()
{
    Quotes quotes = BankQuotes(QStringLiteral("/banka"));
    // Moves of exactly 0.001, decided in long double: unchanged and rose.
    quotes[u"SAR"_qs].buy = "0.7014";
    quotes[u"CHF"_qs].buy = "2.0140";
    m_server->setPage("/banka", BankPage(quotes));
    RateStore rates = store();
    rates.WriteString(u"Serbest Piyasa Alış"_qs, u"SAR"_qs, u"0.7004"_qs);
    rates.WriteString(u"Serbest Piyasa Alış"_qs, u"CHF"_qs, u"2.0130"_qs);
    rates.WriteString(u"Serbest Piyasa Alış"_qs, u"EURO"_qs, u"9.9999"_qs);   // fell
    rates.WriteString(u"Serbest Piyasa Alış"_qs, u"USD"_qs, u"1.5123"_qs);    // unchanged
    rates.WriteString(u"Serbest Piyasa Alış"_qs, u"GBP"_qs, u"abc"_qs);       // unreadable: 0, rose
    rates.WriteString(u"Serbest Piyasa Satış"_qs, u"AUD"_qs, u"0.0001"_qs);   // sells are never compared
    rates.WriteString(u"Serbest Piyasa Alış"_qs, u"AUD"_qs, u"1.3802"_qs);

    Run run(m_server->hostPort(), storePath());
    RunBankPageReader(0, run.context);
    // EURO: buy 267, sell 266; USD: 256, 246; AUD: 263, 253.
    QCOMPARE(run.sink.image(u"bsSkinEdit267"_qs), 14);
    QCOMPARE(run.sink.image(u"bsSkinEdit266"_qs), 14);
    QCOMPARE(run.sink.image(u"bsSkinEdit256"_qs), 13);
    QCOMPARE(run.sink.image(u"bsSkinEdit246"_qs), 13);
    QCOMPARE(run.sink.image(u"bsSkinEdit263"_qs), 13);
    QCOMPARE(run.sink.image(u"bsSkinEdit253"_qs), 13);
    QCOMPARE(run.sink.image(u"bsSkinEdit258"_qs), 12);
    QCOMPARE(run.sink.image(u"bsSkinEdit248"_qs), 12);
    const BankReaderRow &reader = BankReaderRows[0];
    for (const BankCurrency &currency : BankCurrencies) {
        const int expected = currency.key == u"SAR"_qs ? 13 : currency.key == u"CHF"_qs ? 12 : -1;
        if (expected < 0)
            continue;
        QCOMPARE(run.sink.image(EditName(reader.editBase + currency.buyEditOffset)), expected);
        QCOMPARE(run.sink.image(EditName(reader.editBase + currency.sellEditOffset)), expected);
    }
}

void TestReaders::pageEndingEarly()
{
    // The page stops a little after SEK's buy figure: its sell value is empty, stored and shown as such.
    QByteArray page = BankPage(BankQuotes(u"/banka/finansbank"_qs));
    const BankCurrency &sek = BankCurrencies[10];
    // Cut point: where SEK's name starts, plus its length, plus 10, the buy position and one value
    // width, plus 20 spare bytes. That leaves the buy figure whole and nothing for the sell
    // figure.
    page.truncate(page.indexOf(sek.name.toByteArray()) + sek.name.size() + 10 + sek.buyPosition + BankValueWidth + 20);
    m_server->setPage("/banka/finansbank", page);
    Run run(m_server->hostPort(), storePath());
    RunBankPageReader(10, run.context);

    // Row 10's editBase is 351. An empty value still gets the TL suffix.
    QCOMPARE(run.sink.text(EditName(351 + sek.sellEditOffset)), u"  TL"_qs);
    QCOMPARE(run.sink.text(EditName(351 + sek.buyEditOffset)), FromWin1254(BankQuotes(u"/banka/finansbank"_qs).value(u"SEK"_qs).buy) + u"  TL"_qs);
    QCOMPARE(store().ReadString(u"FinansBank Satış"_qs, u"SEK"_qs, Unset), QString());
    // The empty stored value does not parse, so the float read falls back to the given default of
    // 7.
    QCOMPARE(store().ReadFloat(u"FinansBank Satış"_qs, u"SEK"_qs, 7), 7.0);
}

void TestReaders::noRates_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::newRow("empty page") << QByteArray();
    Quotes withoutDollar = BankQuotes(QStringLiteral("/banka/isbank"));
    withoutDollar.remove(u"USD"_qs);
    QTest::newRow("page without the dollar row") << BankPage(withoutDollar);
}

void TestReaders::noRates()
{
    QFETCH(QByteArray, page);
    m_server->setPage("/banka/isbank", page);
    Run run(m_server->hostPort(), storePath());
    RunBankPageReader(4, run.context);

    const QStringList events = run.sink.events();
    // With no dollar row the run gives up after the stamp label with a message. All 22 downloads
    // still happen first, and no store file is created.
    QCOMPARE(events.size(), 2);
    QVERIFY(events[0].startsWith(u"label bsSkinStdLabel24=Son Güncelleme Tarihi : "_qs));
    QCOMPARE(events[1], u"message Kur bilgisi yok"_qs);
    QCOMPARE(m_server->requests().size(), 22);
    QVERIFY(!QFile::exists(store().filePath()));
}

void TestReaders::notANumber_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("buy");
    QTest::addColumn<QStringList>("imagedEdits");

    // Serbest Piyasa: EURO 267/266, USD 256/246, AUD 263/253, SAR 257/247.
    QTest::newRow("GBP with a comma ends the run at GBP")
        << 0 << u"GBP"_qs << QByteArray("2,2710")
        << QStringList{u"bsSkinEdit267"_qs, u"bsSkinEdit266"_qs, u"bsSkinEdit256"_qs, u"bsSkinEdit246"_qs,
                       u"bsSkinEdit263"_qs, u"bsSkinEdit253"_qs, u"bsSkinEdit257"_qs, u"bsSkinEdit247"_qs};
    QTest::newRow("EURO empty sets no image") << 0 << u"EURO"_qs << QByteArray("") << QStringList{};
    // Row 1 divides the yen. A non-numeric yen throws before the first image is set.
    QTest::newRow("a yen that is not a number ends before any image") << 1 << u"JPY"_qs << QByteArray("1.6x20") << QStringList{};
}

void TestReaders::notANumber()
{
    QFETCH(int, row);
    QFETCH(QString, key);
    QFETCH(QByteArray, buy);
    QFETCH(QStringList, imagedEdits);
    const BankReaderRow &reader = BankReaderRows[std::size_t(row)];
    Quotes quotes = BankQuotes(reader.pagePath.toString());
    quotes[key].buy = buy;
    m_server->setPage(reader.pagePath.toLatin1(), BankPage(quotes));

    Run run(m_server->hostPort(), storePath());
    // A bad figure throws PageValueError. Nothing is written to the store, and no text or calc
    // event is sent.
    QVERIFY_THROWS_EXCEPTION(PageValueError, RunBankPageReader(row, run.context));

    QStringList edits;
    for (const QString &event : run.sink.events(u"image"_qs)) {
        QVERIFY(event.endsWith(u"=12"_qs));
        // Takes the edit name from an event such as "image bsSkinEdit267=12".
        edits << event.section(u' ', 1).section(u'=', 0, 0);
    }
    QCOMPARE(edits, imagedEdits);
    QVERIFY(run.sink.events(u"text"_qs).isEmpty());
    QVERIFY(run.sink.events(u"calc"_qs).isEmpty());
    QVERIFY(!QFile::exists(store().filePath()));
}

void TestReaders::downloadFailure_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("requests"); // -1: the client may try again
    QTest::newRow("404") << u"404"_qs << 1;
    QTest::newRow("connection closed without an answer") << u"close"_qs << -1;
    QTest::newRow("no server") << u"dead"_qs << 0;
    QTest::newRow("server stalls past the time-out") << u"stall"_qs << 1;
    QTest::newRow("fails at the fifth download") << u"fifth"_qs << 5;
}

void TestReaders::downloadFailure()
{
    QFETCH(QString, failure);
    QFETCH(int, requests);
    const QByteArray page = BankPage(BankQuotes(QStringLiteral("/banka/vakifbank")));
    QString hostPort = m_server->hostPort();
    if (failure == u"close"_qs)
        m_server->setResponse("/banka/vakifbank", {200, page, "text/html", TestHttpResponse::Mode::CloseEarly});
    if (failure == u"stall"_qs) {
        HttpClient::setTimeoutMsForTesting(300);
        m_server->setResponse("/banka/vakifbank", {200, page, "text/html", TestHttpResponse::Mode::Stall});
    }
    if (failure == u"dead"_qs)
        hostPort = u"127.0.0.1:"_qs + QString::number(DeadPort());
    if (failure == u"fifth"_qs) {
        // The counter lives in shared, atomic storage, so every copy of the handler counts the
        // same requests.
        auto served = std::make_shared<std::atomic<int>>(0);
        m_server->setHandler([served, page](const TestHttpRequest &) {
            // Requests 1 to 4 get the page and the fifth gets a 500, so the run fails partway
            // through its downloads.
            return ++*served < 5 ? TestHttpResponse{200, page} : TestHttpResponse{500, "Sunucu hatasi"};
        });
    }

    Run run(hostPort, storePath());
    QVERIFY_THROWS_EXCEPTION(HttpError, RunBankPageReader(9, run.context));
    const QStringList events = run.sink.events();
    // Only the stamp label is sent before the HttpError, and no store file is created in any
    // failure case.
    QCOMPARE(events.size(), 1);
    QVERIFY(events[0].startsWith(u"label bsSkinStdLabel84=Son Güncelleme Tarihi : "_qs));
    if (requests >= 0)
        QCOMPARE(m_server->requests().size(), requests);
    else
        QVERIFY(!m_server->requests().isEmpty());
    QVERIFY(!QFile::exists(store().filePath()));
}

void TestReaders::stopFlag_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<int>("stopAtRequest"); // 0: set before the run
    QTest::addColumn<int>("requests");
    QTest::addColumn<QStringList>("storedSections");

    const QStringList tcmbStamp{u"Son Güncelleme"_qs};
    QTest::newRow("bank, during the downloads") << u"bank"_qs << 3 << 3 << QStringList{};
    QTest::newRow("bank, before the run") << u"bank"_qs << 0 << 0 << QStringList{};
    QTest::newRow("central bank, during the downloads") << u"tcmb"_qs << 7 << 7 << tcmbStamp;
    // The first bulletin download is the one that decides "not found"; it is never skipped.
    QTest::newRow("central bank, before the run") << u"tcmb"_qs << 0 << 1 << tcmbStamp;
    QTest::newRow("gold, during the downloads") << u"gold"_qs << 21 << 21 << QStringList{};
    QTest::newRow("gold, before the run") << u"gold"_qs << 0 << 0 << QStringList{};
}

void TestReaders::stopFlag()
{
    QFETCH(QString, reader);
    QFETCH(int, stopAtRequest);
    QFETCH(int, requests);
    QFETCH(QStringList, storedSections);

    QByteArray page = GoldPage(GoldQuotes());
    if (reader == u"bank"_qs)
        page = BankPage(BankQuotes(QStringLiteral("/banka/ziraat")));
    if (reader == u"tcmb"_qs)
        page = BulletinPage(BulletinQuotes());
    auto served = std::make_shared<std::atomic<int>>(0);
    m_server->setHandler([served, page, stopAtRequest](const TestHttpRequest &) {
        // The close query arrives while this download is under way.
        if (++*served == stopAtRequest)
            StopFlag = true;
        // Every request gets the page, so the only thing that ends a run early is StopFlag.
        return TestHttpResponse{200, page};
    });
    if (stopAtRequest == 0)
        StopFlag = true;

    Run run(m_server->hostPort(), storePath());
    // Only the bulletin reader uses the date. The bank and gold readers ignore it.
    run.context.bulletinDate = BulletinDate;
    if (reader == u"bank"_qs)
        RunBankPageReader(6, run.context);
    else if (reader == u"tcmb"_qs)
        RunTcmbReader(run.context);
    else
        RunGoldReader(run.context);

    // The download that raised the flag completes, and no further one starts. The bulletin reader
    // always makes its first download, even when the flag was set beforehand.
    QCOMPARE(m_server->requests().size(), requests);
    QCOMPARE(run.sink.events().size(), 1);
    QVERIFY(run.sink.events().first().startsWith(u"label "_qs));
    const QStringList sections{u"Ziraat Alış"_qs, u"Ziraat Satış"_qs, u"Ziraat Son Güncelleme"_qs,
                               u"Merkez Bankası Alış"_qs, u"Merkez Bankası Satış"_qs, u"Son Güncelleme"_qs,
                               u"Altın Alış"_qs, u"Altın Satış"_qs, u"Altın Son Güncelleme"_qs};
    QStringList stored;
    for (const QString &section : sections)
        if (!storedKeys(section).isEmpty())
            stored << section;
    // When stopped, the bulletin reader has already written its stamp section. The bank and gold
    // readers leave no section behind.
    QCOMPARE(stored, storedSections);
}

void TestReaders::storeWriteRefused()
{
    // A store path below a plain file cannot be written, whoever runs the test.
    QFile blocker(m_dir->filePath(QStringLiteral("plain")));
    // An empty plain file named "plain" makes plain/Kurlar.INI impossible to create as a path.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_server->setPage("/banka/teb", BankPage(BankQuotes(QStringLiteral("/banka/teb"))));
    m_server->setPage("/banka/garanti", BankPage(BankQuotes(QStringLiteral("/banka/garanti"))));

    Run run(m_server->hostPort(), m_dir->filePath(QStringLiteral("plain/Kurlar.INI ")));
    // Row 7 reads TEB's page plus Garanti's. All 22 images are sent before the write fails, and
    // the texts and calc event never follow.
    QVERIFY_THROWS_EXCEPTION(StoreWriteError, RunBankPageReader(7, run.context));
    QCOMPARE(run.sink.events(u"image"_qs).size(), 22);
    QVERIFY(run.sink.events(u"text"_qs).isEmpty());
    QVERIFY(run.sink.events(u"calc"_qs).isEmpty());
}

void TestReaders::tcmbRun_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("path");
    QTest::newRow("24 March 2010") << BulletinDate << BulletinPath;
    // The path comes from the date: folder 200901, file 05012009.html.
    QTest::newRow("5 January 2009") << QDate(2009, 1, 5) << u"/kurlar/200901/05012009.html"_qs;
}

void TestReaders::tcmbRun()
{
    QFETCH(QDate, date);
    QFETCH(QString, path);
    serveSampleFiles();
    // The second date's page carries the same bulletin content at the path built from that date.
    if (path != BulletinPath)
        m_server->setPage(path.toLatin1(), BulletinPage(BulletinQuotes()));

    Run run(m_server->hostPort(), storePath());
    run.context.bulletinDate = date;
    RunTcmbReader(run.context);

    const QList<TestHttpRequest> requests = m_server->requests();
    // Every one of the 22 downloads fetches the single bulletin page, over one connection.
    QCOMPARE(requests.size(), 22);
    for (const TestHttpRequest &request : requests)
        QCOMPARE(QString::fromLatin1(request.target), path);
    QCOMPARE(m_server->connectionCount(), 1);

    // The stamp is the bulletin's date with the time of the run, in the label and the store.
    QCOMPARE(store().ReadString(u"Son Güncelleme"_qs, u"Tarih"_qs), ShortDateText(date));
    const QStringList events = run.sink.events();
    QCOMPARE(events.size(), 1 + 22 + 22 + 2);
    // The label shows the bulletin's date but the run's own time, read back from the store's Saat.
    QCOMPARE(events.first(), u"label bsSkinStdLabel12=Son Güncelleme Tarihi : "_qs + ShortDateText(date) + u" Saat : "_qs
                                 + store().ReadString(u"Son Güncelleme"_qs, u"Saat"_qs));
    QCOMPARE(events.mid(45), (QStringList{u"radio RGDecimals=3"_qs, u"calc 0"_qs}));

    const Quotes quotes = BulletinQuotes();
    for (std::size_t i = 0; i < TcmbCurrencies.size(); ++i) {
        const TcmbCurrency &currency = TcmbCurrencies[i];
        QString buy = FromWin1254(quotes.value(currency.key.toString()).buy);
        QString sell = FromWin1254(quotes.value(currency.key.toString()).sell);
        // The bulletin quotes the yen per 100, so 1.6523 is stored and shown as 0.016523, and
        // 1.6634 as 0.016634.
        if (currency.key == u"JPY"_qs) {
            QCOMPARE(buy, u"1.6523"_qs);
            buy = u"0.016523"_qs;
            sell = u"0.016634"_qs;
        }
        QCOMPARE(events[qsizetype(1 + 2 * i)], u"image "_qs + currency.buyEdit.toString() + u"=12"_qs);
        QCOMPARE(events[qsizetype(2 + 2 * i)], u"image "_qs + currency.sellEdit.toString() + u"=12"_qs);
        QCOMPARE(events[qsizetype(23 + 2 * i)], u"text "_qs + currency.buyEdit.toString() + u'=' + buy + u"  TL"_qs);
        QCOMPARE(events[qsizetype(24 + 2 * i)], u"text "_qs + currency.sellEdit.toString() + u'=' + sell + u"  TL"_qs);
        QCOMPARE(store().ReadString(u"Merkez Bankası Alış"_qs, currency.key), buy);
        QCOMPARE(store().ReadString(u"Merkez Bankası Satış"_qs, currency.key), sell);
    }
    // us4 and us5 receive 1.5123 and 1.5196, the bulletin's dollar buy and sell figures.
    QCOMPARE(run.sink.text(u"us4"_qs), u"1.5123  TL"_qs);
    QCOMPARE(run.sink.text(u"us5"_qs), u"1.5196  TL"_qs);

    // Re-running with the same date finds the same buy values, so all images are 13.
    Run again(m_server->hostPort(), storePath());
    again.context.bulletinDate = date;
    RunTcmbReader(again.context);
    for (const QString &event : again.sink.events(u"image"_qs))
        QVERIFY2(event.endsWith(u"=13"_qs), qPrintable(event));
    QCOMPARE(again.sink.events(u"image"_qs).size(), 22);
}

void TestReaders::tcmbNotFound_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("requests");
    QTest::newRow("no bulletin for a Sunday (404)") << u"404"_qs << 1;
    QTest::newRow("no server") << u"dead"_qs << 0;
    QTest::newRow("connection closed without an answer") << u"close"_qs << -1;
}

void TestReaders::tcmbNotFound()
{
    QFETCH(QString, failure);
    QFETCH(int, requests);
    // Earlier figures must survive a date without a bulletin.
    store().WriteString(u"Merkez Bankası Alış"_qs, u"USD"_qs, u"1.4000"_qs);
    QString hostPort = m_server->hostPort();
    if (failure == u"dead"_qs)
        hostPort = u"127.0.0.1:"_qs + QString::number(DeadPort());
    if (failure == u"close"_qs)
        m_server->setResponse("/kurlar/201003/21032010.html", {200, {}, "text/html", TestHttpResponse::Mode::CloseEarly});

    Run run(hostPort, storePath());
    run.context.bulletinDate = QDate(2010, 3, 21);
    // A missing bulletin does not throw. It ends in a second label saying that no rate exists for
    // the date.
    RunTcmbReader(run.context);

    const QStringList events = run.sink.events();
    QCOMPARE(events.size(), 2);
    QVERIFY(events[0].startsWith(u"label bsSkinStdLabel12=Son Güncelleme Tarihi : "_qs + ShortDateText(QDate(2010, 3, 21))));
    QCOMPARE(events[1], u"label bsSkinStdLabel12=Bu Tarihe Ait Döviz Kuru Bulunamadı !"_qs);
    if (requests >= 0)
        QCOMPARE(m_server->requests().size(), requests);
    else
        QVERIFY(!m_server->requests().isEmpty());
    // The stamp records the requested date and the run's time, even though nothing was found.
    QCOMPARE(store().ReadString(u"Son Güncelleme"_qs, u"Tarih"_qs), ShortDateText(QDate(2010, 3, 21)));
    QVERIFY(!store().ReadString(u"Son Güncelleme"_qs, u"Saat"_qs).isEmpty());
    QCOMPARE(storedKeys(u"Merkez Bankası Alış"_qs), QStringList{u"USD"_qs});
    QCOMPARE(store().ReadString(u"Merkez Bankası Alış"_qs, u"USD"_qs), u"1.4000"_qs);
    // The sell section was empty before the run and stays empty.
    QVERIFY(storedKeys(u"Merkez Bankası Satış"_qs).isEmpty());
}

void TestReaders::tcmbLaterDownloadFails()
{
    const QByteArray page = BulletinPage(BulletinQuotes());
    auto served = std::make_shared<std::atomic<int>>(0);
    m_server->setHandler([served, page](const TestHttpRequest &) {
        // Only the first request gets the bulletin. The second gets a 404 and ends the run with
        // HttpError.
        return ++*served == 1 ? TestHttpResponse{200, page} : TestHttpResponse{404, "Bulunamadi"};
    });
    Run run(m_server->hostPort(), storePath());
    run.context.bulletinDate = BulletinDate;
    QVERIFY_THROWS_EXCEPTION(HttpError, RunTcmbReader(run.context));

    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(run.sink.events().size(), 1);
    // The stamp is written once the first download succeeds, before any rates are stored.
    QCOMPARE(storedKeys(u"Son Güncelleme"_qs), (QStringList{u"Tarih"_qs, u"Saat"_qs}));
    QVERIFY(storedKeys(u"Merkez Bankası Alış"_qs).isEmpty());
}

void TestReaders::tcmbNoDollar()
{
    Quotes quotes = BulletinQuotes();
    // Without the dollar, the reader sends the message, keeps the stamp and stores no rates.
    quotes.remove(u"USD"_qs);
    m_server->setPage(BulletinPath.toLatin1(), BulletinPage(quotes));
    Run run(m_server->hostPort(), storePath());
    run.context.bulletinDate = BulletinDate;
    RunTcmbReader(run.context);

    const QStringList events = run.sink.events();
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[1], u"message Kur bilgisi yok"_qs);
    QCOMPARE(storedKeys(u"Son Güncelleme"_qs).size(), 2);
    QVERIFY(storedKeys(u"Merkez Bankası Alış"_qs).isEmpty());
}

void TestReaders::goldRun()
{
    Quotes quotes = GoldQuotes();
    // 80 is below Çeyrek Altın's default of 87.413, so its images show a fall (14) on an empty
    // store.
    quotes[u"Çeyrek Altın"_qs].buy = "80.0000";
    m_server->setPage("/fiyat", GoldPage(quotes));
    SetDecimalSeparator(u',');  // the gold reader leaves the separator alone

    Run run(m_server->hostPort(), storePath());
    RunGoldReader(run.context);
    QCOMPARE(DecimalSeparator(), QChar(u','));
    SetDecimalSeparator(u'.');

    // The gold reader fetches /fiyat 22 times over one connection.
    QCOMPARE(m_server->requests().size(), 22);
    for (const TestHttpRequest &request : m_server->requests())
        QCOMPARE(request.target, QByteArray("/fiyat"));
    QCOMPARE(m_server->connectionCount(), 1);

    // An empty store compares with each kind's own default: 80 is below Çeyrek's 87.413,
    // and prices equal to their defaults are unchanged.
    const QList<int> firstImages{12, 14, 12, 13, 13, 12, 13, 13, 13, 13, 13};
    const QStringList events = run.sink.events();
    // The gold reader sends no radio or calc event, so it ends after the 22 texts.
    QCOMPARE(events.size(), 1 + 22 + 22);
    QVERIFY(events[0].startsWith(u"label bsSkinStdLabel144=Son Güncelleme Tarihi : "_qs + ShortDateText(QDate::currentDate())));
    for (std::size_t i = 0; i < GoldKinds.size(); ++i) {
        const GoldKind &kind = GoldKinds[i];
        const Quote quote = quotes.value(kind.key.toString());
        const QString image = u'=' + QString::number(firstImages[qsizetype(i)]);
        QCOMPARE(events[qsizetype(1 + 2 * i)], u"image "_qs + kind.buyEdit.toString() + image);
        QCOMPARE(events[qsizetype(2 + 2 * i)], u"image "_qs + kind.sellEdit.toString() + image);
        QCOMPARE(events[qsizetype(23 + 2 * i)], u"text "_qs + kind.buyEdit.toString() + u'=' + FromWin1254(quote.buy) + u"  TL"_qs);
        QCOMPARE(events[qsizetype(24 + 2 * i)], u"text "_qs + kind.sellEdit.toString() + u'=' + FromWin1254(quote.sell) + u"  TL"_qs);
        QCOMPARE(store().ReadString(u"Altın Alış"_qs, kind.key), FromWin1254(quote.buy));
        QCOMPARE(store().ReadString(u"Altın Satış"_qs, kind.key), FromWin1254(quote.sell));
    }
    QCOMPARE(store().ReadString(u"Altın Son Güncelleme"_qs, u"Tarih"_qs), ShortDateText(QDate::currentDate()));

    Run again(m_server->hostPort(), storePath());
    RunGoldReader(again.context);
    QCOMPARE(again.sink.events(u"image"_qs).size(), 22);
    for (const QString &event : again.sink.events(u"image"_qs))
        QVERIFY2(event.endsWith(u"=13"_qs), qPrintable(event));
}

void TestReaders::goldWithoutFirstKind()
{
    Quotes quotes = GoldQuotes();
    // Without its first kind, the gold page counts as having no rates, and no store file is
    // written.
    quotes.remove(u"Ata Cumhuriyet"_qs);
    m_server->setPage("/fiyat", GoldPage(quotes));
    Run run(m_server->hostPort(), storePath());
    RunGoldReader(run.context);

    QCOMPARE(run.sink.events().size(), 2);
    QCOMPARE(run.sink.events().last(), u"message Kur bilgisi yok"_qs);
    QVERIFY(!QFile::exists(store().filePath()));
}

// Three sources updated at once, each on a thread of its own with its own client,
// all rewriting the one store file.
void TestReaders::sourcesAtOnce()
{
    serveSampleFiles();
    // Atomic because every worker thread may add to it.
    std::atomic<int> failures{0};
    auto start = [&](std::function<void(RunContext &)> reader) {
        // Run is built inside the thread body, so each reader's HttpClient is created and used on
        // its own worker thread.
        return QThread::create([this, &failures, reader] {
            Run run(m_server->hostPort(), storePath());
            run.context.bulletinDate = BulletinDate;
            try {
                reader(run.context);
            } catch (...) {
                ++failures;
            }
        });
    };
    // Bank rows 3 and 5, the bulletin and gold run together, each making 22 requests.
    std::unique_ptr<QThread> threads[] = {
        std::unique_ptr<QThread>(start([](RunContext &context) { RunBankPageReader(3, context); })),
        std::unique_ptr<QThread>(start([](RunContext &context) { RunBankPageReader(5, context); })),
        std::unique_ptr<QThread>(start(RunTcmbReader)),
        std::unique_ptr<QThread>(start(RunGoldReader)),
    };
    for (auto &thread : threads)
        thread->start();
    for (auto &thread : threads)
        QVERIFY(thread->wait(60000));
    QCOMPARE(failures.load(), 0);
    QCOMPARE(m_server->requests().size(), 4 * 22);

    for (const QString &section : {u"AkBank Alış"_qs, u"AkBank Satış"_qs, u"YapıKredi Alış"_qs, u"YapıKredi Satış"_qs,
                                   u"Merkez Bankası Alış"_qs, u"Merkez Bankası Satış"_qs})
        QCOMPARE(storedKeys(section).size(), 11);
    for (const QString &section : {u"Altın Alış"_qs, u"Altın Satış"_qs})
        QCOMPARE(storedKeys(section).size(), 11);
    for (const QString &section : {u"AkBank Son Güncelleme"_qs, u"YapıKredi Son Güncelleme"_qs, u"Son Güncelleme"_qs,
                                   u"Altın Son Güncelleme"_qs})
        QCOMPARE(storedKeys(section).size(), 2);
    // Row 3's SAR figure comes from Garanti's page, which shows that a borrowed page survives
    // concurrent writes.
    QCOMPARE(store().ReadString(u"AkBank Alış"_qs, u"SAR"_qs),
             FromWin1254(BankQuotes(u"/banka/garanti"_qs).value(u"SAR"_qs).buy));
}

void TestReaders::otherSourcesUntouched()
{
    serveSampleFiles();
    auto runAll = [this](int skipRow) {
        // skipRow -1 runs every bank row. Each row gets its own Run.
        for (int row = 0; row < int(BankReaderRows.size()); ++row) {
            if (row == skipRow)
                continue;
            Run run(m_server->hostPort(), storePath());
            RunBankPageReader(row, run.context);
        }
    };
    runAll(-1);
    Run tcmb(m_server->hostPort(), storePath());
    tcmb.context.bulletinDate = BulletinDate;
    RunTcmbReader(tcmb.context);
    Run gold(m_server->hostPort(), storePath());
    RunGoldReader(gold.context);

    QFile file(store().filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto before = SectionsOf(file.readAll());
    file.close();
    // 13 sources, each with a buy, a sell and a stamp section.
    QCOMPARE(before.size(), 13 * 3);

    // Ziraat's page moves; its reader runs again.
    Quotes moved = BankQuotes(u"/banka/ziraat"_qs);
    moved[u"USD"_qs] = {"1.6000", "1.6100"};
    m_server->setPage("/banka/ziraat", BankPage(moved));
    Run ziraat(m_server->hostPort(), storePath());
    RunBankPageReader(6, ziraat.context);

    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto after = SectionsOf(file.readAll());
    QCOMPARE(after.keys(), before.keys());
    const QList<QByteArray> own{"[" + ToWin1254(u"Ziraat Alış"_qs) + "]", "[" + ToWin1254(u"Ziraat Satış"_qs) + "]",
                                "[" + ToWin1254(u"Ziraat Son Güncelleme"_qs) + "]"};
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // Keys are raw header lines that may keep a trailing '\r', so they are trimmed before
        // being matched against Ziraat's own headers.
        if (own.contains(it.key().trimmed()))
            continue;
        // Every other source's lines must match byte for byte, so re-running one reader does not
        // rewrite another's values.
        QCOMPARE(after.value(it.key()), it.value());
    }
    QCOMPARE(store().ReadString(u"Ziraat Alış"_qs, u"USD"_qs), u"1.6000"_qs);
}

QTEST_GUILESS_MAIN(TestReaders)
#include "tst_readers.moc"
