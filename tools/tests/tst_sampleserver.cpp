/*
 * Exercises the sample server on two levels. Most tests call SampleSite::respond directly through
 * get at a fixed clock, so routes, content types, bulletin dates, feeds and figures are checked
 * without sockets. The last three tests instead start a SampleHttpServer on a free local port and
 * talk raw HTTP to it through a QTcpSocket. Figures are checked the way the program's readers take
 * them, by cutting fixed-width text behind a name with PageText, so a page whose layout shifts
 * fails here. completeAnswers splits a socket's growing byte stream into whole answers by
 * Content-Length, and each socket test builds its own server and connection.
 */
#include "sample-server/SampleFigures.h"
#include "sample-server/SampleHttpServer.h"
#include "sample-server/SampleSite.h"

#include "core/fuel/Cities.h"
#include "core/util/NumberSyntax.h"
#include "core/update/BulletinXml.h"
#include "core/update/PageText.h"
#include "common/SamplePages.h"
#include "core/sources/Sources.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

#include <cmath>

namespace {

// Every page is built for the clock passed in, and tests that omit it use this fixed instant, so
// date rules and minute-by-minute figures give the same result on any day the suite runs.
const QDateTime Now(QDate(2026, 12, 9), QTime(14, 7, 30)); // a Wednesday

SampleResponse get(const QByteArray &target, const QDateTime &now = Now)
{
    // Only the fields the site reads here are filled, and the method is always GET, so every route
    // in these tests is reached as a GET.
    SampleRequest request;
    request.method = "GET";
    request.target = target;
    // Splits at the first '?': "/feed/benzin.php?cityid=8&cityid2=1" gives path "/feed/benzin.php"
    // and query "cityid=8&cityid2=1"; with no '?' the whole target is the path and the query stays
    // empty.
    const qsizetype q = target.indexOf('?');
    request.path = q < 0 ? target : target.left(q);
    request.query = q < 0 ? QByteArray() : target.mid(q + 1);
    return SampleSite::respond(request, now);
}

// The figure a reader cuts: `width` bytes at `position` of the trimmed text behind the name.
std::optional<double> cut(const QByteArray &page, QByteArrayView name, int position, int width)
{
    // A zero from FindFirst is taken as the name being absent, and then no figure is cut at all.
    if (PageText::FindFirst(page, name) == 0)
        return std::nullopt;
    // The columns count from the first non-blank character after the name, so blanks between name
    // and figure do not shift positions; ParseNumber then reads the slice with '.' as the decimal
    // point.
    const QByteArrayView behind = PageText::Trim(PageText::CutFrom(page, PageText::NameEnd(page, name)));
    return ParseNumber(QString::fromLatin1(PageText::Take(behind, position, width)), u'.');
}

// The heads of the complete answers at the start of data; a HEAD request's
// answer (at an index in `bodyless`) has no body whatever its Content-Length.
QList<QByteArray> completeAnswers(QByteArray data, const QList<int> &bodyless = {})
{
    // data is taken by value, so answers removed while walking leave the caller's buffer intact,
    // and the caller can rescan it as more bytes arrive.
    QList<QByteArray> heads;
    while (true) {
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return heads;
        const QByteArray head = data.left(end);
        static const QRegularExpression length(QStringLiteral("Content-Length: (\\d+)"));
        // A head without Content-Length gives an empty capture and so a body of zero; with
        // "Content-Length: 3" followed by "abc", the answer spans end + 4 + 3 bytes, the 4 being
        // the blank line.
        const qsizetype body = bodyless.contains(int(heads.size()))
                                   ? 0
                                   : length.match(QString::fromLatin1(head)).captured(1).toLongLong();
        // A partly received answer stops the walk, so only whole answers are counted and the
        // fragment waits for a later call.
        if (data.size() < end + 4 + body)
            return heads;
        heads.append(head);
        data.remove(0, end + 4 + body);
        if (data.isEmpty())
            return heads;
    }
}

} // namespace

// Each slot with a _data twin runs once for every row added there, and the row names show which
// case failed.
class TestSampleServer : public QObject
{
    Q_OBJECT
private slots:
    void bulletinDates_data();
    void bulletinDates();
    void routes_data();
    void routes();
    void fuelFeedForEveryCity();
    void pagesCutByReaders();
    void xmlBulletinAsTheHtmlOne_data();
    void xmlBulletinAsTheHtmlOne();
    void todayXmlIsTheLastWeekday();
    void feedsAsReadersWalkThem();
    void figuresMoveByTheMinute();
    void keepAliveAndPipelining();
    void unchangedPageByItsTag();
    void malformedRequestsAreRefused_data();
    void malformedRequestsAreRefused();
};

