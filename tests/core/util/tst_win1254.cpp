/*
 * Checks the conversions between the Windows-1254 single-byte code page and QString: every byte in
 * both directions, the Turkish letters, and characters outside the page, which must become '?'.
 */
#include "core/util/Win1254.h"

#include <QtTest>

class TstWin1254 : public QObject
{
    Q_OBJECT
private slots:
    // Every byte against the published code page, written out here by hand: it is
    // Latin-1 but for these bytes, and the undefined ones travel as C1 controls.
    void everyByteBothWays()
    {
        // Lists only the bytes whose character differs from the Latin-1 code point of the same
        // value. Every other byte must map to its own value.
        const QHash<int, char16_t> differs{
            {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020},
            {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152},
            {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013},
            {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153},
            {0x9F, 0x0178}, {0xD0, 0x011E}, {0xDD, 0x0130}, {0xDE, 0x015E}, {0xF0, 0x011F}, {0xFD, 0x0131},
            {0xFE, 0x015F},
        };
        QByteArray all;
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            // A byte missing from the table expects its own value, e.g. 0x41 expects U+0041.
            const char16_t expected = differs.value(b, char16_t(b));
            QCOMPARE(FromWin1254(QByteArrayView(&byte, 1)), QString(QChar(expected)));
            QCOMPARE(ToWin1254(QString(QChar(expected))), QByteArray(1, byte));
            // The Latin-1 letter a Turkish one displaced has no byte of its own.
            if (differs.contains(b))
                QCOMPARE(ToWin1254(QString(QChar(char16_t(b)))), QByteArray("?"));
            all.append(byte);
        }
        // All 256 bytes converted as one string must round-trip unchanged, which checks longer
        // input as well as single bytes.
        QCOMPARE(ToWin1254(FromWin1254(all)), all);
    }

    void turkishLetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ı") << "ı" << QByteArray("\xFD");
        QTest::newRow("İ") << "İ" << QByteArray("\xDD");
        QTest::newRow("ç") << "ç" << QByteArray("\xE7");
        QTest::newRow("ş") << "ş" << QByteArray("\xFE");
        QTest::newRow("Ş Ğ ğ") << "ŞĞğ" << QByteArray("\xDE\xD0\xF0");
        QTest::newRow("euro sign") << "€" << QByteArray("\x80");
        // The middle character has no byte and becomes '?', while its neighbours pass unchanged.
        QTest::newRow("not in the code page") << "a\u4E00b" << QByteArray("a?b");
    }
    void turkishLetters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ToWin1254(text), bytes);
        // A '?' in the bytes means something was replaced, so the reverse check is skipped. A row
        // whose text held a real '?' would skip it too.
        if (!bytes.contains('?'))
            QCOMPARE(FromWin1254(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TstWin1254)
#include "tst_win1254.moc"
