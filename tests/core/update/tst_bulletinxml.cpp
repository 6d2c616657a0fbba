/*
 * Tests the bulletin reader and the figure arithmetic it depends on. DividedByUnit turns a decimal
 * figure text and a power-of-ten unit into the figure for one unit, or into nothing when either
 * input is refused. ReadBulletinXml takes raw bytes and an expected date, where a null date
 * accepts any date. It returns a status, the date it read, an error text and one row per currency.
 * The XML cases are built from one fixture by exact text edits through Modern and ModernEntry, so
 * each case differs from the published file only in the fault it names.
 */
#include "common/Fixture.h"
#include "core/util/Win1254.h"
#include "core/update/BulletinXml.h"
#include "core/update/DecimalText.h"

#include <QFile>
#include <QTest>

#include <optional>

// Registers the status enum as a metatype so it can serve as a test data column and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(BulletinXml::Status)

namespace {

// The ISO-8859-9 bulletin of 15 May 2024, with one or more edits; each must hit.
QByteArray Modern(std::initializer_list<std::pair<QByteArray, QByteArray>> edits = {})
{
    QByteArray xml = Fixture(u"bulletins/kurlar_202405_15052024.xml");
    for (const auto &[from, to] : edits) {
        // An edit that matches nothing aborts the whole run, so a changed fixture cannot silently
        // turn a fault case into the unchanged document.
        if (!xml.contains(from))
            qFatal("edit finds no %s", from.constData());
        // QByteArray::replace changes every occurrence, which is why renaming Tarih_Date below
        // renames the root's opening and closing tags together.
        xml.replace(from, to);
    }
    return xml;
}

// The whole entry of one currency in the modern bulletin.
QByteArray ModernEntry(const char *code)
{
    const QByteArray xml = Modern();
    // Finds the Kod attribute of the currency, then searches back from it for the tab-indented
    // opening tag of its entry.
    const qsizetype start = xml.lastIndexOf("\t<Currency ", xml.indexOf(QByteArray("Kod=\"") + code + '"'));
    // sizeof counts the terminating null, hence the minus one; the slice ends after the closing
    // tag and its CRLF, so removing an entry leaves no empty line behind.
    const qsizetype end = xml.indexOf("</Currency>\r\n", start) + qsizetype(sizeof("</Currency>\r\n") - 1);
    return xml.mid(start, end - start);
}

// Rows in the order of the sheet: EUR USD SAR GBP JPY CHF CAD NOK AUD DKK SEK.
const QStringList ModernBuy{"34.8217", "32.1843", "8.58248", "40.5062", "0.202286", "35.4419",
                            "23.5671", "2.984",   "21.4028", "4.6671",  "3.1308"};
// Selling figures in the same order; like the buying ones, they are already divided by the unit
// and carry no trailing zeros.
const QStringList ModernSell{"34.8845", "32.2423", "8.59795", "40.7174", "0.203625", "35.6697",
                             "23.6734", "3.0041",  "21.5425", "4.6901",  "3.152"};

} // namespace

// Each slot pairs with its _data slot, which QTest runs first to supply the rows.
class TestBulletinXml : public QObject
{
    Q_OBJECT
private slots:
    void dividedByUnit_data();
    void dividedByUnit();
    void readsBulletin_data();
    void readsBulletin();
    void refusesFaults_data();
    void refusesFaults();
};