void TestSampleServer::bulletinDates_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QDate>("expected");
    // An invalid QDate marks paths the site must refuse; the rows trace the rules: weekdays only,
    // not after the clock's day, not before the new lira's first bulletin, a folder naming the
    // file's own year and month, exact ddMMyyyy digits, a lowercase .html or .xml suffix, and
    // today.xml only directly under /kurlar/.
    const QDate none;
    QTest::newRow("wednesday, today") << QByteArray("/kurlar/202612/09122026.html") << QDate(2026, 12, 9);
    QTest::newRow("friday") << QByteArray("/kurlar/202612/04122026.html") << QDate(2026, 12, 4);
    QTest::newRow("first of the new lira") << QByteArray("/kurlar/200501/03012005.html") << QDate(2005, 1, 3);
    QTest::newRow("leap day") << QByteArray("/kurlar/202402/29022024.html") << QDate(2024, 2, 29);
    QTest::newRow("saturday") << QByteArray("/kurlar/202612/05122026.html") << none;
    QTest::newRow("sunday") << QByteArray("/kurlar/202612/06122026.html") << none;
    QTest::newRow("tomorrow") << QByteArray("/kurlar/202612/10122026.html") << none;
    QTest::newRow("next year") << QByteArray("/kurlar/202701/04012027.html") << none;
    QTest::newRow("before the new lira") << QByteArray("/kurlar/200412/31122004.html") << none;
    QTest::newRow("folder of another month") << QByteArray("/kurlar/202611/09122026.html") << none;
    QTest::newRow("folder of another year") << QByteArray("/kurlar/202512/09122026.html") << none;
    QTest::newRow("no such day") << QByteArray("/kurlar/202502/30022025.html") << none;
    QTest::newRow("month 13") << QByteArray("/kurlar/202613/09132026.html") << none;
    QTest::newRow("short day") << QByteArray("/kurlar/202612/9122026.html") << none;
    QTest::newRow("other suffix") << QByteArray("/kurlar/202612/09122026.htm") << none;
    QTest::newRow("trailing text") << QByteArray("/kurlar/202612/09122026.html/x") << none;
    QTest::newRow("letters") << QByteArray("/kurlar/2026ab/09ab2026.html") << none;
    QTest::newRow("folder only") << QByteArray("/kurlar/202612/") << none;
    QTest::newRow("xml, friday") << QByteArray("/kurlar/202612/04122026.xml") << QDate(2026, 12, 4);
    QTest::newRow("xml, first of the new lira") << QByteArray("/kurlar/200501/03012005.xml") << QDate(2005, 1, 3);
    QTest::newRow("xml, saturday") << QByteArray("/kurlar/202612/05122026.xml") << none;
    QTest::newRow("xml, tomorrow") << QByteArray("/kurlar/202612/10122026.xml") << none;
    QTest::newRow("xml, folder of another month") << QByteArray("/kurlar/202611/09122026.xml") << none;
    QTest::newRow("xml in capitals") << QByteArray("/kurlar/202612/04122026.XML") << none;
    QTest::newRow("today.xml") << QByteArray("/kurlar/today.xml") << QDate(2026, 12, 9);
    QTest::newRow("today.xml in a folder") << QByteArray("/kurlar/202612/today.xml") << none;
    QTest::newRow("today.html") << QByteArray("/kurlar/today.html") << none;
}

void TestSampleServer::bulletinDates()
{
    QFETCH(QByteArray, path);
    QFETCH(QDate, expected);
    // The parser and the full response must agree: a date gives 200 and no date gives 404, so the
    // router cannot serve a path the parser rejects.
    QCOMPARE(SampleSite::bulletinDate(path, Now.date()), expected);
    QCOMPARE(get(path).status, expected.isValid() ? 200 : 404);
}

