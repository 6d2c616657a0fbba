/*
 * Table-driven tests for the number helpers. ParseNumber reads a double with a chosen decimal
 * separator and returns no value for anything outside its syntax or double's range.
 * ParseLongDouble uses the same syntax at long double precision. IsPlainPositiveDecimal accepts
 * only unsigned decimals with a positive value. FormatGeneral writes 15 significant digits and
 * must round-trip through ParseNumber. TrendOf classifies a new value against a stored one using
 * an absolute tolerance, and is checked at that tolerance's exact boundary.
 */
#include "core/util/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/update/Trend.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <limits>

class TstNumberSyntax : public QObject
{
    Q_OBJECT
private slots:
    // The separator column picks the decimal mark, so the same text can be valid under one
    // separator and rejected under the other.
    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        const QChar dot = u'.';
        const QChar comma = u',';
        QTest::newRow("comma decimal") << "1,5" << comma << true << 1.5;
        QTest::newRow("comma, blanks, sign") << "  -12,25  " << comma << true << -12.25;
        // Both the integer digits and the fraction digits may be empty. For example ",5e+2" reads
        // 0.5 × 10² = 50.
        QTest::newRow("comma lone separator") << "," << comma << true << 0.0;
        QTest::newRow("comma exponent") << ",5e+2" << comma << true << 50.0;
        QTest::newRow("point under comma") << "1.5" << comma << false << 0.0;
        QTest::newRow("two separators") << "1,5,0" << comma << false << 0.0;
        QTest::newRow("point") << "0.016523" << dot << true << 0.016523;
        QTest::newRow("empty") << "" << dot << false << 0.0;
        QTest::newRow("blanks only") << "   " << dot << false << 0.0;
        // A sign must be directly followed by a digit or the separator, and at most one sign is
        // allowed.
        QTest::newRow("sign then blank") << "- 1" << dot << false << 0.0;
        QTest::newRow("double sign") << "+-1" << dot << false << 0.0;
        QTest::newRow("exponent blank") << "1e 3" << dot << false << 0.0;
        QTest::newRow("separator before exponent") << ".e3" << dot << true << 0.0;
        QTest::newRow("hex is no number") << "0x10" << dot << false << 0.0;
        QTest::newRow("inf word") << "inf" << dot << false << 0.0;
        // Only ASCII blanks and digits count: a no-break space or an Arabic-Indic digit makes the
        // text invalid.
        QTest::newRow("nbsp is no blank") << "\u00A01" << dot << false << 0.0;
        QTest::newRow("arabic digit") << "\u0661" << dot << false << 0.0;
        // Results beyond double's range are rejected, while results below its smallest value read
        // as 0, as the underflow rows show.
        QTest::newRow("overflow") << "-1e309" << dot << false << 0.0;
        QTest::newRow("long overflow") << "123456789012345678901234567890e300" << dot << false << 0.0;
        QTest::newRow("underflow reads 0") << "1e-400" << dot << true << 0.0;
        // The exponent digits alone exceed any integer type, yet the row still must give the range
        // result: rejection when the value is huge, 0 in the tiny row that follows.
        QTest::newRow("huge exponent text") << "1e99999999999999999999999" << dot << false << 0.0;
        QTest::newRow("tiny exponent text") << "0.5e-99999999999999999999999" << dot << true << 0.0;
        QTest::newRow("max double") << "1.7976931348623157e308" << dot << true << std::numeric_limits<double>::max();
    }
    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(bool, valid);
        QFETCH(double, value);
        // No value means invalid, so value is compared only for valid rows.
        const std::optional<double> parsed = ParseNumber(text, separator);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
    }

    // The same syntax as ParseNumber; values are read to long double's own
    // precision and range, never rounded to double on the way.
    void parseLongDouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("expected"); // as the compiler reads a long double literal
        QTest::newRow("tenth") << "0.1" << true << "0.1";
        QTest::newRow("figure") << "0.7004" << true << "0.7004";
        QTest::newRow("blanks, sign, no integer digits") << "  -.5  " << true << "-0.5";
        QTest::newRow("exponent") << "2.0130E+1" << true << "20.13";
        QTest::newRow("beyond double") << "1e309" << true << "1e309";
        QTest::newRow("below double") << "1e-400" << true << "1e-400";
        QTest::newRow("beyond long double") << "1e5000" << false << "";
        QTest::newRow("comma") << "1,5" << false << "";
        QTest::newRow("trailing text") << "1.5 x" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void parseLongDouble()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, expected);
        const std::optional<long double> parsed = ParseLongDouble(text, u'.');
        QCOMPARE(parsed.has_value(), valid);
        if (!valid)
            return;
        // strtold supplies the reference reading of the expected literal.
        const long double literal = std::strtold(expected.toLatin1().constData(), nullptr);
        QVERIFY2(*parsed == literal, qPrintable(text));
        // When the text is exactly the literal, the result must also differ from the double
        // reading widened to long double. With a long double wider than double, "0.1" shows this,
        // and "1e309" does too because strtod overflows.
        if (text.trimmed() == expected)
            QVERIFY(*parsed != static_cast<long double>(std::strtod(expected.toLatin1().constData(), nullptr)));
    }

    // Only a plain positive decimal may replace a stored figure.
    void plainPositiveDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        QTest::newRow("rate") << "1.4635" << true;
        QTest::newRow("whole") << "2500" << true;
        QTest::newRow("leading point") << ".5" << true;
        QTest::newRow("trailing point") << "5." << true;
        QTest::newRow("small yen per unit") << "0.016523" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("point alone") << "." << false;
        QTest::newRow("two points") << "1.4.6" << false;
        QTest::newRow("zero") << "0.0000" << false;
        // The decision follows the value as a double would hold it: 10^-401 reads as 0 and is not
        // positive, while 400 nines, about 10^400, are beyond double's range.
        QTest::newRow("zero below what a double holds") << "0." + QString(400, u'0') + "1" << false;
        QTest::newRow("more digits than a double holds") << QString(400, u'9') << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("plus sign") << "+5" << false;
        QTest::newRow("exponent") << "1e308" << false;
        QTest::newRow("upper exponent") << "1E3" << false;
        QTest::newRow("NaN") << "NaN" << false;
        QTest::newRow("inf") << "inf" << false;
        QTest::newRow("letters") << "abc" << false;
        // Spaces at either end are accepted, but a tab, an inner blank, a comma or an exponent are
        // not.
        QTest::newRow("padded to its field") << " 1.5  " << true;
        QTest::newRow("blanks only") << "      " << false;
        QTest::newRow("blank inside") << "1 5" << false;
        QTest::newRow("tab") << "1.5\t" << false;
        QTest::newRow("comma") << "1,5" << false;
        // An embedded NUL, a replacement character, a C1 control and non-ASCII digits are all
        // rejected; only ASCII digits and one point pass.
        QTest::newRow("NUL inside") << QString::fromUtf16(u"1") + QChar(0) + QChar(u'5') << false;
        QTest::newRow("replacement character") << QString::fromUtf16(u"1.\uFFFD") << false;
        QTest::newRow("C1 control from an undefined byte") << QString::fromUtf16(u"\u00811.5") << false;
        QTest::newRow("arabic digit") << QString::fromUtf16(u"\u0661") << false;
        QTest::newRow("fullwidth digit") << QString::fromUtf16(u"\uFF11") << false;
    }
    void plainPositiveDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        QCOMPARE(IsPlainPositiveDecimal(text), plain);
    }

    // Plain notation is used from 1E-5 up to just below 1E15, and exponent form with a capital E
    // is used outside that range. Trailing fraction zeros are dropped.
    void formatGeneral_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("text");
        const QChar dot = u'.';
        QTest::newRow("yen 1.6420/100") << 1.6420 / 100 << dot << "0.01642";
        QTest::newRow("yen 1.6523/100") << 1.6523 / 100 << dot << "0.016523";
        // 0.1 + 0.2 is 0.30000000000000004, and rounding to 15 significant digits gives "0.3".
        QTest::newRow("15 digits drop float noise") << 0.1 + 0.2 << dot << "0.3";
        QTest::newRow("whole") << 100.0 << dot << "100";
        QTest::newRow("zero") << 0.0 << dot << "0";
        QTest::newRow("negative") << -2.5 << dot << "-2.5";
        QTest::newRow("comma") << 1.25 << QChar(u',') << "1,25";
        QTest::newRow("1E-5 still fixed") << 1e-5 << dot << "0.00001";
        QTest::newRow("small") << 1.5e-6 << dot << "1.5E-6";
        QTest::newRow("just below 1E15") << 999999999999999.0 << dot << "999999999999999";
        QTest::newRow("1E15") << 1e15 << dot << "1E15";
        // 123456789012345678 keeps 15 significant digits, rounding its last kept digit 5 up to 6.
        QTest::newRow("rounded to 15") << 123456789012345678.0 << dot << "1.23456789012346E17";
        QTest::newRow("round up carries") << 9.9999999999999999 << dot << "10";
        // INF is skipped by the round-trip check below, because ParseNumber rejects "inf".
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << dot << "INF";
    }
    void formatGeneral()
    {
        QFETCH(double, value);
        QFETCH(QChar, separator);
        QFETCH(QString, text);
        QCOMPARE(FormatGeneral(value, separator), text);
        // Round trip: the formatted text must parse back to what std::stod reads once the
        // separator becomes a point. For example "1,25" becomes "1.25", which is 1.25.
        // value_or(-1) turns a rejected parse into a mismatch.
        if (std::isfinite(value))
            QCOMPARE(ParseNumber(text, separator).value_or(-1), std::stod(QString(text).replace(separator, u'.').toStdString()));
    }

    void trendOf_data()
    {
        QTest::addColumn<double>("newValue");
        QTest::addColumn<double>("storedValue");
        QTest::addColumn<Trend>("index");
        // 1.5004 is 0.0004 from 1.5, inside the tolerance, while 1.503 and 1.497 are 0.003 away
        // and count as moves.
        QTest::newRow("within") << 1.5004 << 1.5 << Trend::Unchanged;
        QTest::newRow("rose") << 1.503 << 1.5 << Trend::Rose;
        QTest::newRow("fell") << 1.497 << 1.5 << Trend::Fell;
        QTest::newRow("equal") << 2.0 << 2.0 << Trend::Unchanged;
        // 2^-10 apart both ways: exact, just under the tolerance.
        QTest::newRow("2^-10 above") << 1.0 + 1.0 / 1024 << 1.0 << Trend::Unchanged;
        // The tolerance is absolute rather than relative: from 0, a move of 0.0011 counts as a
        // rise and 0.0009 does not.
        QTest::newRow("from 0") << 0.0011 << 0.0 << Trend::Rose;
        QTest::newRow("from 0, tiny") << 0.0009 << 0.0 << Trend::Unchanged;
        QTest::newRow("negative stored") << -1.0 << 0.0 << Trend::Fell;
    }
    void trendOf()
    {
        QFETCH(double, newValue);
        QFETCH(double, storedValue);
        QFETCH(Trend, index);
        QCOMPARE(TrendOf(newValue, storedValue), index);
    }

    // Uses the long double overload, so the boundary sits at 0.001L without double rounding.
    void trendToleranceIsInclusiveInLongDouble()
    {
        // The very tolerance the rule uses, exactly apart, is still unchanged;
        // the next representable step beyond it is not.
        const long double tolerance = 0.001L;
        QCOMPARE(TrendOf(tolerance, 0.0L), Trend::Unchanged);
        QCOMPARE(TrendOf(0.0L, tolerance), Trend::Unchanged);
        // nextafter gives the smallest long double above the tolerance, and that single step must
        // already count as a move in each direction.
        QCOMPARE(TrendOf(std::nextafter(tolerance, 1.0L), 0.0L), Trend::Rose);
        QCOMPARE(TrendOf(0.0L, std::nextafter(tolerance, 1.0L)), Trend::Fell);
    }
};

// The GUI-less main runs each data row through its test slot.
QTEST_GUILESS_MAIN(TstNumberSyntax)
#include "tst_numbersyntax.moc"