void TestBulletinXml::dividedByUnit_data()
{
    QTest::addColumn<QByteArray>("figure");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QByteArray>("expected"); // null: refused

    // The point moves left by as many places as the unit has zeros, then surplus zeros go: 1.6523
    // by 100 gives .016523, written 0.016523, and 1200 by 100 gives 12.00, written 12.
    QTest::newRow("yen per 100") << QByteArray("20.2286") << 100 << QByteArray("0.202286");
    QTest::newRow("zeros after the point") << QByteArray("1.6523") << 100 << QByteArray("0.016523");
    QTest::newRow("integer into decimals") << QByteArray("523") << 100 << QByteArray("5.23");
    QTest::newRow("exactly one") << QByteArray("100") << 100 << QByteArray("1");
    QTest::newRow("integer stays integer") << QByteArray("1200") << 100 << QByteArray("12");
    QTest::newRow("unit 1") << QByteArray("1.5") << 1 << QByteArray("1.5");
    QTest::newRow("dropped trailing zero kept short") << QByteArray("3.152") << 1 << QByteArray("3.152");
    QTest::newRow("trailing zero removed") << QByteArray("2.9840") << 1 << QByteArray("2.984");
    QTest::newRow("five decimals by 10") << QByteArray("0.77063") << 10 << QByteArray("0.077063");
    QTest::newRow("unit 1000") << QByteArray("32.6989") << 1000 << QByteArray("0.0326989");
    QTest::newRow("integer by 10") << QByteArray("1234") << 10 << QByteArray("123.4");
    QTest::newRow("plain integer") << QByteArray("1234") << 1 << QByteArray("1234");
    QTest::newRow("leading zeros") << QByteArray("007.50") << 1 << QByteArray("7.5");
    QTest::newRow("trailing point") << QByteArray("5.") << 1 << QByteArray("5");
    QTest::newRow("leading point") << QByteArray(".5") << 1 << QByteArray("0.5");
    // DividedByUnit accepts zero; ReadBulletinXml refuses a zero figure itself, as the zero row of
    // refusesFaults shows.
    QTest::newRow("zero") << QByteArray("0.000") << 100 << QByteArray("0");
    // One billion is the largest power of ten a 32-bit int holds, so the point moves nine places.
    QTest::newRow("largest int power") << QByteArray("20.2286") << 1000000000 << QByteArray("0.0000000202286");

    // A default-constructed QByteArray is null, which dividedByUnit reads as refused; the empty
    // input below is empty but not null, so the two cannot be mixed up.
    const QByteArray refused;
    QTest::newRow("empty") << QByteArray("") << 1 << refused;
    QTest::newRow("point only") << QByteArray(".") << 1 << refused;
    QTest::newRow("two points") << QByteArray("1.2.3") << 1 << refused;
    QTest::newRow("comma") << QByteArray("1,5") << 1 << refused;
    QTest::newRow("minus") << QByteArray("-1.5") << 1 << refused;
    QTest::newRow("plus") << QByteArray("+1.5") << 1 << refused;
    QTest::newRow("blank") << QByteArray(" 1.5") << 1 << refused;
    QTest::newRow("exponent") << QByteArray("1e3") << 1 << refused;
    QTest::newRow("non-ASCII digit") << QByteArray("\xD9\xA1") << 1 << refused;
    // Units must be positive powers of ten; zero, negatives and other numbers such as 50, 101 and
    // 2 are all refused.
    QTest::newRow("unit 0") << QByteArray("1.5") << 0 << refused;
    QTest::newRow("negative unit") << QByteArray("1.5") << -100 << refused;
    QTest::newRow("unit 50") << QByteArray("1.5") << 50 << refused;
    QTest::newRow("unit 101") << QByteArray("1.5") << 101 << refused;
    QTest::newRow("unit 2") << QByteArray("1.5") << 2 << refused;
}

void TestBulletinXml::dividedByUnit()
{
    QFETCH(QByteArray, figure);
    QFETCH(int, unit);
    QFETCH(QByteArray, expected);
    const std::optional<QByteArray> result = DividedByUnit(figure, unit);
    // Whether a result exists must match whether one was expected; only then are the texts
    // compared.
    QCOMPARE(result.has_value(), !expected.isNull());
    if (result)
        QCOMPARE(*result, expected);
}

void TestBulletinXml::readsBulletin_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("buy");
    QTest::addColumn<QStringList>("sell");

    const QDate may15(2024, 5, 15);
    // The encoding attribute as the fixture writes it, used as the text to find in the encoding
    // edits.
    const QByteArray declared = "encoding=\"ISO-8859-9\"";
    QTest::newRow("ISO-8859-9 as published") << Modern() << may15 << may15 << ModernBuy << ModernSell;
    // A null expected date accepts whatever date the bulletin carries, and the date read is still
    // reported.
    QTest::newRow("today's: any date") << Modern() << QDate() << may15 << ModernBuy << ModernSell;
    // Windows-1254 and ISO-8859-9 agree on every byte the fixture has.
    QTest::newRow("same text in UTF-8")
        << FromWin1254(Modern({{declared, "encoding=\"UTF-8\""}})).toUtf8() << may15 << may15 << ModernBuy << ModernSell;
    // The leading space goes with the attribute, so the declaration stays well formed with no
    // encoding named.
    QTest::newRow("Turkish bytes, no declared encoding")
        << Modern({{" " + declared, ""}}) << may15 << may15 << ModernBuy << ModernSell;
    // The bytes stay in the Turkish code page while the declaration says UTF-8, and the reading
    // must still succeed with the same figures.
    QTest::newRow("Turkish bytes declared UTF-8")
        << Modern({{declared, "encoding=\"UTF-8\""}}) << may15 << may15 << ModernBuy << ModernSell;
    // The encoding name must match regardless of case and with either kind of quote.
    QTest::newRow("declaration in lower case, single quotes")
        << Modern({{declared, "encoding='iso-8859-9'"}}) << may15 << may15 << ModernBuy << ModernSell;
    // With CurrencyCode removed, Kod alone must identify the currency.
    QTest::newRow("code only in Kod")
        << Modern({{"Kod=\"USD\" CurrencyCode=\"USD\"", "Kod=\"USD\""}}) << may15 << may15 << ModernBuy << ModernSell;
    // A second USD entry with another buying figure goes just before the root's closing tag; the
    // expected rows keep the first figure and still count eleven, so the later duplicate is
    // ignored.
    QTest::newRow("a currency listed twice: the first counts")
        << Modern({{"</Tarih_Date>", ModernEntry("USD").replace("32.1843", "99.9999") + "</Tarih_Date>"}}) << may15
        << may15 << ModernBuy << ModernSell;

    // Other names, CrossRateEuro, no Bulten_No, UTF-8.
    const QDate mar24(2010, 3, 24);
    // Its JPY buying figure 0.016523 is the 1.6523 by 100 case from dividedByUnit_data.
    QTest::newRow("2010, older shape") << Fixture(u"bulletins/kurlar_201003_24032010.xml") << mar24 << mar24
                                       << QStringList{"2.0511", "1.5123", "0.40293", "2.2649", "0.016523", "1.4209",
                                                      "1.4787", "0.25512", "1.378", "0.27541", "0.20981"}
                                       << QStringList{"2.061", "1.5196", "0.40521", "2.2767", "0.016634", "1.4302",
                                                      "1.4854", "0.25683", "1.387", "0.27683", "0.21193"};
}