void TestSampleServer::routes_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    // Every bank page the program knows must be served as windows-1254 HTML, and each row is named
    // by its path.
    for (const QString &path : SamplePages::BankPagePaths())
        QTest::newRow(qPrintable(path))
            << path.toLatin1() << 200 << QByteArray("text/html; charset=windows-1254");
    QTest::newRow("xml bulletin") << QByteArray("/kurlar/202612/04122026.xml") << 200
                                  << QByteArray("text/xml; charset=iso-8859-9");
    QTest::newRow("html bulletin") << QByteArray("/kurlar/202612/04122026.html") << 200
                                   << QByteArray("text/html; charset=windows-1254");
    QTest::newRow("gold") << QByteArray("/fiyat") << 200 << QByteArray("text/html; charset=windows-1254");
    QTest::newRow("ads") << QByteArray("/reklam.xml") << 200 << QByteArray("text/xml; charset=utf-8");
    QTest::newRow("supporters") << QByteArray("/destekleyenler.html") << 200 << QByteArray("text/html; charset=utf-8");
    QTest::newRow("site") << QByteArray("/") << 200 << QByteArray("text/html; charset=utf-8");
    // The query is dropped before routing, while the path stays case-sensitive and must name a
    // known bank.
    QTest::newRow("bank page with a query") << QByteArray("/banka/akbank?x=1") << 200
                                            << QByteArray("text/html; charset=windows-1254");
    QTest::newRow("unknown bank") << QByteArray("/banka/bilinmeyen") << 404 << QByteArray();
    QTest::newRow("bank folder") << QByteArray("/banka/") << 404 << QByteArray();
    QTest::newRow("upper case") << QByteArray("/banka/Garanti") << 404 << QByteArray();
    // Fuel feeds exist only for a city's exact identifier pair; a pair mixed from two cities,
    // empty values or no query all get 404.
    QTest::newRow("fuel, unknown pair") << QByteArray("/feed/benzin.php?cityid=64&cityid2=34") << 404 << QByteArray();
    QTest::newRow("fuel, pair of two cities") << QByteArray("/feed/benzin.php?cityid=8&cityid2=1") << 404
                                              << QByteArray();
    QTest::newRow("fuel, no query") << QByteArray("/feed/benzin.php") << 404 << QByteArray();
    QTest::newRow("fuel, empty identifiers") << QByteArray("/feed/benzin.php?cityid=&cityid2=") << 404
                                             << QByteArray();
    QTest::newRow("unknown") << QByteArray("/yok") << 404 << QByteArray();
}

void TestSampleServer::routes()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    const SampleResponse response = get(target);
    QCOMPARE(response.status, status);
    // Refusals carry a body too; the content type is compared only for pages that are found.
    QVERIFY(!response.body.isEmpty());
    if (status == 200)
        QCOMPARE(response.contentType, contentType);
}

void TestSampleServer::fuelFeedForEveryCity()
{
    // The two "Kırklareli" entries differ only by their identifiers.
    QSet<QByteArray> bodies;
    // Every city's identifier pair must reach a feed, and because the set keeps distinct bodies
    // only, its size matching the city count shows that no two cities share a feed.
    for (const City &city : Cities()) {
        const QByteArray target = "/feed/benzin.php?cityid=" + city.cityId.toLatin1() + "&cityid2=" + city.cityId2.toLatin1();
        const SampleResponse response = get(target);
        QVERIFY2(response.status == 200, target.constData());
        bodies.insert(response.body);
    }
    QCOMPARE(bodies.size(), int(Cities().size()));
}

