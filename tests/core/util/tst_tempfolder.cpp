/*
 * Tests the function that returns a per-user temporary folder. With TMPDIR pointed at a fresh
 * temporary directory, the function must create "<TMPDIR>/<prefix>-<uid>/" with mode 0700 and
 * reuse it on later calls. It must refuse a folder others can write to, a symlink, a plain file or
 * a folder owned by another user, and leave each one as found. Refusals are checked by catching
 * TempFolderError and comparing its whole message. Before each case, init deletes whatever the
 * previous case left at the name.
 */
#include "core/util/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat so that a symlink reports its own mode, not its target's. Returns 0 when the path
// cannot be examined, which matches no mode the cases expect.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // Keeps setuid, setgid and sticky along with the permission bits, so a stray sticky bit would
    // also fail a 0700 comparison.
    return st.st_mode & 07777;
}

} // namespace

class TstTempFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_base;
    // Null when TMPDIR was unset at start, so cleanupTestCase unsets it again instead of leaving
    // it empty.
    QByteArray m_savedTmpDir;
    // Ends in a slash, as TempFolderPath returns it. chopped(1) gives the bare folder name that
    // messages quote and that cases create, e.g. with uid 1000 the name ends in "-1000".
    QString m_expected;

    // The call must refuse, naming the folder and the reason in Turkish: the
    // message reaches the user.
    void expectRefused(const QString &reason)
    {
        // Only TempFolderError is caught. Any other exception escapes and fails the case, and a
        // returned path fails it through QFAIL.
        try {
            const QString path = TempFolderPath();
            QFAIL(qPrintable(QStringLiteral("accepted: ") + path));
        } catch (const TempFolderError &e) {
            // The expected message is the fixed prefix, then the folder without its trailing
            // slash, then the reason in parentheses.
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Geçici klasör kullanılamıyor: ") + m_expected.chopped(1) + QStringLiteral(" (")
                         + reason + QLatin1Char(')'));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_base.isValid());
        m_savedTmpDir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_base.path()));
        m_expected = m_base.path() + QStringLiteral("/tarvena-") + QString::number(::getuid()) + QLatin1Char('/');
    }
    void cleanupTestCase()
    {
        if (m_savedTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmpDir);
    }
    void init()
    {
        // Whatever the previous case left at the name goes first.
        const QString name = m_expected.chopped(1);
        // The link check comes first and QFile::remove deletes the link itself, so
        // removeRecursively never reaches a folder a planted link points to.
        if (QFileInfo(name).isSymLink() || QFileInfo(name).isFile())
            QFile::remove(name);
        else
            QDir(name).removeRecursively();
    }

    void createsPrivateFolderInTmpDir()
    {
        // The first call creates the folder; the second must accept the folder it made and return
        // the same path.
        QCOMPARE(TempFolderPath(), m_expected);
        QCOMPARE(modeOf(m_expected), mode_t(0700));
        QCOMPARE(TempFolderPath(), m_expected);
    }

    void ownFolderOpenToOthers_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("refused");
        // Rows with a group or other write bit are refused. Rows with only read and execute bits
        // are accepted and narrowed to 0700.
        QTest::newRow("writable by everyone") << 0777 << true;
        QTest::newRow("writable by the group") << 0770 << true;
        QTest::newRow("writable by others only") << 0702 << true;
        QTest::newRow("readable by everyone") << 0755 << false;
        QTest::newRow("readable by the group") << 0750 << false;
    }
    // Someone may have written into a folder open to writing: it is refused, its
    // mode left as found for the user to see. One only readable is just closed.
    void ownFolderOpenToOthers()
    {
        QFETCH(int, mode);
        QFETCH(bool, refused);
        QVERIFY(QDir().mkdir(m_expected));
        QCOMPARE(::chmod(QFile::encodeName(m_expected).constData(), mode_t(mode)), 0);
        if (refused) {
            expectRefused(QStringLiteral("başka bir kullanıcıya ait ya da başkalarının yazmasına açık"));
            // A refused folder keeps the mode it was given, e.g. 0702 stays 0702.
            QCOMPARE(modeOf(m_expected), mode_t(mode));
        } else {
            QCOMPARE(TempFolderPath(), m_expected);
            // An accepted folder is tightened, e.g. 0755 becomes 0700.
            QCOMPARE(modeOf(m_expected), mode_t(0700));
        }
    }

    // What reaches the user is Turkish, names the folder and says what to do.
    void refusalIsTurkish()
    {
        QVERIFY(QDir().mkdir(m_expected));
        QCOMPARE(::chmod(QFile::encodeName(m_expected).constData(), 0777), 0);
        expectRefused(QStringLiteral("başka bir kullanıcıya ait ya da başkalarının yazmasına açık"));
        QCOMPARE(modeOf(m_expected), mode_t(0777)); // refused as found, not "repaired"
    }

    void refusesPlantedLink()
    {
        const QString elsewhere = m_base.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkdir(elsewhere));
        QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), 0777), 0);
        // The expected name becomes a link to a world-writable folder elsewhere in the base.
        QVERIFY(QFile::link(elsewhere, m_expected.chopped(1)));
        expectRefused(QStringLiteral("klasör değil (bir bağlantı ya da dosya)"));
        QCOMPARE(modeOf(elsewhere), mode_t(0777)); // not followed, not "repaired"
        QVERIFY(QFileInfo(m_expected.chopped(1)).isSymLink());
    }

    void refusesFile()
    {
        QFile file(m_expected.chopped(1));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        expectRefused(QStringLiteral("klasör değil (bir bağlantı ya da dosya)"));
    }

    void refusesFolderOfAnotherUser()
    {
        if (::geteuid() != 0)
            QSKIP("only root can hand a folder to another user");
        QVERIFY(QDir().mkdir(m_expected));
        // Adding an offset to the uid gives an owner other than the caller. Only root may chown to
        // it.
        QCOMPARE(::chown(QFile::encodeName(m_expected).constData(), ::getuid() + 4321, ::getgid()), 0);
        expectRefused(QStringLiteral("başka bir kullanıcıya ait ya da başkalarının yazmasına açık"));
    }

    void missingTmpDirFallsBackToTmp()
    {
        const QString fallback =
            QDir(QStringLiteral("/tmp")).canonicalPath() + QStringLiteral("/tarvena-") + QString::number(::getuid());
        // The fallback lands in the shared /tmp: a folder of that name that is not a
        // plain folder of ours is refused, which the tests above cover.
        const QFileInfo existing(fallback);
        // Skips when the shared fallback name is a link, a non-folder or someone else's, since the
        // fallback would then be refused.
        if (existing.isSymLink() || (existing.exists() && (!existing.isDir() || existing.ownerId() != ::getuid())))
            QSKIP("/tmp holds a tarvena folder that is not this user's");
        // Records whether this case creates the folder, so it removes only a folder it made.
        const bool made = !existing.exists();

        // A path inside the base that is never created, so TMPDIR names a missing folder.
        qputenv("TMPDIR", QFile::encodeName(m_base.filePath(QStringLiteral("gone"))));
        QString path;
        QString refusal;
        try {
            path = TempFolderPath();
        } catch (const std::runtime_error &e) {
            refusal = QString::fromStdString(e.what());
        }
        // TMPDIR is restored before any check, because a failing QVERIFY returns at once and would
        // leave it pointing at the missing folder.
        qputenv("TMPDIR", QFile::encodeName(m_base.path()));
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QCOMPARE(path, fallback + QLatin1Char('/'));
        QVERIFY(QFileInfo(fallback).isDir());
        if (made)
            QDir().rmdir(fallback);
    }
};

QTEST_GUILESS_MAIN(TstTempFolder)
#include "tst_tempfolder.moc"