void TestBulletinXml::readsBulletin()
{
    QFETCH(QByteArray, xml);
    QFETCH(QDate, expected);
    QFETCH(QDate, date);
    QFETCH(QStringList, buy);
    QFETCH(QStringList, sell);
    const BulletinXml bulletin = ReadBulletinXml(xml, expected);
    // On failure the reader's own error text is printed.
    QVERIFY2(bulletin.status == BulletinXml::Status::Ok, qPrintable(bulletin.error));
    QCOMPARE(bulletin.date, date);
    QVERIFY(bulletin.error.isEmpty());
    QStringList buys, sells;
    // Rows are compared as ordered lists, so both the number of rows and their order must equal
    // the lists given in the data.
    for (const BulletinFigure &row : bulletin.rows) {
        buys.append(row.buy);
        sells.append(row.sell);
    }
    QCOMPARE(buys, buy);
    QCOMPARE(sells, sell);
}

void TestBulletinXml::refusesFaults_data()
{
    using Status = BulletinXml::Status;
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("error"); // a part of it

    // none is a null date: as the expected date it accepts any day, and as the read date it means
    // no date was read.
    const QDate may15(2024, 5, 15), none;
    // When the dates differ, the read date is still reported and the error names it.
    QTest::newRow("another day's bulletin") << Modern() << QDate(2024, 5, 16) << Status::OtherDate << may15
                                            << QStringLiteral("2024-05-15");
    // This copy also lacks USD and has a broken EUR figure, yet the status is OtherDate and the
    // error names the expected date, so the date check runs first and its error names both dates.
    QTest::newRow("the date decides before anything else")
        << Modern({{ModernEntry("USD"), ""}, {"34.8217", "x"}}) << QDate(2024, 5, 14) << Status::OtherDate << may15
        << QStringLiteral("2024-05-14");

    // Removing the whole entry leaves the root without USD; the error names the missing code.
    QTest::newRow("a currency missing") << Modern({{ModernEntry("USD"), ""}}) << may15 << Status::MissingCurrency
                                        << may15 << QStringLiteral("USD");
    // GBP's entry stays but loses both codes, so only its name is left to tie it to GBP, and that
    // does not count.
    QTest::newRow("missing, found only by its name")
        << Modern({{"Kod=\"GBP\" CurrencyCode=\"GBP\"", "Kod=\"\""}}) << may15 << Status::MissingCurrency << may15
        << QStringLiteral("GBP");
    // Figure errors name the currency and the element; later rows show the offending text added in
    // quotes when there is any.
    QTest::newRow("empty element") << Modern({{"<ForexSelling>32.2423</ForexSelling>", "<ForexSelling></ForexSelling>"}})
                                   << may15 << Status::BadFigure << may15 << QStringLiteral("USD: ForexSelling");
    QTest::newRow("white space only") << Modern({{"<ForexBuying>34.8217</ForexBuying>", "<ForexBuying> \r\n\t </ForexBuying>"}})
                                      << may15 << Status::BadFigure << may15 << QStringLiteral("EUR: ForexBuying");
    QTest::newRow("self-closed element") << Modern({{"<ForexBuying>23.5671</ForexBuying>", "<ForexBuying/>"}})
                                         << may15 << Status::BadFigure << may15 << QStringLiteral("CAD: ForexBuying");
    // A missing element counts the same as an empty one.
    QTest::newRow("element absent") << Modern({{"<ForexSelling>3.152</ForexSelling>", ""}}) << may15
                                    << Status::BadFigure << may15 << QStringLiteral("SEK: ForexSelling");
    QTest::newRow("decimal comma") << Modern({{"35.4419", "35,4419"}}) << may15 << Status::BadFigure << may15
                                   << QStringLiteral("CHF: ForexBuying \"35,4419\"");
    // 0.0000 is a valid number but is refused as a figure.
    QTest::newRow("zero") << Modern({{"21.5425", "0.0000"}}) << may15 << Status::BadFigure << may15
                          << QStringLiteral("AUD: ForexSelling");
    // 50 is refused as in dividedByUnit_data, and the error quotes the unit text.
    QTest::newRow("unit not a power of ten") << Modern({{"<Unit>100</Unit>", "<Unit>50</Unit>"}}) << may15
                                             << Status::BadFigure << may15 << QStringLiteral("JPY: Unit \"50\"");
    // The edit runs inside NOK's entry only, so any other entry with the same Unit text keeps it.
    QTest::newRow("empty unit") << Modern({{ModernEntry("NOK"), ModernEntry("NOK").replace("<Unit>1</Unit>", "<Unit/>")}})
                                << may15 << Status::BadFigure << may15 << QStringLiteral("NOK: Unit");

    // Failures with this status report no date, except where the date was read before the fault.
    QTest::newRow("empty body") << QByteArray() << may15 << Status::NotABulletin << none << QStringLiteral("not XML");
    // An empty expected fragment matches any error text, so this row checks only that some error
    // is given.
    QTest::newRow("the fixed-width page") << Fixture(u"pages/kurlar_201003_24032010.html") << QDate(2010, 3, 24)
                                          << Status::NotABulletin << none << QString();
    // Replacing Tarih_Date renames both root tags, so the document stays well formed but has
    // another root, which the error names.
    QTest::newRow("another root") << Modern({{"Tarih_Date", "Kurlar"}}) << may15 << Status::NotABulletin << none
                                  << QStringLiteral("Kurlar");
    QTest::newRow("no Tarih") << Modern({{"Tarih=\"15.05.2024\"", ""}}) << may15 << Status::NotABulletin << none
                              << QStringLiteral("Tarih");
    // A date that does not exist is reported by its text, and no date is set.
    QTest::newRow("no such day") << Modern({{"Tarih=\"15.05.2024\"", "Tarih=\"31.02.2024\""}}) << may15
                                 << Status::NotABulletin << none << QStringLiteral("31.02.2024");
    // The copy stops before the entry with CrossOrder 9, so the XML is unfinished; the root's date
    // has already been read and is reported.
    QTest::newRow("cut short") << Modern().left(Modern().indexOf("<Currency CrossOrder=\"9\"")) << may15
                               << Status::NotABulletin << may15 << QStringLiteral("not XML");
    // The document type declaration itself is the refused part, as the error text shows.
    QTest::newRow("entity bomb") << Fixture(u"feeds/billion_laughs.xml") << none << Status::NotABulletin << none
                                 << QStringLiteral("document type");
    // Even one small declared entity is refused, so no figure can come from a declaration.
    QTest::newRow("figure from a declared entity")
        << Modern({{"<Tarih_Date ", "<!DOCTYPE Tarih_Date [<!ENTITY k \"32.1843\">]>\r\n<Tarih_Date "},
                   {"<ForexBuying>32.1843</ForexBuying>", "<ForexBuying>&k;</ForexBuying>"}})
        << may15 << Status::NotABulletin << none << QStringLiteral("document type");
    // Without a declaration the entity reference is a parse error, reported like other broken XML,
    // with the date already read.
    QTest::newRow("undeclared entity") << Modern({{"<ForexBuying>32.1843</ForexBuying>", "<ForexBuying>&k;</ForexBuying>"}})
                                       << may15 << Status::NotABulletin << may15 << QStringLiteral("not XML");
}

void TestBulletinXml::refusesFaults()
{
    QFETCH(QByteArray, xml);
    QFETCH(QDate, expected);
    QFETCH(BulletinXml::Status, status);
    QFETCH(QDate, date);
    QFETCH(QString, error);
    const BulletinXml bulletin = ReadBulletinXml(xml, expected);
    QCOMPARE(bulletin.status, status);
    QCOMPARE(bulletin.date, date);
    // The error must also be non-empty, since an empty fragment alone would match any text.
    QVERIFY2(!bulletin.error.isEmpty() && bulletin.error.contains(error), qPrintable(bulletin.error));
    // No half-read figures for the caller to take.
    for (const BulletinFigure &row : bulletin.rows)
        QVERIFY(row.buy.isEmpty() && row.sell.isEmpty());
}

QTEST_GUILESS_MAIN(TestBulletinXml)
#include "tst_bulletinxml.moc"