void TestSampleServer::pagesCutByReaders()
{
    // Each bank source's page is cut exactly as a bank reader would, with each currency's own buy
    // and sell columns and the common BankValueWidth; both figures must parse, be positive and
    // keep buy below sell.
    for (const int source : SamplePages::BankSources()) {
        const Sources::Source &row = Sources::At(source);
        const QByteArray page = get(row.pagePath.toLatin1()).body;
        for (const Sources::Currency &c : Sources::RowCurrencies()) {
            const auto buy = cut(page, c.bankName, c.bankBuyPosition, Sources::BankValueWidth);
            const auto sell = cut(page, c.bankName, c.bankSellPosition, Sources::BankValueWidth);
            const QByteArray what = row.pagePath.toLatin1() + ' ' + c.key.toLatin1();
            QVERIFY2(buy && sell, what.constData());
            QVERIFY2(*buy > 0 && *buy < *sell, what.constData());
            // The yen per 100 where the reader divides it, per yen elsewhere.
            if (c.key == u"JPY")
                QVERIFY2(row.yenDivisor == 100 ? *buy > 10 : *buy < 1, what.constData());
            if (c.key == u"USD")
                QVERIFY2(*buy > 40 && *buy < 60, what.constData()); // the lira of late 2026
        }
    }

    // A past weekday's bulletin is cut with the bulletin labels and the shared bulletin columns,
    // under the same buy-below-sell rule.
    const QByteArray bulletin = get("/kurlar/202612/04122026.html").body;
    for (const Sources::Currency &c : Sources::RowCurrencies()) {
        const auto buy = cut(bulletin, c.bulletinLabel, Sources::BulletinBuyPosition, Sources::BulletinValueWidth);
        const auto sell = cut(bulletin, c.bulletinLabel, Sources::BulletinSellPosition, Sources::BulletinValueWidth);
        QVERIFY2(buy && sell && *buy > 0 && *buy < *sell, c.bulletinLabel.data());
    }

    const QByteArray gold = get("/fiyat").body;
    // gram stays 0 unless the pure-gram kind is found, so a missing or renamed kind fails the band
    // check after the loop.
    double gram = 0;
    for (const Sources::GoldKind &k : Sources::GoldKinds()) {
        const auto buy = cut(gold, k.label, k.buyPosition, Sources::GoldValueWidth);
        const auto sell = cut(gold, k.label, k.sellPosition, Sources::GoldValueWidth);
        QVERIFY2(buy && sell && *buy > 0 && *buy < *sell, k.label.data());
        if (k.key == u"Gram Altın (Has)")
            gram = *buy;
    }
    QVERIFY(gram > 3000 && gram < 15000);
}

void TestSampleServer::xmlBulletinAsTheHtmlOne_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("date");
    // One row is a fixed past bulletin, one is today's bulletin, whose figures move with the
    // clock, and one is an old year with small figures.
    QTest::newRow("past friday") << Now << QDate(2026, 12, 4);
    QTest::newRow("today, moving") << Now << Now.date();
    QTest::newRow("lira of 2010: small figures") << Now << QDate(2010, 3, 24);
}

void TestSampleServer::xmlBulletinAsTheHtmlOne()
{
    QFETCH(QDateTime, now);
    QFETCH(QDate, date);
    // The folder is "/kurlar/" + yyyyMM + "/" + ddMMyyyy of the date, and .xml or .html is
    // appended, giving the same shape of path that bulletinDates accepts.
    const QByteArray folder = "/kurlar/" + date.toString(u"yyyyMM").toLatin1() + '/' + date.toString(u"ddMMyyyy").toLatin1();
    const QByteArray xml = get(folder + ".xml", now).body;
    const QByteArray html = get(folder + ".html", now).body;

    // The bank's shape: ISO-8859-9 names, a bulletin number, the yen per 100, the XDR row without forex figures.
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-9\"?>"));
    // The name is matched as raw single bytes, so the body must carry it in the single-byte
    // encoding its declaration names, not in UTF-8.
    QVERIFY(xml.contains("<Isim>\xDDNG\xDDL\xDDZ STERL\xDDN\xDD</Isim>"));
    QVERIFY(xml.contains(" Bulten_No=\"" + QByteArray::number(date.year()) + '/'));
    QVERIFY(xml.contains("CurrencyCode=\"JPY\">\r\n\t\t\t<Unit>100</Unit>"));
    QVERIFY(xml.contains("CurrencyCode=\"XDR\">"));
    QVERIFY(xml.contains("<ForexBuying/>"));

    // The program's own XML reader must accept the page for that date, and its rows are then
    // matched to Sources::RowCurrencies index for index.
    const BulletinXml bulletin = ReadBulletinXml(xml, date);
    QVERIFY2(bulletin.status == BulletinXml::Status::Ok, qPrintable(bulletin.error));
    static const QRegularExpression written(QStringLiteral("<ForexBuying>(\\d+\\.\\d{1,5})</ForexBuying>"));
    for (std::size_t i = 0; i < Sources::RowCurrencies().size(); ++i) {
        const Sources::Currency &c = Sources::RowCurrencies()[i];
        const double perLabel = c.key == u"JPY" ? 100 : 1; // the html's label is "100 JAPON YENİ"
        const QString what = c.code.toString();
        // Buy and sell are checked alike: each XML figure is compared with the HTML text cut at
        // the matching column.
        for (const auto &[figure, position] : {std::pair{bulletin.rows[i].buy, Sources::BulletinBuyPosition},
                                               std::pair{bulletin.rows[i].sell, Sources::BulletinSellPosition}}) {
            const QByteArrayView behind =
                PageText::Trim(PageText::CutFrom(html, PageText::NameEnd(html, c.bulletinLabel)));
            const QByteArray cutText = PageText::Take(behind, position, Sources::BulletinValueWidth).trimmed();
            const auto cutValue = ParseNumber(QString::fromLatin1(cutText), u'.');
            QVERIFY2(cutValue, qPrintable(what));
            // The html rounds to what fits six characters, the xml to four or five decimals.
            const qsizetype point = cutText.indexOf('.');
            const int cutDecimals = point < 0 ? 0 : int(cutText.size() - point - 1);
            // Allows half a unit in the HTML's last decimal, plus half of 1e-4 for the XML's
            // rounding, plus a float margin: a cut of "43.125" has three decimals, giving 0.0005 +
            // 0.00005 + 1e-9.
            const double tolerance = 0.5 * std::pow(10.0, -cutDecimals) + 0.5e-4 + 1e-9;
            // The figure read from the XML is scaled by perLabel, so the yen is compared per 100,
            // as the HTML label gives it.
            const double xmlValue = figure.toDouble() * perLabel;
            QVERIFY2(std::abs(xmlValue - *cutValue) <= tolerance,
                     qPrintable(what + u' ' + figure + u' ' + QString::fromLatin1(cutText)));
        }
        // As the bank writes them, before the yen's division: four or five decimals, trailing zeros dropped.
        const QString entry = QString::fromLatin1(xml.mid(xml.indexOf("CurrencyCode=\"" + c.code.toLatin1() + '"')));
        const QRegularExpressionMatch m = written.match(entry);
        QVERIFY2(m.hasMatch() && !m.captured(1).endsWith(u'0'), qPrintable(what + u' ' + entry.left(200)));
    }
}

