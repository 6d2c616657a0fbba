// The calculator's arithmetic and number patterns, without widgets.
#include "core/calc/CrossRates.h"
#include "core/store/RateStore.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace CrossRates;

namespace {

// Fills every currency slot from the built-in rates of one set, so results need no store.
Rates defaultRates(DefaultSet set)
{
    Rates r;
    for (int i = 0; i < CurrencyCount; ++i)
        r[std::size_t(i)] = DefaultRate(set, i);
    return r;
}

// Appends each currency's suffix to its expected number. Empty entries become null, which
// results() skips.
QStringList withSuffixes(const QStringList &numbers)
{
    QStringList out;
    for (int i = 0; i < numbers.size(); ++i)
        out << (numbers[i].isEmpty() ? QString() : numbers[i] + QString::fromUtf16(CalcCurrencies[std::size_t(i)].suffix));
    return out;
}

// Copies the fixed array into a list that can be compared entry by entry.
QStringList toList(const std::array<QString, CurrencyCount> &texts)
{
    return QStringList(texts.begin(), texts.end());
}

} // namespace

class TestCrossRates : public QObject
{
    Q_OBJECT

private slots:
    // The default locale is reset around each test, because groupSeparator changes it and later
    // tests expect the C locale.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void results_data();
    void results();
    void badAmountGivesNothing_data();
    void badAmountGivesNothing();
    void zeroRateLeavesItsRowEmpty();
    void hugeAmountShowsNoInfinity();
    void pattern_data();
    void pattern();
    void fixed4_data();
    void fixed4();
    void groupSeparator_data();
    void groupSeparator();
    void ratesComeFromTheirKeys();
};

