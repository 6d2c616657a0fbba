/*
 * Checks the Windows-1254 conversion in both directions. Every byte value must decode to its own
 * character and encode back, and single letters and one character outside the code page must
 * encode to the listed bytes.
 */
#include "core/store/Win1254.h"

#include <QtTest>

class TstWin1254 : public QObject
{
    Q_OBJECT
private slots:
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = FromWin1254(all);
        QCOMPARE(text.size(), 256);
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        // Distinct characters for all 256 bytes make the mapping one-to-one, which the round trip
        // on the next line relies on.
        QCOMPARE(QSet<QChar>(text.cbegin(), text.cend()).size(), 256);
        QCOMPARE(ToWin1254(text), all);
        // Bytes the code page leaves undefined travel as C1 controls.
        for (const char b : {'\x81', '\x8D', '\x8E', '\x8F', '\x90', '\x9D', '\x9E'})
            QCOMPARE(FromWin1254(QByteArrayView(&b, 1)), QString(QChar(char16_t(static_cast<unsigned char>(b)))));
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
        // A character with no byte in the code page becomes a question mark, so the text cannot be
        // recovered from the bytes.
        QTest::newRow("not in the code page") << "a\u4E00b" << QByteArray("a?b");
    }
    void turkishLetters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ToWin1254(text), bytes);
        // A question mark decodes to itself, not to the character it replaced, so such rows check
        // only encoding.
        if (!bytes.contains('?'))
            QCOMPARE(FromWin1254(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TstWin1254)
#include "tst_win1254.moc"