void TestSampleServer::todayXmlIsTheLastWeekday()
{
    // A Friday afternoon; Saturday and Sunday are one and two days later, and Monday is three.
    const QDateTime friday(QDate(2026, 12, 11), QTime(16, 0));
    // Over the weekend today.xml stays Friday's, as published, no longer moving.
    const QByteArray fridays = get("/kurlar/202612/11122026.xml", friday.addDays(1)).body;
    for (const int days : {1, 2}) {
        const QDateTime weekend = friday.addDays(days);
        QCOMPARE(get("/kurlar/today.xml", weekend).body, fridays);
        // The date read back from the page itself, not one passed in, must be Friday's.
        QCOMPARE(ReadBulletinXml(get("/kurlar/today.xml", weekend).body, QDate()).date, QDate(2026, 12, 11));
    }
    const QDateTime monday = friday.addDays(3);
    // On Monday, today.xml is Monday's own bulletin at the same clock and reads as valid against
    // Monday's date.
    QCOMPARE(get("/kurlar/today.xml", monday).body, get("/kurlar/202612/14122026.xml", monday).body);
    QCOMPARE(ReadBulletinXml(get("/kurlar/today.xml", monday).body, QDate(2026, 12, 14)).status, BulletinXml::Status::Ok);
}

void TestSampleServer::feedsAsReadersWalkThem()
{
    // Advertisements: "Reklam"'s children are exactly item1..itemN with the five texts.
    QDomDocument ads;
    // setContent fails on malformed XML, so the feed must parse before its structure is walked.
    QVERIFY(ads.setContent(get("/reklam.xml").body));
    const QDomElement reklam = ads.documentElement();
    QCOMPARE(reklam.tagName(), QStringLiteral("Reklam"));
    QVERIFY(reklam.childNodes().size() >= 3);
    for (int i = 0; i < reklam.childNodes().size(); ++i) {
        const QDomElement item = reklam.childNodes().at(i).toElement();
        // Children must be elements named item1, item2 and so on, in order and with no gaps; any
        // other node turns into a null element and fails the name check.
        QCOMPARE(item.tagName(), QStringLiteral("item%1").arg(i + 1));
        for (const char *child : {"Client", "Link", "Hint", "Renk", "Stil"})
            QVERIFY(!item.firstChildElement(QLatin1String(child)).text().isEmpty());
        QVERIFY(item.firstChildElement(QStringLiteral("Link")).text().startsWith(QStringLiteral("http://")));
    }

    // Fuel: the container is the document element's first child; from the first
    // "item" on, every sibling is a row with a title and a price.
    QDomDocument feed;
    QVERIFY(feed.setContent(get("/feed/benzin.php?cityid=64&cityid2=34R").body));
    const QDomNode container = feed.documentElement().firstChild();
    QVERIFY(container.isElement());
    QDomNode row = container.firstChildElement(QStringLiteral("item"));
    int rows = 0;
    // Two or three digits, a comma, two decimals and " TL", as in "45,60 TL".
    static const QRegularExpression price(QStringLiteral("^\\d{2,3},\\d\\d TL$"));
    QStringList titles;
    // Every sibling after the first item counts as a row, so a trailing node without a priced
    // description fails, and the count must equal the fuel kinds in SampleFigures.
    for (; !row.isNull(); row = row.nextSibling(), ++rows) {
        titles.append(row.firstChildElement(QStringLiteral("title")).text());
        const QString description = row.firstChildElement(QStringLiteral("description")).text();
        QVERIFY2(price.match(description).hasMatch(), qPrintable(description));
    }
    QCOMPARE(rows, int(std::size(SampleFigures::FuelKinds)));
    QVERIFY(titles.contains(QStringLiteral("Kurşunsuz Benzin 95")));
    QVERIFY(titles.contains(QStringLiteral("Motorin")));
    QVERIFY(titles.contains(QStringLiteral("LPG")));
}

