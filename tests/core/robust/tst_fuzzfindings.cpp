// Inputs the fuzz harnesses found to break something, kept as regression cases.
#include "core/store/RateStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestFuzzFindings : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a store file whose last line ends oddly, plus a section and key to add. The
    // file's section bytes must be read as "AkBank Alış", because the checks read USD under that
    // name.
    void storeWriteKeepsOtherValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // A last line cut off after its CR lost its value to the next key
        // ("1.5\rEURO=2.0") or kept a stray CR ("1.5\r").
        QTest::newRow("new key after a bare CR") << QByteArray("[AkBank Al\xFD\xFE]\r\nUSD=1.5\r") << "AkBank Alış" << "EURO";
        // The new key goes into a section the file does not yet have, so the write appends a
        // section after the cut-off line.
        QTest::newRow("new section after a bare CR") << QByteArray("[AkBank Al\xFD\xFE]\r\nUSD=1.5\r") << "Teb Alış" << "EURO";
        QTest::newRow("new key, no line break at all") << QByteArray("[AkBank Al\xFD\xFE]\r\nUSD=1.5") << "AkBank Alış" << "EURO";
        QTest::newRow("new section, LF only") << QByteArray("[AkBank Al\xFD\xFE]\nUSD=1.5\n") << "Teb Alış" << "EURO";
    }
    void storeWriteKeepsOtherValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Kurlar.INI"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        RateStore store(path + u' ');
        // Adding the other key is the write that used to spoil the last line. The reads after it
        // check USD survived as exactly "1.5", with no stray CR, as a string and as a float.
        store.WriteString(section, key, QStringLiteral("2.0"));
        QCOMPARE(store.ReadString(u"AkBank Alış", u"USD"), QStringLiteral("1.5"));
        QCOMPARE(store.ReadFloat(u"AkBank Alış", u"USD", 0), 1.5);
        // The added key must also read back whole, not merged into the line before it.
        QCOMPARE(store.ReadString(section, key), QStringLiteral("2.0"));
        // A snapshot of the store must agree with the store's own read.
        QCOMPARE(store.Snapshot().ReadString(u"AkBank Alış", u"USD"), QStringLiteral("1.5"));
    }
};

QTEST_GUILESS_MAIN(TestFuzzFindings)
#include "tst_fuzzfindings.moc"