void TestCrossRates::results_data()
{
    QTest::addColumn<int>("defaults");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("decimalsIndex");
    // decimalsIndex is an index, not a count: 0 gives one decimal ("0.5"), 1 gives two ("21.15")
    // and 3 gives four ("0.4936").
    QTest::addColumn<QStringList>("expected");  // numbers; a null entry is not checked

    const int A = int(DefaultSet::A), B = int(DefaultSet::B);
    QTest::newRow("TCMB at start") << A << "1" << 0 << 3
        << QStringList{"1", "0.4936", "0.6707", "2.4814", "0.431", "62.1118", "0.7082", "0.6711",
                       "3.9293", "0.7184", "3.6576", "4.7847"};
    QTest::newRow("TCMB one decimal") << A << "1" << 0 << 0
        << QStringList{"1", "0.5", "0.7", "2.5", "0.4", "62.1", "0.7", "0.7", "3.9", "0.7", "3.7", "4.8"};
    // Base 2 is the dollar, so 100 shows as 100 in its own row. The thousands are grouped with ','
    // because GroupSeparator(u'.') gives ',' under the C locale.
    QTest::newRow("TCMB 100 dollars") << A << "100" << 2 << 3
        << QStringList{"149.1", "73.5933", "100", {}, {}, "9,260.8696", {}, {}, {}, {}, {}, {}};
    QTest::newRow("bank at start") << B << "1" << 0 << 3
        << QStringList{"1", "0.4728", {}, {}, {}, {}, {}, "4.5851", "20.2429", {}, "3.5186", "3.5186"};
    // The exponent form parses: 1e3 is 1000 and is shown grouped.
    QTest::newRow("exponent") << A << "1e3" << 0 << 3
        << QStringList{"1,000", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    // Surrounding blanks, a plus sign and a point with no leading digit are accepted, so " +.5 "
    // is 0.5, printed without trailing zeros.
    QTest::newRow("blanks, sign, lone point") << A << " +.5 " << 0 << 1
        << QStringList{"0.5", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    // The minus sign carries into every row, grouped rows included.
    QTest::newRow("negative") << A << "-100" << 2 << 3
        << QStringList{"-149.1", "-73.5933", "-100", {}, {}, "-9,260.8696", {}, {}, {}, {}, {}, {}};
    // A base of -1 works as the lira row, so 2 gives 2 there.
    QTest::newRow("no base chosen is lira") << A << "2" << -1 << 3
        << QStringList{"2", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    // With the euro as base, 10 stays 10 in the euro row, and the others are shown with at most
    // two decimals.
    QTest::newRow("euro base, two decimals") << B << "10" << 1 << 1
        << QStringList{"21.15", "10", "14.16", {}, {}, {}, {}, {}, {}, {}, {}, {}};
}

void TestCrossRates::results()
{
    QFETCH(int, defaults);
    QFETCH(QString, amount);
    QFETCH(int, base);
    QFETCH(int, decimalsIndex);
    QFETCH(QStringList, expected);

    // '.' is the decimal separator, and the group separator comes from the current locale via
    // GroupSeparator.
    const auto texts = ResultTexts(defaultRates(DefaultSet(defaults)), amount, base, decimalsIndex,
                                   u'.', GroupSeparator(u'.'));
    QVERIFY(texts);
    const QStringList got = toList(*texts);
    const QStringList want = withSuffixes(expected);
    for (int i = 0; i < CurrencyCount; ++i) {
        if (!expected[i].isNull())
            QCOMPARE(got[i], want[i]);
    }
}

// With '.' as the decimal separator, a comma is refused even as grouping. An exponent without
// digits or beyond double's range also makes ResultTexts return nothing.
void TestCrossRates::badAmountGivesNothing_data()
{
    QTest::addColumn<QString>("amount");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("letters") << "abc";
    QTest::newRow("digits and letter") << "12a";
    QTest::newRow("comma while point") << "1,5";
    QTest::newRow("grouped") << "1,000.5";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("exponent without digits") << "1e";
    QTest::newRow("overflowing exponent") << "1e999";
}

void TestCrossRates::badAmountGivesNothing()
{
    QFETCH(QString, amount);
    // A bad amount yields no texts at all, not a list of empty rows.
    QVERIFY(!ResultTexts(defaultRates(DefaultSet::A), amount, 0, 3, u'.', u','));
}

void TestCrossRates::zeroRateLeavesItsRowEmpty()
{
    Rates rates = defaultRates(DefaultSet::A);
    rates[5] = 0;  // JPY
    const auto texts = ResultTexts(rates, u"1", 0, 3, u'.', u',');
    QVERIFY(texts);
    // Only the row with a zero rate is empty, and its neighbours are computed as usual.
    QCOMPARE(texts->at(5), QString());
    QCOMPARE(texts->at(4), QStringLiteral("0.431  GBP"));
    QCOMPARE(texts->at(6), QStringLiteral("0.7082  CHF"));

    // A zero base rate makes every row zero, the zero row stays empty.
    const auto fromYen = ResultTexts(rates, u"1", 5, 3, u'.', u',');
    QVERIFY(fromYen);
    QCOMPARE(fromYen->at(0), QStringLiteral("0  TLR"));
    QCOMPARE(fromYen->at(5), QString());
}

void TestCrossRates::hugeAmountShowsNoInfinity()
{
    // 1e308 euros is close to double's largest value, so some rows overflow while others still
    // fit.
    const auto texts = ResultTexts(defaultRates(DefaultSet::A), u"1e308", 1, 3, u'.', u',');
    QVERIFY(texts);
    for (const QString &t : *texts) {
        QVERIFY2(!t.contains(u"inf", Qt::CaseInsensitive) && !t.contains(u"nan", Qt::CaseInsensitive),
                 qPrintable(t));
    }
    QCOMPARE(texts->at(0), QString());            // 2.026e308 is past double
    QVERIFY(texts->at(4).endsWith(u"  GBP"));      // 8.7e307 still fits
    // Even near 1e307 the whole integer part is written out and grouped, with no exponent form.
    QVERIFY(texts->at(4).startsWith(u"87,327,586,206,896,"));
}

void TestCrossRates::pattern_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole number") << 2.0 << 4 << "2";
    QTest::newRow("trailing zero dropped") << 0.431 << 4 << "0.431";
    QTest::newRow("below one") << 0.4936 << 4 << "0.4936";
    QTest::newRow("zero") << 0.0 << 2 << "0";
    // A negative zero, and a negative that rounds to zero, print without a minus sign.
    QTest::newRow("negative zero") << -0.0 << 2 << "0";
    QTest::newRow("negative rounding to zero") << -0.04 << 1 << "0";
    QTest::newRow("grouping") << 1234567.891 << 4 << "1,234,567.891";
    QTest::newRow("group boundary") << 999.0 << 1 << "999";
    QTest::newRow("group boundary 2") << 1000.0 << 1 << "1,000";
    // 999.96 at one decimal rounds to 1000.0, whose dropped zero leaves "1000", which then gains a
    // group separator.
    QTest::newRow("carry into new digit") << 999.96 << 1 << "1,000";
    // Rounding can carry through every decimal into the integer part.
    QTest::newRow("carry to whole") << 0.99995 << 4 << "1";
    QTest::newRow("negative grouped") << -9260.86956 << 4 << "-9,260.8696";
    // Halves away from zero at each decimals setting, also where the binary
    // value lies just below the half.
    QTest::newRow("0.15 one") << 0.15 << 1 << "0.2";
    QTest::newRow("0.25 one") << 0.25 << 1 << "0.3";
    QTest::newRow("-0.15 one") << -0.15 << 1 << "-0.2";
    QTest::newRow("0.05 one") << 0.05 << 1 << "0.1";
    QTest::newRow("0.149 one") << 0.149 << 1 << "0.1";
    QTest::newRow("1.005 two") << 1.005 << 2 << "1.01";
    QTest::newRow("2.675 two") << 2.675 << 2 << "2.68";
    QTest::newRow("-2.675 two") << -2.675 << 2 << "-2.68";
    QTest::newRow("1.0005 three") << 1.0005 << 3 << "1.001";
    QTest::newRow("0.0625 three") << 0.0625 << 3 << "0.063";
    QTest::newRow("1.00005 four") << 1.00005 << 4 << "1.0001";
    QTest::newRow("8.12345 four") << 8.12345 << 4 << "8.1235";
    // Just under the half at four decimals rounds down to 1.0000, and the zeros drop.
    QTest::newRow("1.00004999 four") << 1.00004999 << 4 << "1";
    // A value far below the last shown decimal prints as plain "0".
    QTest::newRow("tiny") << 1e-300 << 4 << "0";
    // 1e20 prints all 21 digits, grouped, instead of an exponent.
    QTest::newRow("large") << 1e20 << 1 << "100,000,000,000,000,000,000";
    // Non-finite values give an empty string in place of inf or nan text.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 4 << "";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 4 << "";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 4 << "";
}

void TestCrossRates::pattern()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(FormatPattern(value, decimals, u'.', u','), expected);
}

void TestCrossRates::fixed4_data()
{
    // FormatFixed4 always writes exactly four decimals, pads with zeros, never groups and rounds
    // halves away from zero.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1.5") << 1.5 << "1.5000";
    QTest::newRow("0") << 0.0 << "0.0000";
    QTest::newRow("1234.56789") << 1234.56789 << "1234.5679";
    QTest::newRow("no grouping") << 1234567.0 << "1234567.0000";
    // Small rates lose digits past the fourth decimal: 0.01234567 becomes 0.0123.
    QTest::newRow("yen") << 0.01234567 << "0.0123";
    QTest::newRow("2.1234") << 2.1234 << "2.1234";
    QTest::newRow("half of five decimals") << 2.12345 << "2.1235";
    QTest::newRow("negative") << -2.5 << "-2.5000";
    QTest::newRow("negative half") << -1.00005 << "-1.0001";
    QTest::newRow("2.425") << 2.425 << "2.4250";
    // 9.99995 rounds up and carries into a new integer digit, giving 10.0000.
    QTest::newRow("carry") << 9.99995 << "10.0000";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
}

void TestCrossRates::fixed4()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFixed4(value, u'.'), expected);
}