void TestSampleServer::figuresMoveByTheMinute()
{
    using SampleFigures::Source;
    // With the clock at half past the minute, twenty seconds later is still the same minute and
    // sixty seconds later is the next one.
    const QDateTime sameMinute = Now.addSecs(20);
    const QDateTime nextMinute = Now.addSecs(60);
    int rose = 0, fell = 0;
    for (const Sources::Currency &c : Sources::RowCurrencies()) {
        const QString key = c.key.toString();
        const auto a = SampleFigures::currency(Source::FreeMarket, key, Now);
        QCOMPARE(SampleFigures::currency(Source::FreeMarket, key, sameMinute).buy, a.buy);
        // Thirty consecutive minutes per currency: each step must stay under 1%, and it counts as
        // a rise or a fall only beyond 0.001, so flat steps count as neither.
        for (int m = 1; m <= 30; ++m) {
            const double b = SampleFigures::currency(Source::FreeMarket, key, Now.addSecs(60 * m)).buy;
            const double before = SampleFigures::currency(Source::FreeMarket, key, Now.addSecs(60 * (m - 1))).buy;
            QVERIFY(std::abs(b / before - 1) < 0.01); // a little, not a jump
            rose += b > before + 0.001;
            fell += b < before - 0.001;
        }
    }
    // Over all currencies the walk must move more than twenty times each way, so figures that only
    // drift one way fail.
    QVERIFY(rose > 20 && fell > 20);
    // The bank page must change between minutes and stay byte-equal within one.
    QVERIFY(get("/banka").body != get("/banka", nextMinute).body);
    QCOMPARE(get("/banka").body, get("/banka", sameMinute).body);

    // A past bulletin stays as published; today's moves with the rest.
    QCOMPARE(get("/kurlar/202612/04122026.html").body, get("/kurlar/202612/04122026.html", nextMinute).body);
    QVERIFY(get("/kurlar/202612/09122026.html").body != get("/kurlar/202612/09122026.html", nextMinute).body);
}

void TestSampleServer::keepAliveAndPipelining()
{
    // The handler answers every request as a GET of its target whatever the method, so the POST's
    // 405 below can only come from the server itself.
    SampleHttpServer server([](const SampleRequest &request) { return get(request.target); });
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(5000));
    // Four requests in one write, answered in order on the same connection.
    socket.write("GET /banka HTTP/1.1\r\nHost: x\r\n\r\n"
                 "GET /yok HTTP/1.1\r\nHost: x\r\n\r\n"
                 "POST /fiyat HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nabcde"
                 "HEAD /fiyat HTTP/1.1\r\nHost: x\r\n\r\n");
    // The five-byte POST body must be consumed for the HEAD behind it to be read; answer 3, the
    // HEAD, is passed as bodyless, and each retry appends new bytes before counting whole answers.
    QByteArray data;
    QTRY_COMPARE_WITH_TIMEOUT((data += socket.readAll(), completeAnswers(data, {3}).size()), 4, 10000);
    const QList<QByteArray> heads = completeAnswers(data, {3});
    QVERIFY(heads[0].startsWith("HTTP/1.1 200 OK"));
    QVERIFY(heads[1].startsWith("HTTP/1.1 404 "));
    QVERIFY(heads[2].startsWith("HTTP/1.1 405 "));
    QVERIFY(heads[3].startsWith("HTTP/1.1 200 OK"));
    // The HEAD's answer comes last and its head ends at the blank line, so any body bytes would
    // follow it.
    QVERIFY2(data.endsWith("\r\n\r\n"), "HEAD answered with a body");
    for (const QByteArray &head : heads)
        QVERIFY(head.contains("Connection: keep-alive"));
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);

    // HTTP/1.0 without keep-alive: one answer, then the server closes.
    data.clear();
    // The server still answers with an HTTP/1.1 status line but marks the answer as closing.
    socket.write("GET /fiyat HTTP/1.0\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT((data += socket.readAll(), socket.state() == QAbstractSocket::UnconnectedState), 10000);
    // Bytes that arrived together with the disconnect are read once more after the loop.
    data += socket.readAll();
    QCOMPARE(completeAnswers(data).size(), 1);
    QVERIFY(data.startsWith("HTTP/1.1 200 OK"));
    QVERIFY(data.contains("Connection: close"));
}

