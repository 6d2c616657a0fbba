/*
 * Checks how Sources::SpokenFigure turns a shown figure into the text a screen reader says, and
 * what the currency word table holds. Each figures row gives the shown text, the decimal separator
 * the box uses and the expected speech. Group separators go, the decimal separator becomes a
 * comma, and a known unit code after the figure becomes its Turkish unit word. Text that does not
 * parse as a figure with a known unit comes back trimmed but otherwise as shown, and empty or
 * blank text gives an empty string.
 */
#include "core/sources/Sources.h"

#include <QtTest>

// Figures as a Turkish screen reader must say them, whatever the box shows.
class SpokenFigureTest : public QObject
{
    Q_OBJECT

private slots:
    void figures_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QChar>("decimalSep");
        QTest::addColumn<QString>("spoken");
        const QChar dot = u'.';
        const QChar comma = u',';
        QTest::newRow("rate box") << QStringLiteral("51.614  TL") << dot << QStringLiteral("51,614 lira");
        QTest::newRow("calculator lira") << QStringLiteral("0.0174  TLR") << dot << QStringLiteral("0,0174 lira");
        QTest::newRow("euro") << QStringLiteral("8.562  EUR") << dot << QStringLiteral("8,562 euro");
        QTest::newRow("dollar") << QStringLiteral("1.4950  USD") << dot << QStringLiteral("1,4950 ABD doları");
        QTest::newRow("yen") << QStringLiteral("123.0000  JPY") << dot << QStringLiteral("123,0000 Japon yeni");
        // With a dot as decimal separator the commas are groups, so "1,234,567.5000" becomes
        // "1234567,5000"; the next row shows the reverse, where "1.234,5" loses its dot.
        QTest::newRow("groups dropped") << QStringLiteral("1,234,567.5000  SEK") << dot << QStringLiteral("1234567,5000 İsveç kronu");
        QTest::newRow("comma decimals") << QStringLiteral("1.234,5  CHF") << comma << QStringLiteral("1234,5 İsviçre frangı");
        QTest::newRow("no unit") << QStringLiteral("2.5") << dot << QStringLiteral("2,5");
        QTest::newRow("negative") << QStringLiteral("-0.25  GBP") << dot << QStringLiteral("-0,25 İngiliz sterlini");
        QTest::newRow("empty") << QString() << dot << QString();
        QTest::newRow("blanks") << QStringLiteral("   ") << dot << QString();
        // An unknown unit leaves the whole text alone, the decimal point included.
        QTest::newRow("unknown unit kept") << QStringLiteral("5.5  XYZ") << dot << QStringLiteral("5.5  XYZ");
        QTest::newRow("not a number") << QStringLiteral("Yanlış Değer!") << dot << QStringLiteral("Yanlış Değer!");
        QTest::newRow("unit alone") << QStringLiteral("  TL") << dot << QStringLiteral("TL");
        QTest::newRow("only separators") << QStringLiteral(".,  EUR") << dot << QStringLiteral(".,  EUR");
    }

    void figures()
    {
        QFETCH(QString, shown);
        QFETCH(QChar, decimalSep);
        QFETCH(QString, spoken);
        QCOMPARE(Sources::SpokenFigure(shown, decimalSep), spoken);
    }

    // The window and the command line read their names from this table; the units
    // follow the names, lower-cased but for proper names.
    void namesAndUnits()
    {
        // Index 11 is read, so the table must hold at least twelve entries.
        const auto &words = Sources::CurrencyWordList();
        QCOMPARE(words[0].code, u"TRY");
        QCOMPARE(words[0].name, u"Türk Lirası");
        QCOMPARE(words[0].unit, u"lira");
        QCOMPARE(words[2].name, u"ABD Doları");
        QCOMPARE(words[11].unit, u"İsveç kronu");
        for (const Sources::CurrencyWords &w : words) {
            QCOMPARE(w.code.size(), 3);
            QVERIFY(!w.name.isEmpty() && !w.unit.isEmpty());
        }
    }
};

QTEST_MAIN(SpokenFigureTest)
#include "tst_spokenfigure.moc"