void TestCrossRates::groupSeparator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("decimalSep");
    QTest::addColumn<QChar>("expected");
    QTest::addColumn<QString>("shown");  // 9260.8696 with four decimals

    // In these rows the locale's own group character is used unless it equals decimalSep. It is
    // then replaced by the other of ',' and '.'.
    QTest::newRow("en_US") << "en_US" << QChar(u'.') << QChar(u',') << "9,260.8696";
    // Turkish settings group with ".", the decimal separator of the program.
    QTest::newRow("tr_TR") << "tr_TR" << QChar(u'.') << QChar(u',') << "9,260.8696";
    QTest::newRow("de_CH") << "de_CH" << QChar(u'.') << QChar(u'’') << "9’260.8696";
    QTest::newRow("en_US, comma decimals") << "en_US" << QChar(u',') << QChar(u'.') << "9.260,8696";
}

void TestCrossRates::groupSeparator()
{
    QFETCH(QString, locale);
    QFETCH(QChar, decimalSep);
    QFETCH(QChar, expected);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(GroupSeparator(decimalSep), expected);
    // 9260.869565 rounds to 9260.8696 at four decimals and is grouped with the character
    // GroupSeparator chose.
    QCOMPARE(FormatPattern(9260.869565, 4, decimalSep, GroupSeparator(decimalSep)), shown);
}

// Reads rates from one section. A missing or non-numeric key falls back to set B's default, and
// row 0, the lira, reads as 1.
void TestCrossRates::ratesComeFromTheirKeys()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RateStore store(dir.filePath(QStringLiteral("Kurlar.INI ")));
    const QString section = QStringLiteral("AkBank Alış");
    // Each key gets its index as figure, except SAR (missing) and GBP (not a number).
    for (int i = 1; i < CurrencyCount; ++i) {
        if (i == 3)
            continue;
        store.WriteString(section, QStringView(CalcCurrencies[std::size_t(i)].key),
                          i == 4 ? QStringLiteral("abc") : QString::number(i));
    }
    // SAR is written only in another section, so its rate in the read section must still be the
    // default.
    store.WriteString(QStringLiteral("AkBank Satış"), u"SAR", QStringLiteral("99"));

    const Rates rates = ReadRates(store.Snapshot(), section, DefaultSet::B);
    QCOMPARE(double(rates[0]), 1.0);
    for (int i = 1; i < CurrencyCount; ++i) {
        const double want = i == 3 || i == 4 ? DefaultRate(DefaultSet::B, i) : double(i);
        QCOMPARE(double(rates[std::size_t(i)]), want);
    }
}

QTEST_GUILESS_MAIN(TestCrossRates)
#include "tst_crossrates.moc"
