// The history when its file cannot be used: it pauses, says so once, keeps what
// it holds, puts a damaged file aside untouched, and resumes when it can.
#include "common/FilePermissions.h"
#include "core/history/History.h"
#include "core/sources/Sources.h"
#include "core/update/Update.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int AkBank = 3;
constexpr int Usd = 1;

UpdateResult made(int minute, double base)
{
    UpdateResult r;
    r.source = AkBank;
    r.outcome = RunOutcome::Stored;
    r.stampDate = QDate(2026, 12, 7);
    r.stampTime = QTime(10, minute);
    for (int row = 0; row < Sources::RowCount; ++row) {
        r.rows[std::size_t(row)].buy = QString::number(base + row, 'f', 4);
        r.rows[std::size_t(row)].sell = QString::number(base + row + 0.5, 'f', 4);
    }
    return r;
}

QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 12, 7), QTime(10, minute));
}

// The dollar's buy figures of the series, oldest first; "unreadable" when the history cannot be read.
QStringList usdBuys(History &history)
{
    const auto series = history.Series(AkBank, Usd);
    if (!series)
        return {u"unreadable"_s};
    QStringList out;
    for (const History::Point &p : *series)
        out << p.buy;
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList asideFiles(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath()).entryList({info.fileName() + u".bozuk-*"_s}, QDir::Files);
}

} // namespace

class TestHistoryFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_file = 0;

    QString newPath() { return m_dir.filePath(u"h%1/history.sqlite"_s.arg(++m_file)); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A folder that cannot be made: paused, said once, the runs kept in memory and
    // written, in order, once the folder can be made.
    void folderCannotBeMade()
    {
        const QString blocker = m_dir.filePath(u"blocker"_s);
        writeFile(blocker, "not a folder");
        const QString path = blocker + u"/Tarvena/history.sqlite"_s;
        History history(path);
        QCOMPARE(history.Append(made(1, 40), at(1)), History::Appended::Paused);
        QVERIFY(history.status().paused);
        const QString notice = history.takeNotice();
        QVERIFY2(notice.contains(u"Geçmiş kaydı duraklatıldı"_s) && notice.contains(u"klasörü"_s), qPrintable(notice));
        QCOMPARE(history.Append(made(2, 41), at(2)), History::Appended::Paused);
        QVERIFY(history.takeNotice().isEmpty()); // once, not per run
        QCOMPARE(history.pendingRuns(), 2);
        QVERIFY(!history.Series(AkBank, Usd));

        QVERIFY(QFile::remove(blocker));
        QCOMPARE(history.Append(made(3, 42), at(3)), History::Appended::Added);
        QVERIFY(!history.status().paused);
        QCOMPARE(history.pendingRuns(), 0);
        QCOMPARE(usdBuys(history), (QStringList{u"41.0000"_s, u"42.0000"_s, u"43.0000"_s}));
    }

    // Another program holding a write transaction: the append waits its busy time,
    // pauses, and goes through after; readers are never held up.
    void lockedByAnotherWriter()
    {
        const QString path = newPath();
        History history(path, 200);
        QCOMPARE(history.Append(made(1, 40), at(1)), History::Appended::Added);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(u"BEGIN IMMEDIATE"_s));
            QVERIFY(q.exec(u"UPDATE latest SET fetched = fetched + 1"_s));

            QCOMPARE(history.Append(made(2, 41), at(2)), History::Appended::Paused);
            QVERIFY2(history.status().reason.contains(u"kilitli"_s), qPrintable(history.status().reason));
            QVERIFY(!history.takeNotice().isEmpty());
            QCOMPARE(usdBuys(history), (QStringList{u"41.0000"_s}));
            QVERIFY(q.exec(u"COMMIT"_s));
        }
        QSqlDatabase::removeDatabase(u"other"_s);
        QCOMPARE(history.Append(made(3, 42), at(3)), History::Appended::Added);
        QCOMPARE(usdBuys(history), (QStringList{u"41.0000"_s, u"42.0000"_s, u"43.0000"_s}));
    }

    // A file that may not be written is still read; the runs go in once it may.
    void readOnlyFile()
    {
        const QString path = newPath();
        History(path).Append(made(1, 40), at(1));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const auto restore = qScopeGuard([&] { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner); });

        bool dropped = false, writable = false;
        History::Appended appended = History::Appended::Added;
        QString reason;
        QStringList read;
        std::thread worker([&] {
            dropped = dropFilePermissionOverride();
            writable = QFile(path).open(QIODevice::ReadWrite);
            if (!dropped || writable)
                return;
            History history(path);
            appended = history.Append(made(2, 41), at(2));
            reason = history.status().reason;
            read = usdBuys(history);
        });
        worker.join();
        if (!dropped || writable)
            QSKIP("cannot take away this process's right to write every file");
        QCOMPARE(appended, History::Appended::Paused);
        QVERIFY2(reason.contains(u"salt okunur"_s) || reason.contains(u"açılamadı"_s), qPrintable(reason));
        QCOMPARE(read, (QStringList{u"41.0000"_s}));

        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        History history(path);
        QCOMPARE(history.Append(made(3, 42), at(3)), History::Appended::Added);
        QCOMPARE(usdBuys(history), (QStringList{u"41.0000"_s, u"43.0000"_s}));
        QVERIFY(asideFiles(path).isEmpty());
    }

    void damagedFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("text, not a database") << 0;
        QTest::newRow("a database header, then noise") << 1;
        QTest::newRow("another program's database") << 2;
        QTest::newRow("this history with a damaged page") << 3;
        QTest::newRow("the first version's history with a damaged page") << 4;
    }

    // Put aside byte for byte under a new name, said once, and a new history begun.
    void damagedFile()
    {
        QFETCH(int, kind);
        const QString path = newPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        switch (kind) {
        case 0:
            writeFile(path, QByteArray("[Merkez Bankas\xFD Al\xFD\xFE]\r\nUSD=30\r\n").repeated(50));
            break;
        case 1:
            writeFile(path, QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x5a'));
            break;
        case 2: {
            {
                QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"foreign"_s);
                other.setDatabaseName(path);
                QVERIFY(other.open());
                QSqlQuery q(other);
                QVERIFY(q.exec(u"CREATE TABLE notes (text TEXT)"_s));
                QVERIFY(q.exec(u"INSERT INTO notes VALUES ('alışveriş listesi')"_s));
            }
            QSqlDatabase::removeDatabase(u"foreign"_s);
            break;
        }
        case 3:
        case 4: {
            {
                History history(path);
                for (int i = 0; i < 200; ++i)
                    history.Append(made(i % 60, 40 + i), at(0).addSecs(60 * i));
            } // closed: the log is folded into the file
            if (kind == 4) { // as the first version left it: no alarm tables, which it would add
                {
                    QSqlDatabase old = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"first"_s);
                    old.setDatabaseName(path);
                    QVERIFY(old.open());
                    QSqlQuery q(old);
                    QVERIFY(q.exec(u"DROP TABLE alarm"_s) && q.exec(u"DROP TABLE fired"_s));
                    QVERIFY(q.exec(u"PRAGMA user_version = 1"_s) && q.exec(u"PRAGMA journal_mode = DELETE"_s));
                }
                QSqlDatabase::removeDatabase(u"first"_s);
            }
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 8 * 4096);
            f.seek(4096); // the figure table's root page
            f.write(QByteArray(4096, '\xA5'));
            break;
        }
        }
        const QByteArray before = fileBytes(path);

        History history(path);
        if (kind == 3) // the damage is found where it is read; the read then finds a new history
            QCOMPARE(usdBuys(history), QStringList());
        QCOMPARE(history.Append(made(1, 40), at(1)), History::Appended::Added);
        const QString notice = history.takeNotice();
        QVERIFY2(notice.contains(u"kenara alındı"_s), qPrintable(notice));
        QVERIFY(!history.status().paused);
        QCOMPARE(usdBuys(history), (QStringList{u"41.0000"_s}));

        const QStringList aside = asideFiles(path);
        QCOMPARE(aside.size(), 1);
        QVERIFY(notice.contains(aside.first()));
        QCOMPARE(fileBytes(QFileInfo(path).absolutePath() + u'/' + aside.first()), before);
    }

    // Two programs meet one damaged file: the first puts it aside and begins a sound
    // history at the path before the second gets to its own rename. The second
    // renames nothing: it finds the sound history there and appends to it.
    void soundHistoryThatReplacedTheDamagedOneStays()
    {
        const QString path = newPath();
        const QString folder = QFileInfo(path).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        writeFile(path, QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x5a'));
        const QString sound = folder + u"/other.sqlite"_s;
        {
            History other(sound);
            QCOMPARE(other.Append(made(0, 30), at(0)), History::Appended::Added);
        }
        QVERIFY(!QFile::exists(sound + u"-wal"_s));

        // Holding the folder's lock as the first program would while renaming.
        const int lock = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(lock >= 0);
        QCOMPARE(::flock(lock, LOCK_EX), 0);
        struct stat folderStat {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &folderStat), 0);

        History::Appended appended = History::Appended::Ignored;
        QString notice;
        std::thread second([&] {
            History history(path);
            appended = history.Append(made(1, 40), at(1));
            notice = history.takeNotice();
        });
        // The second program has found the damage and waits to put it aside.
        const QByteArray waiting = ":" + QByteArray::number(quint64(folderStat.st_ino)) + " ";
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (const QByteArray &line : fileBytes(u"/proc/locks"_s).split('\n'))
                if (line.contains("-> FLOCK") && line.contains(waiting))
                    return true;
            return false;
        }(), 30000);
        QCOMPARE(::rename(QFile::encodeName(sound).constData(), QFile::encodeName(path).constData()), 0);
        ::close(lock);
        second.join();

        QCOMPARE(appended, History::Appended::Added);
        QVERIFY2(!notice.contains(u"kenara alındı"_s), qPrintable(notice));
        QCOMPARE(asideFiles(path), QStringList());
        History reader(path);
        QCOMPARE(usdBuys(reader), (QStringList{u"31.0000"_s, u"41.0000"_s}));
    }

    // A disk that fills up: paused, what is stored stays readable, and the runs
    // kept meanwhile are written once there is room again.
    void fullDisk()
    {
        const QString mount = m_dir.filePath(u"small"_s);
        QVERIFY(QDir().mkpath(mount));
        const QByteArray native = QFile::encodeName(mount);
        // Room for the file, its 32 KiB index of the log and a log of a few pages: the
        // log written until the disk filled must be folded back once there is room.
        if (::mount("tmpfs", native.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0)
            QSKIP(qPrintable(u"cannot mount a 256 KiB tmpfs (%1): needs root with CAP_SYS_ADMIN, as in CI"_s
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        const auto unmount = qScopeGuard([&native] { ::umount2(native.constData(), MNT_DETACH); });
        const QString path = mount + u"/history.sqlite"_s;

        History history(path);
        QCOMPARE(history.Append(made(1, 40), at(1)), History::Appended::Added);

        const QString filler = mount + u"/filler"_s;
        const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        const QByteArray block(1024, 'f');
        while (::write(fd, block.constData(), std::size_t(block.size())) > 0) {
        }
        const int fillErrno = errno;
        ::close(fd);
        QCOMPARE(fillErrno, ENOSPC);

        // Enough runs that the log needs a page more than it has.
        History::Appended appended = History::Appended::Added;
        for (int i = 2; i < 40 && appended != History::Appended::Paused; ++i)
            appended = history.Append(made(i, 40 + i), at(i));
        QCOMPARE(appended, History::Appended::Paused);
        QVERIFY2(history.status().reason.contains(u"diskte yer kalmadı"_s), qPrintable(history.status().reason));
        QVERIFY(!history.takeNotice().isEmpty());
        const QStringList stored = usdBuys(history);
        QVERIFY(!stored.contains(u"unreadable"_s));
        QVERIFY(stored.startsWith(u"41.0000"_s));
        const int kept = history.pendingRuns();
        QVERIFY(kept >= 1);

        QVERIFY(QFile::remove(filler));
        QCOMPARE(history.Append(made(50, 90), at(50)), History::Appended::Added);
        const QStringList after = usdBuys(history);
        QCOMPARE(after.size(), stored.size() + kept + 1);
        QCOMPARE(after.mid(0, stored.size()), stored);
        QCOMPARE(after.last(), u"91.0000"_s);
        QVERIFY(asideFiles(path).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHistoryFaults)
#include "tst_historyfaults.moc"