// A page asked for again with the tag it came with: 304, no body; another tag gets the page.
void TestSampleServer::unchangedPageByItsTag()
{
    SampleHttpServer server([](const SampleRequest &request) { return get(request.target); });
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(5000));
    // Sends one GET on the kept connection, with extra header lines before the blank line, then
    // polls every 10 ms until one whole answer arrives or ten seconds pass, and returns whatever
    // was read.
    const auto ask = [&socket](const QByteArray &extra) {
        socket.write("GET /fiyat HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n");
        QByteArray data;
        for (QDeadlineTimer deadline(10000); completeAnswers(data).isEmpty() && !deadline.hasExpired();) {
            QTest::qWait(10);
            data += socket.readAll();
        }
        return data;
    };
    const QByteArray first = ask({});
    // The tag is sixteen lowercase hex digits in quotes, captured with its quotes so it can be
    // sent back as it is.
    static const QRegularExpression etag(QStringLiteral("\r\nETag: (\"[0-9a-f]{16}\")\r\n"));
    const QString tag = etag.match(QString::fromLatin1(first)).captured(1);
    QVERIFY2(!tag.isEmpty(), first.left(300).constData());
    const QByteArray again = ask("If-None-Match: " + tag.toLatin1() + "\r\n");
    QVERIFY2(again.startsWith("HTTP/1.1 304 Not Modified"), again.left(60).constData());
    // A 304 has a zero length and no body, and its ETag must be the last header, repeating the
    // tag.
    QVERIFY(again.contains("\r\nContent-Length: 0\r\n"));
    QVERIFY(again.endsWith("\r\nETag: " + tag.toLatin1() + "\r\n\r\n"));
    QVERIFY(ask("If-None-Match: \"0000000000000000\"\r\n").startsWith("HTTP/1.1 200 OK"));
}

void TestSampleServer::malformedRequestsAreRefused_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("not http") << QByteArray("hello\r\n\r\n") << 400;
    QTest::newRow("http/2 preface") << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << 505;
    QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nbroken\r\n\r\n") << 400;
    QTest::newRow("negative length") << QByteArray("GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << 400;
    // The declared length alone must be refused, since no body bytes follow it.
    QTest::newRow("huge body") << QByteArray("GET / HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n") << 413;
    QTest::newRow("chunked") << QByteArray("GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 501;
    // Ten bytes past MaxHeadBytes in one header value put the head over the limit whatever the
    // other lines add.
    QTest::newRow("oversized head") << "GET / HTTP/1.1\r\nX: " + QByteArray(SampleHttpServer::MaxHeadBytes + 10, 'a')
                                           + "\r\n\r\n"
                                    << 431;
    QTest::newRow("relative target") << QByteArray("GET banka HTTP/1.1\r\n\r\n") << 400;
}

void TestSampleServer::malformedRequestsAreRefused()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    SampleHttpServer server([](const SampleRequest &r) { return get(r.target); });
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(request);
    QByteArray answer;
    // The answer is gathered until the server closes, so a refusal that left the connection open
    // would time out here.
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll(), socket.state() == QAbstractSocket::UnconnectedState), 10000);
    QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status)), answer.left(60).constData());
    QVERIFY(answer.contains("Connection: close"));
}

QTEST_GUILESS_MAIN(TestSampleServer)
#include "tst_sampleserver.moc"
