// The store and a whole reader run when the file system refuses: a full disk,
// a folder where the file should be, a file another program made unreadable.
#include "common/FilePermissions.h"
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"
#include "core/store/RateStore.h"
#include "core/net/HttpClient.h"
#include "core/update/Update.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing or unreadable file compares
// equal to an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QStringList BankKeys{QStringLiteral("EURO"), QStringLiteral("USD"), QStringLiteral("SAR"), QStringLiteral("GBP"),
                           QStringLiteral("JPY"), QStringLiteral("CHF"), QStringLiteral("CAD"), QStringLiteral("NOK"),
                           QStringLiteral("AUD"), QStringLiteral("DKK"), QStringLiteral("SEK")};

// Sources as numbered in the page order of the tabs.
constexpr int FreeMarket = 1;
constexpr int AkBank = 3;
// Indexed by source number; values() adds " Alış" or " Satış" to the word to name that source's
// two sections.
const char16_t *const StoreWords[] = {u"Merkez Bankası", u"Serbest Piyasa", u"ŞekerBank", u"AkBank"};

} // namespace

class TestStoreFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in initTestCase and reset in cleanupTestCase; runBank reads its host and port.
    std::unique_ptr<TestHttpServer> m_server;

    // One bank run against the loopback pages, with its own client.
    UpdateResult runBank(int source, const QString &storePath)
    {
        // The get function holds this local client by reference, so it is valid only while this
        // call lasts.
        HttpClient client;
        RunContext context;
        context.get = [&client](const QString &host, const QString &path, QDeadlineTimer deadline) {
            return client.Get(host, path, deadline);
        };
        context.hostPort = m_server->hostPort();
        context.storePath = storePath;
        return RunUpdate(source, context);
    }

    // Twenty-two entries, Alış then Satış for each key in BankKeys order; "none" marks any figure
    // the store lacks.
    static QStringList values(const QString &storePath, int source)
    {
        const RateStore store(storePath);
        const QString word = QString::fromUtf16(StoreWords[source]);
        QStringList out;
        for (const QString &key : BankKeys)
            out << store.ReadString(word + QStringLiteral(" Alış"), key, QStringLiteral("none"))
                << store.ReadString(word + QStringLiteral(" Satış"), key, QStringLiteral("none"));
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<TestHttpServer>();
        for (const QString &path : SamplePages::BankPagePaths())
            m_server->setPage(path.toLatin1(), SamplePages::BankPage(SamplePages::BankQuotes(path)));
    }

    void cleanupTestCase() { m_server.reset(); }

    // A 64 KiB tmpfs lets the test fill a disk for real; without the right to mount, the test is
    // skipped, not failed.
    void fullFileSystem()
    {
        const QString mount = m_dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mount));
        const QByteArray native = QFile::encodeName(mount);
        if (::mount("tmpfs", native.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
            QSKIP(qPrintable(QStringLiteral("cannot mount a 64 KiB tmpfs (%1): needs root with CAP_SYS_ADMIN, as in CI")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        // Detaches the mount on every way out, including a failed check; MNT_DETACH lets it go
        // even while files on it stay open.
        const auto unmount = qScopeGuard([&native] { ::umount2(native.constData(), MNT_DETACH); });
        const QString file = mount + QStringLiteral("/Kurlar.INI");
        // The store drops the trailing blank, so the file on disk and every error text name file.
        const QString storePath = file + u' ';

        QVERIFY(runBank(FreeMarket, storePath).stored()); // with room to spare
        const QStringList freeMarket = values(storePath, FreeMarket);
        QVERIFY(!freeMarket.contains(QStringLiteral("none")));
        const QByteArray before = fileBytes(file);

        const QString fillerPath = mount + QStringLiteral("/filler");
        // Writes 4 KiB blocks until one returns 0 or -1; errno is kept before close can change it,
        // and ENOSPC shows a full disk is what stopped the loop.
        const int fd = ::open(QFile::encodeName(fillerPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), std::size_t(block.size())) > 0) {
        }
        const int fillErrno = errno;
        ::close(fd);
        QCOMPARE(fillErrno, ENOSPC);

        try {
            RateStore(storePath).WriteString(u"Teb Alış", u"USD", QStringLiteral("1.2345"));
            QFAIL("a write on a full disk went through");
        } catch (const StoreWriteError &e) {
            QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Unable to write to ") + file);
        }
        // A run's write is refused as a whole; what was stored stays.
        const UpdateResult refused = runBank(AkBank, storePath);
        QCOMPARE(refused.outcome, RunOutcome::StoreFailed);
        QCOMPARE(refused.error, QStringLiteral("Unable to write to ") + file);
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(values(storePath, FreeMarket), freeMarket);
        // Hidden is in the filter so a dot-named leftover would show; only filler, file and lock
        // may remain, so the refused write left no partial file.
        QCOMPARE(QDir(mount).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("filler"), QStringLiteral("Kurlar.INI"), QStringLiteral("Kurlar.INI.lock")}));

        // Space comes back: the next run stores everything, the old figures stay.
        QVERIFY(QFile::remove(fillerPath));
        QVERIFY(runBank(AkBank, storePath).stored());
        QVERIFY(!values(storePath, AkBank).contains(QStringLiteral("none")));
        QCOMPARE(values(storePath, FreeMarket), freeMarket);
    }

    void unusableStore_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("a folder in the file's place") << true;
        QTest::newRow("a file without read permission") << false;
    }

    // Reads give the defaults, the run ends with the write error, nothing crashes
    // and nothing of the file changes.
    void unusableStore()
    {
        QFETCH(bool, folder);
        // Each row gets its own folder, so the folder of one row and the locked file of the other
        // never meet.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Kurlar.INI"));
        const QString storePath = file + u' ';
        if (folder) {
            QVERIFY(QDir().mkdir(file));
        } else {
            RateStore(storePath).WriteString(u"AkBank Alış", u"USD", QStringLiteral("1.5000"));
            // An empty permission set takes away read and write for everyone, owner included.
            QVERIFY(QFile::setPermissions(file, {}));
        }
        // Gives the owner read and write back on every way out, so the temporary folder can be
        // removed.
        const auto restore = qScopeGuard([&] { QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner); });

        // Root reads any file: the checks run on a thread that has given up that right.
        bool dropped = false;
        bool readable = false;
        double read = 0;
        UpdateResult result;
        // Results come back through captured locals, read only after join, which orders the
        // worker's writes before the main thread's reads.
        std::thread worker([&] {
            dropped = dropFilePermissionOverride();
            // A plain open that still succeeds shows the drop did not take effect; the folder row
            // skips that check.
            readable = !folder && QFile(file).open(QIODevice::ReadOnly);
            if (!dropped || readable)
                return;
            // Nothing can be read, so the caller's default 7.5 must come back.
            read = RateStore(storePath).ReadFloat(u"AkBank Alış", u"USD", 7.5);
            result = runBank(AkBank, storePath);
        });
        worker.join();
        // The skip waits for join, so the worker never outlives the locals it writes to.
        if (!dropped || readable)
            QSKIP("cannot take away this process's right to read every file");
        QCOMPARE(read, 7.5);
        QCOMPARE(result.outcome, RunOutcome::StoreFailed);
        QCOMPARE(result.error, QStringLiteral("Unable to write to ") + file);
        // The failed run created nothing inside the folder, not even a hidden file.
        if (folder) {
            QVERIFY(QFileInfo(file).isDir());
            QVERIFY(QDir(file).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        } else {
            // Read rights come back first, so this thread can check that the old Alış value
            // survived and no Satış value appeared.
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QCOMPARE(RateStore(storePath).ReadString(u"AkBank Alış", u"USD"), QStringLiteral("1.5000"));
            QCOMPARE(RateStore(storePath).ReadString(u"AkBank Satış", u"USD", QStringLiteral("none")), QStringLiteral("none"));
        }
    }
};

QTEST_GUILESS_MAIN(TestStoreFaults)
#include "tst_storefaults.moc"
