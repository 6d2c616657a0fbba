/*
 * Exercises RateStore and its snapshots: names and values stored as Windows-1254 bytes with CRLF
 * line ends, names matched ignoring ASCII case only, hand-written files read leniently, writes
 * that change only their own line, number parsing, and refused writes that leave file and folder
 * as they were. Most reads are made twice, through the store and through Snapshot(), and both must
 * agree. The concurrency and kill tests demand a file that stays whole: threads each with their
 * own store, and child processes killed in mid-write. The same binary is that child: main checks
 * for --writer or --stepwriter before any test runs, and the kill tests start it through
 * applicationFilePath.
 */
#include "common/FilePermissions.h"
#include "core/util/DecimalSeparator.h"
#include "core/util/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/update/Trend.h"
#include "core/util/Win1254.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check here returns only from this helper; the test is marked failed but its caller runs
// on.
void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Child mode for the kill test: writes numbered values without end and reports
// every write that returned.
int runWriter(const QString &path, const QString &section)
{
    // One store for all writes; key K(i%25) gets v(i), so after write 29 key K4 holds v29 while K5
    // still holds v5.
    RateStore store(path);
    for (int i = 0; i < 1000000; ++i) {
        store.WriteString(section, QStringLiteral("K%1").arg(i % 25), QStringLiteral("v%1").arg(i));
        // The number goes out, flushed, only after its write returned; without the flush the pipe
        // to the parent would hold it back in a buffer.
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}

// Child mode for the kill-at-the-Nth-write test: one write per "go" line on
// standard input, each reported when it has returned.
int runStepWriter(const QString &path, const QString &run)
{
    RateStore store(path);
    char line[16];
    // Blocks on a line from the parent before each write, so the parent decides when write i
    // starts; the 16-byte buffer fits each "go" line.
    for (int i = 0; std::fgets(line, sizeof line, stdin); ++i) {
        // Three sections and seven keys in turn, with the run name in the value: run r5 at i = 8
        // writes "r5v8" to key K1 of "Step 2".
        store.WriteString(QStringLiteral("Step %1").arg(i % 3), QStringLiteral("K%1").arg(i % 7),
                          QStringLiteral("%1v%2").arg(run).arg(i));
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}

// A hand-written file: LF endings, blanks, quotes, comments, stray lines and
// repeated names, as another program or a person could leave it.
const QByteArray handWritten =
    "orphan=1\n"
    "[AkBank Al\xFD\xFE]\n"
    "  EURO  =  1.25  \n"
    "USD=\"2.5\"\n"
    "GBP='3'\n"
    "JPY=\"4'\n"
    "; CHF=9\n"
    "just a line\n"
    "CAD=\n"
    "USD=7\n"
    "\n"
    "[ Padded ]\r\n"
    "NOK = 0.5\r\n"
    "[akbank al\xFD\xFE]\n"
    "SEK=11\n"
    "[Gold]\n"
    "Tam Alt\xFDn=640.5";

} // namespace

// Twenty-two entries of nothing here; tests share m_dir, so each test relies on init to clear the
// default file.
class TstRateStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Names inside the one temporary folder all tests share; init removes only the default file,
    // so other names stay between tests.
    QString path(const QString &name = QStringLiteral("Kurlar.INI")) const { return m_dir.filePath(name); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(path());
    }

    void turkishNamesRoundTripAsWindows1254Bytes()
    {
        // The path has a trailing blank that filePath() drops; the last check shows no file with
        // the blank was ever made.
        RateStore store(path() + QStringLiteral(" "));
        QCOMPARE(store.filePath(), path());
        store.WriteString(u"Merkez Bankası Alış", u"EURO", QStringLiteral("1.2345"));
        store.WriteString(u"İşBank Satış", u"USD", QStringLiteral("2"));
        store.WriteString(u"Altın Son Güncelleme", u"Çeyrek Altın", QStringLiteral("ğüşöçıİ"));
        store.WriteString(u"Merkez Bankası Alış", u"USD", QStringLiteral("1.5"));
        // Sections appear in the order first written, a later key joins its own section rather
        // than the end of the file, and values are encoded like names.
        QCOMPARE(fileBytes(path()),
                 QByteArray("[Merkez Bankas\xFD Al\xFD\xFE]\r\nEURO=1.2345\r\nUSD=1.5\r\n"
                            "[\xDD\xFE" "Bank Sat\xFD\xFE]\r\nUSD=2\r\n"
                            "[Alt\xFDn Son G\xFCncelleme]\r\n\xC7" "eyrek Alt\xFDn=\xF0\xFC\xFE\xF6\xE7\xFD\xDD\r\n"));
        QCOMPARE(store.ReadString(u"Altın Son Güncelleme", u"Çeyrek Altın"), QStringLiteral("ğüşöçıİ"));
        QCOMPARE(store.ReadFloat(u"Merkez Bankası Alış", u"EURO", 0), 1.2345);
        QVERIFY(!QFile::exists(path() + QStringLiteral(" ")));
    }

    void namesMatchIgnoringAsciiCaseOnly_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << "İşBank Alış" << "USD" << "3";
        // Differs from the stored names only in ASCII letters, so it still matches, key included.
        QTest::newRow("ascii case") << "İşBANK alış" << "usd" << "3";
        // İ and i, like Ş and ş in the next row, lie outside ASCII, so no case folding joins them
        // and the read gets the default.
        QTest::newRow("dotted capital vs i") << "işBank Alış" << "USD" << "none";
        QTest::newRow("Ş vs ş") << "İşBank ALIŞ" << "USD" << "none";
        QTest::newRow("other key") << "İşBank Alış" << "EURO" << "none";
    }
    void namesMatchIgnoringAsciiCaseOnly()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        RateStore store(path());
        store.WriteString(u"İşBank Alış", u"USD", QStringLiteral("3"));
        QCOMPARE(store.ReadString(section, key, QStringLiteral("none")), expected);
        QCOMPARE(store.Snapshot().ReadString(section, key, QStringLiteral("none")), expected);
    }

    // Against handWritten: blanks around keys and values are trimmed, one pair of matching quotes
    // of either kind is stripped, the first of two USD lines wins, an empty value reads as empty,
    // a ';' line and a line without '=' define nothing, and a key before any section cannot be
    // reached even with an empty section name.
    void handWrittenFileReads_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks around key and value") << "AkBank Alış" << "EURO" << "1.25";
        QTest::newRow("double quotes") << "AkBank Alış" << "USD" << "2.5";
        QTest::newRow("single quotes") << "AkBank Alış" << "GBP" << "3";
        QTest::newRow("unmatched quotes stay") << "AkBank Alış" << "JPY" << "\"4'";
        QTest::newRow("comment is no key") << "AkBank Alış" << "CHF" << "none";
        QTest::newRow("empty value") << "AkBank Alış" << "CAD" << "";
        QTest::newRow("key before any section") << "" << "orphan" << "none";
        // The later section whose name differs only in ASCII case is passed over; only the first
        // section of a name counts, so SEK is not found.
        QTest::newRow("repeated section is ignored") << "AkBank Alış" << "SEK" << "none";
        // Blanks inside the brackets are trimmed, and the CR of a CRLF line belongs to neither
        // name nor value.
        QTest::newRow("blanks inside brackets, CRLF") << "Padded" << "NOK" << "0.5";
        QTest::newRow("last line without line end") << "Gold" << "Tam Altın" << "640.5";
    }
    void handWrittenFileReads()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        putFile(path(), handWritten);
        const RateStore store(path());
        QCOMPARE(store.ReadString(section, key, QStringLiteral("none")), expected);
        QCOMPARE(store.Snapshot().ReadString(section, key, QStringLiteral("none")), expected);
    }

    // A large file: the snapshot finds what a plain read finds, the first section
    // of a name (in any ASCII case) and its first line of a key, wherever they stand.
    void snapshotAgreesWithReadsInALargeFile()
    {
        // 3000 sections, then a second "Bölüm 7" in other ASCII case and a "Son" section holding K
        // and k, so both first-wins rules are tested far from the file's start.
        QByteArray file;
        for (int i = 0; i < 3000; ++i)
            file += "[B\xF6l\xFCm " + QByteArray::number(i) + "]\r\nk=" + QByteArray::number(i) + "\r\n";
        file += "[b\xF6L\xFCM 7]\r\nk=late\r\nnew=late\r\n"; // "Bölüm 7" again, other ASCII case
        file += "[Son]\r\nK=first\r\nk=second\r\n";               // a key twice
        putFile(path(), file);
        const RateStore store(path());
        const RateStoreSnapshot snapshot = store.Snapshot();
        const QList<std::pair<QString, QString>> cases{
            {u"Bölüm 0"_s, u"k"_s},    {u"Bölüm 7"_s, u"k"_s}, {u"BÖLÜM 7"_s, u"k"_s}, {u"bölüm 7"_s, u"new"_s},
            {u"Bölüm 2999"_s, u"K"_s}, {u"Son"_s, u"k"_s},     {u"son"_s, u"K"_s},     {u"Bölüm 3000"_s, u"k"_s}};
        // Row by row: the first "Bölüm 7" wins; "BÖLÜM 7" differs in non-ASCII letters; "new"
        // exists only in the repeated section; K and k are one key, so "first" wins either way;
        // section 3000 never existed.
        const QStringList expected{u"0"_s, u"7"_s, u"none"_s, u"none"_s, u"2999"_s, u"first"_s, u"first"_s, u"none"_s};
        for (qsizetype i = 0; i < cases.size(); ++i) {
            QCOMPARE(store.ReadString(cases[i].first, cases[i].second, u"none"_s), expected[i]);
            QCOMPARE(snapshot.ReadString(cases[i].first, cases[i].second, u"none"_s), expected[i]);
        }
    }

    // A replaced line keeps the file's own spelling of its names and gets CRLF while its
    // neighbours keep LF; the first of the two USD lines is the one replaced, the same one reads
    // return.
    void writeTouchesOnlyItsLine_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("replace, keeps the file's spelling")
            << "akbank ALış" << "usd"
            << QByteArray(handWritten).replace("USD=\"2.5\"\n", "USD=new\r\n");
        // A new key goes after the section's last entry, ahead of the blank line that ends it; the
        // rest of the file stays byte for byte.
        QTest::newRow("new key before the section's blank line")
            << "AkBank Alış" << "DKK"
            << QByteArray(handWritten).replace("USD=7\n\n", "USD=7\nDKK=new\r\n\n");
        // An unterminated last line first gets a CRLF, so the new key does not join onto it.
        QTest::newRow("new key after a last line without line end")
            << "Gold" << "Yarım Altın"
            << handWritten + "\r\nYar\xFDm Alt\xFDn=new\r\n";
        QTest::newRow("new section") << "Teb Satış" << "AUD"
                                     << handWritten + "\r\n[Teb Sat\xFD\xFE]\r\nAUD=new\r\n";
    }
    void writeTouchesOnlyItsLine()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, expected);
        putFile(path(), handWritten);
        RateStore store(path());
        store.WriteString(section, key, QStringLiteral("new"));
        QCOMPARE(fileBytes(path()), expected);
        QCOMPARE(store.ReadString(section, key), QStringLiteral("new"));
    }

    // CR and LF each become a blank, so the value is stored as one line, "1.5  [S] B=9", and no
    // key B appears.
    void lineBreaksInAValueCannotPlantKeys()
    {
        RateStore store(path());
        store.WriteString(u"S", u"A", QStringLiteral("1.5\r\n[S]\nB=9"));
        QCOMPARE(store.ReadString(u"S", u"B", QStringLiteral("none")), QStringLiteral("none"));
        QCOMPARE(fileBytes(path()), QByteArray("[S]\r\nA=1.5  [S] B=9\r\n"));
    }

    // Accepted: optional sign, digits with an optional point, optional signed exponent, with
    // blanks at most around it; a lone point reads as 0. A tab, a comma, inner blanks, trailing
    // text or a value past double's range gives the default.
    void readFloat_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("expected");
        const double d = -7.25; // the caller's default
        QTest::newRow("blanks") << " 2.5 " << 2.5;
        QTest::newRow("plus, no integer digits") << "+.5" << 0.5;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("signed exponent") << "-2.5E-2" << -0.025;
        QTest::newRow("trailing point") << "5." << 5.0;
        QTest::newRow("comma") << "1,5" << d;
        QTest::newRow("letters") << "abc" << d;
        QTest::newRow("empty") << "" << d;
        QTest::newRow("trailing text") << "1.5 x" << d;
        QTest::newRow("tab") << "\t1" << d;
        QTest::newRow("lone sign") << "-" << d;
        QTest::newRow("exponent without digits") << "1e" << d;
        QTest::newRow("two points") << "1.2.3" << d;
        QTest::newRow("thousands") << "1 000" << d;
        QTest::newRow("overflow") << "1e999" << d;
    }
    void readFloat()
    {
        QFETCH(QString, stored);
        QFETCH(double, expected);
        RateStore store(path());
        store.WriteString(u"Serbest Piyasa Alış", u"USD", stored);
        QCOMPARE(store.ReadFloat(u"Serbest Piyasa Alış", u"USD", -7.25), expected);
        QCOMPARE(store.Snapshot().ReadFloat(u"Serbest Piyasa Alış", u"USD", -7.25), expected);
    }

    // Moves of exactly 0.001 sit on the tolerance: which picture they get depends
    // on how each text rounds in the 64-bit mantissa of long double. The pictures
    // here were worked out by hand in exact rational arithmetic, rounding each text
    // to 64 significant bits; double would give the other picture in most rows.
    void trendOfThousandthMoves_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<Trend>("image");
        QTest::newRow("0.7004 to 0.7014") << "0.7004" << "0.7014" << Trend::Unchanged;
        QTest::newRow("0.7014 to 0.7004") << "0.7014" << "0.7004" << Trend::Unchanged;
        QTest::newRow("2.0130 to 2.0140") << "2.0130" << "2.0140" << Trend::Rose;
        QTest::newRow("2.0140 to 2.0130") << "2.0140" << "2.0130" << Trend::Fell;
        QTest::newRow("1.6380 to 1.6390") << "1.6380" << "1.6390" << Trend::Unchanged;
        QTest::newRow("1.6390 to 1.6380") << "1.6390" << "1.6380" << Trend::Unchanged;
        QTest::newRow("1.5 to 1.501") << "1.5" << "1.501" << Trend::Rose;
        QTest::newRow("1.501 to 1.5") << "1.501" << "1.5" << Trend::Fell;
        QTest::newRow("10.000 to 10.001") << "10.000" << "10.001" << Trend::Rose;
        QTest::newRow("10.001 to 10.000") << "10.001" << "10.000" << Trend::Fell;
        QTest::newRow("54.770 to 54.771") << "54.770" << "54.771" << Trend::Rose;
        QTest::newRow("54.771 to 54.770") << "54.771" << "54.770" << Trend::Fell;
        QTest::newRow("0 to 0.001") << "0" << "0.001" << Trend::Unchanged;
        QTest::newRow("0.001 to 0") << "0.001" << "0" << Trend::Unchanged;
        // Clear of the tolerance, as the rule reads without any rounding.
        QTest::newRow("1.5 to 1.5004") << "1.5" << "1.5004" << Trend::Unchanged;
        QTest::newRow("1.5 to 1.503") << "1.5" << "1.503" << Trend::Rose;
        QTest::newRow("1.5 to 1.497") << "1.5" << "1.497" << Trend::Fell;
        QTest::newRow("2.0130 to 2.0141") << "2.0130" << "2.0141" << Trend::Rose;
    }
    // The fresh text is parsed with '.' as separator and the stored one read as long double with
    // -1 for missing; TrendOf takes the fresh figure first.
    void trendOfThousandthMoves()
    {
        QFETCH(QString, stored);
        QFETCH(QString, fresh);
        QFETCH(Trend, image);
        RateStore store(path());
        store.WriteString(u"AkBank Alış", u"USD", stored);
        const std::optional<long double> freshValue = ParseLongDouble(fresh, u'.');
        QVERIFY(freshValue);
        QCOMPARE(TrendOf(*freshValue, store.ReadLongDouble(u"AkBank Alış", u"USD", -1)), image);
        QCOMPARE(TrendOf(*freshValue, store.Snapshot().ReadLongDouble(u"AkBank Alış", u"USD", -1)), image);
        // The comparison leaves the stored text as it was.
        QCOMPARE(store.ReadString(u"AkBank Alış", u"USD"), stored);
    }

    // A default snapshot, a missing file and a missing section or key all give the caller's
    // default, and reading a missing file never creates it.
    void missingReadsAsDefault()
    {
        const RateStoreSnapshot empty;
        QCOMPARE(empty.ReadFloat(u"A", u"B", 1.5), 1.5);
        RateStore missingFile(path(QStringLiteral("absent.INI")));
        QCOMPARE(missingFile.ReadFloat(u"A", u"B", 2.425), 2.425);
        QCOMPARE(missingFile.ReadString(u"A", u"B", QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY(!QFile::exists(path(QStringLiteral("absent.INI"))));

        RateStore store(path());
        store.WriteString(u"A", u"B", QStringLiteral("1"));
        QCOMPARE(store.ReadFloat(u"Missing", u"B", 3), 3.0);
        QCOMPARE(store.ReadFloat(u"A", u"Missing", 4), 4.0);

        // A folder where the file should be reads as no file and refuses writes.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("Folder.INI")));
        RateStore folder(path(QStringLiteral("Folder.INI")));
        QCOMPARE(folder.ReadFloat(u"A", u"B", 5), 5.0);
        QCOMPARE(folder.Snapshot().ReadFloat(u"A", u"B", 5), 5.0);
        QVERIFY_THROWS_EXCEPTION(StoreWriteError, folder.WriteString(u"A", u"B", QStringLiteral("1")));
    }

    void refusedWriteNamesThePathAndKeepsTheFile()
    {
        // Folder path that runs through a regular file: refused even for root.
        putFile(path(QStringLiteral("plain")), "x");
        const QString impossible = path(QStringLiteral("plain/Kurlar.INI"));
        try {
            RateStore(impossible).WriteString(u"A", u"B", QStringLiteral("1"));
            QFAIL("write went through");
        } catch (const StoreWriteError &e) {
            QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Unable to write to ") + impossible);
        }

        // Disk full: the file size limit makes the new content fail to fit.
        RateStore store(path());
        store.WriteString(u"A", u"B", QStringLiteral("old"));
        const QByteArray before = fileBytes(path());
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, which would end the process; ignoring it
        // turns the overlong write into a failing write call instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 4096;
        // The 8000-character value cannot fit under a 4096-byte limit.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool refused = false;
        try {
            store.WriteString(u"A", u"C", QString(8000, u'9'));
        } catch (const StoreWriteError &e) {
            refused = QString::fromStdString(e.what()) == QStringLiteral("Unable to write to ") + path();
        }
        // Limit and handler come back before any check, so a failed check, which returns early,
        // cannot leave them in place for later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(refused);
        QCOMPARE(fileBytes(path()), before);
        // Only the file and its lock may be left; no partial copy of the refused content stays
        // beside them.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("Kurlar.INI*")}, QDir::Files),
                 QStringList({QStringLiteral("Kurlar.INI"), QStringLiteral("Kurlar.INI.lock")}));
    }

    void readOnlyFolderRefusesWrite()
    {
        RateStore store(path());
        store.WriteString(u"A", u"B", QStringLiteral("old"));
        const QByteArray before = fileBytes(path());
        // Read and search only: nothing in the folder can be created, removed or renamed, while
        // the file itself keeps its write permission.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Restores write access so later tests and the temporary folder's removal still work.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // Root writes into read-only folders: the write runs on a thread that has given up that right.
        bool dropped = false;
        bool refused = false;
        std::thread worker([&] {
            dropped = dropFilePermissionOverride();
            if (!dropped)
                return;
            try {
                store.WriteString(u"A", u"B", QStringLiteral("new"));
            } catch (const StoreWriteError &) {
                refused = true;
            }
        });
        worker.join();
        // Here a failed drop fails the test rather than skipping it.
        QVERIFY2(dropped, "cannot take away this process's right to write everywhere");
        QVERIFY(refused);
        QCOMPARE(fileBytes(path()), before);
    }

    void unreadableFileIsNeitherReadNorClobbered()
    {
        RateStore store(path());
        store.WriteString(u"A", u"B", QStringLiteral("1"));
        // Write-only for the owner: the store cannot read the file, though the file itself could
        // still be written.
        QVERIFY(QFile::setPermissions(path(), QFileDevice::WriteOwner));
        const auto restore = qScopeGuard([&] { QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
        // Root reads every file: the checks run on a thread that has given up that right.
        bool dropped = false;
        bool readable = true;
        double read = 0;
        bool refused = false;
        std::thread worker([&] {
            dropped = dropFilePermissionOverride();
            // A plain open that still works means the drop did not take; the worker then returns
            // before its checks and the QVERIFY2 below fails.
            readable = QFile(path()).open(QIODevice::ReadOnly);
            if (!dropped || readable)
                return;
            read = store.ReadFloat(u"A", u"B", 9);
            try {
                // The write must throw, and the final check shows the file still holds exactly B=1
                // and no C.
                store.WriteString(u"A", u"C", QStringLiteral("2"));
            } catch (const StoreWriteError &) {
                refused = true;
            }
        });
        worker.join();
        QVERIFY2(dropped && !readable, "cannot take away this process's right to read every file");
        QCOMPARE(read, 9.0);
        QVERIFY(refused);
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(fileBytes(path()), QByteArray("[A]\r\nB=1\r\n"));
    }

    void concurrentWritersLoseNothing()
    {
        // The reader's fixed value is written before any thread starts, so any read other than 42
        // means it met a partly written file.
        RateStore(path()).WriteString(u"Fixed", u"Value", QStringLiteral("42"));
        constexpr int threads = 8;
        constexpr int writes = 50;
        std::atomic<int> failures{0};
        std::atomic<int> tornReads{0};
        std::atomic<bool> writing{true};
        // A reader without the lock must only ever see whole files.
        std::thread reader([&] {
            const RateStore store(path());
            while (writing)
                if (store.ReadFloat(u"Fixed", u"Value", -1) != 42)
                    ++tornReads;
        });
        std::vector<std::thread> writers;
        // Eight writers, each with its own RateStore, so only the file and its lock keep them
        // apart; t % 3 makes threads 0, 3 and 6 share "Thread 0".
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([&, t] {
                RateStore store(path()); // every user its own access
                for (int i = 0; i < writes; ++i) {
                    try {
                        // Keys k<t>_<i> never repeat, so all 400 must be present at the end; a
                        // lost update would show as a missing key.
                        store.WriteString(QStringLiteral("Thread %1").arg(t % 3), QStringLiteral("k%1_%2").arg(t).arg(i),
                                          QString::number(i));
                    } catch (...) {
                        ++failures;
                    }
                }
            });
        for (auto &w : writers)
            w.join();
        // Stops the reader only after every writer has joined, so its reads overlap all the
        // writes.
        writing = false;
        reader.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(tornReads.load(), 0);
        const RateStoreSnapshot snapshot = RateStore(path()).Snapshot();
        for (int t = 0; t < threads; ++t)
            for (int i = 0; i < writes; ++i)
                QCOMPARE(snapshot.ReadFloat(QStringLiteral("Thread %1").arg(t % 3), QStringLiteral("k%1_%2").arg(t).arg(i), -1),
                         double(i));
    }

    // Twenty runs, each writing its own section and killed after a random number of reported
    // writes; checkFile then checks every run so far.
    void killedWriterLeavesCompletedWrites()
    {
        constexpr int keys = 25;
        // Per run: the value each key must hold from then on.
        QList<QHash<QString, QString>> expected;
        // Every line must be empty, a section header or contain '=', so no torn line exists, and
        // every earlier run's keys must still hold what expected says.
        auto checkFile = [&](int runs) {
            const QByteArray bytes = fileBytes(path());
            for (const QByteArray &line : bytes.split('\n')) {
                const QByteArray text = QByteArray(line).replace('\r', "");
                QVERIFY2(text.isEmpty() || text.startsWith('[') || text.contains('='), text.constData());
            }
            const RateStoreSnapshot snapshot = RateStore(path()).Snapshot();
            for (int r = 0; r < runs; ++r)
                for (auto it = expected[r].cbegin(); it != expected[r].cend(); ++it)
                    QCOMPARE(snapshot.ReadString(QStringLiteral("Run %1").arg(r), it.key(), QStringLiteral("none")), it.value());
        };

        for (int run = 0; run < 20; ++run) {
            const QString section = QStringLiteral("Run %1").arg(run);
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), path(), section});
            QVERIFY(writer.waitForStarted());
            // bounded(1, 80) gives 1 to 79 reported writes before the kill.
            const int target = QRandomGenerator::global()->bounded(1, 80);
            QByteArray out;
            while (out.count('\n') < target && writer.state() == QProcess::Running) {
                writer.waitForReadyRead(5000);
                out += writer.readAllStandardOutput();
            }
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(5000));
            // SIGKILL gives CrashExit, showing the child was killed and did not finish its loop.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
            out += writer.readAllStandardOutput();

            // A number counts only when followed by a line end; completed is the last such number
            // plus one, because the child counts from 0.
            int completed = 0; // writes that returned: 0 .. completed-1
            for (const QByteArray &line : out.split('\n'))
                if (!line.isEmpty() && out.contains(line + '\n'))
                    completed = line.toInt() + 1;
            QVERIFY(completed >= target);

            // Replays the child's writes: with completed = 30, K4 holds v29, and the key in
            // flight, K5, holds v5 or v30.
            QHash<QString, QString> values;
            for (int i = 0; i < completed; ++i)
                values.insert(QStringLiteral("K%1").arg(i % keys), QStringLiteral("v%1").arg(i));
            // The write in flight may or may not have landed.
            const QString flightKey = QStringLiteral("K%1").arg(completed % keys);
            const QString found = RateStore(path()).ReadString(section, flightKey, QStringLiteral("none"));
            const QString before = values.value(flightKey, QStringLiteral("none"));
            QVERIFY2(found == before || found == QStringLiteral("v%1").arg(completed), qPrintable(found));
            // What landed becomes the expected value for every later check of this run's section.
            values.insert(flightKey, found);
            expected.append(values);
            checkFile(run + 1);
        }
    }

    // The writer is killed during its Nth write, at a moment that varies with N
    // (from before the write begins to after it has returned): the file always
    // parses, the key in flight holds its old or its new value, every other key
    // its last value.
    void writerKilledAtItsNthWrite()
    {
        QHash<QString, QString> values; // "section/key" -> value, across all runs
        // Three sections and seven keys shared by all runs, so later runs overwrite earlier ones
        // and values tracks the latest text for each.
        auto section = [](int i) { return QStringLiteral("Step %1").arg(i % 3); };
        auto key = [](int i) { return QStringLiteral("K%1").arg(i % 7); };
        for (int n = 1; n <= 40; ++n) {
            const QString run = QStringLiteral("r%1").arg(n);
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stepwriter"), path(), run});
            QVERIFY(writer.waitForStarted());
            QByteArray out;
            // The first n-1 writes are acknowledged one by one; exactly i+1 lines after write i
            // shows the child never runs ahead.
            for (int i = 0; i < n - 1; ++i) {
                writer.write("go\n");
                while (out.count('\n') <= i && writer.state() == QProcess::Running) {
                    writer.waitForReadyRead(5000);
                    out += writer.readAllStandardOutput();
                }
                QCOMPARE(out.count('\n'), i + 1);
                values.insert(section(i) + u'/' + key(i), QStringLiteral("%1v%2").arg(run).arg(i));
            }
            writer.write("go\n");
            // Once the n-th go has left, the kill follows after (n*173)%3000 microseconds: 173 for
            // n = 1, 2941 for n = 17, 114 for n = 18.
            writer.waitForBytesWritten(5000);
            // Not a wait for anything: the moment of the kill is what varies.
            std::this_thread::sleep_for(std::chrono::microseconds((n * 173) % 3000));
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(5000));
            out += writer.readAllStandardOutput();

            const QByteArray bytes = fileBytes(path());
            for (const QByteArray &line : bytes.split('\n')) {
                const QByteArray text = QByteArray(line).replace('\r', "");
                QVERIFY2(text.isEmpty() || text.startsWith('[') || text.contains('='), text.constData());
            }
            // Writes are numbered from 0, so the n-th write is i = n-1.
            const int inFlight = n - 1;
            const QString flight = section(inFlight) + u'/' + key(inFlight);
            const RateStoreSnapshot snapshot = RateStore(path()).Snapshot();
            const QString found = snapshot.ReadString(section(inFlight), key(inFlight), QStringLiteral("none"));
            const QString fresh = QStringLiteral("%1v%2").arg(run).arg(inFlight);
            QVERIFY2(found == values.value(flight, QStringLiteral("none")) || found == fresh, qPrintable(found));
            if (out.count('\n') == n) // the write had returned: it must be there
                QCOMPARE(found, fresh);
            values.insert(flight, found);
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                const QStringList parts = it.key().split(u'/');
                QCOMPARE(snapshot.ReadString(parts[0], parts[1], QStringLiteral("none")), it.value());
            }
        }
        // The temporary files of killed writers do not pile up: the next write clears them.
        RateStore(path()).WriteString(u"Step 0", u"K0", QStringLiteral("after"));
        const QFileInfo store(path());
        QStringList left = store.dir().entryList({store.fileName() + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
        left.sort();
        QCOMPARE(left, QStringList({store.fileName(), store.fileName() + QStringLiteral(".lock")}));
    }

    void stampTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("Turkish") << "tr_TR" << "3.02.2024" << "13:04:05";
        QTest::newRow("US") << "en_US" << "2/3/24" << "1:04:05 PM";
        QTest::newRow("German") << "de_DE" << "03.02.24" << "13:04:05";
    }
    // Date and time texts follow whatever default locale is set when they are written; the
    // milliseconds are not written.
    void stampTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QFETCH(QString, time);
        // QLocale() copies the current default; it is put back right after the writes, before any
        // check can return early, since the default is shared by the whole process.
        const QLocale saved;
        QLocale::setDefault(QLocale(locale));
        RateStore store(path());
        store.WriteDate(u"Son Güncelleme", u"Tarih", QDate(2024, 2, 3));
        store.WriteTime(u"Son Güncelleme", u"Saat", QTime(13, 4, 5, 678));
        QLocale::setDefault(saved);
        QCOMPARE(store.ReadString(u"Son Güncelleme", u"Tarih"), date);
        QCOMPARE(store.ReadString(u"Son Güncelleme", u"Saat"), time);
    }
};

// Child modes are chosen before a QCoreApplication exists or any test runs; only exactly three
// arguments after the program name select them.
int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--stepwriter") == 0)
        return runStepWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    TstRateStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ratestore.moc"
