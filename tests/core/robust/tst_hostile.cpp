// Hostile servers and a hostile folder: nothing stored changes because of a bad
// page, nothing planted in the folder is followed, a full disk keeps the old feed,
// and programs sharing the folder lose nothing.
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"
#include "core/adv/AdvFeedReader.h"
#include "core/net/DownloadToFile.h"
#include "core/net/HttpClient.h"
#include "core/util/PrivateFile.h"
#include "core/store/RateStore.h"
#include "core/update/Update.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <QThread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace SamplePages;
using namespace Qt::StringLiterals;

namespace {

// In milliseconds. Long enough that the feed downloads fail only for the reason each test sets up.
constexpr int DownloadTimeoutMs = 15000;

// Enumerator order gives the source numbers passed to RunUpdate: Tcmb is 0, AkBank 3 and Gold 12.
// hostilePages runs every source by counting from Tcmb to Gold.
enum Source { Tcmb, FreeMarket, SekerBank, AkBank, IsBank, Garanti, YapiKredi, Ziraat, Teb, HalkBank, VakifBank,
              FinansBank, Gold };

// The bulletin page the server serves. Several hostilePages rows replace it.
const QString SampleBulletin = u"/kurlar/201003/24032010.html"_qs;

// Returns a marker instead of empty bytes when the file cannot be opened, so a missing file never
// compares equal to an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// lstat does not follow the link. The result is true for a link even when its target is a regular
// file, and false when the path is missing.
bool isLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Everything in a folder, hidden files too: nothing may be left behind.
QStringList entries(const QString &folder)
{
    // Sorted by name, so the expected lists in the tests are in alphabetical order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Feed and OldFeed differ in client, link, colour and style, so a read shows which copy it came
// from. plantedLinks expects the client "Yeni".
const QByteArray Feed = "<?xml version=\"1.0\"?><Reklam><item1><Client>Yeni</Client><Link>http://a/</Link>"
                        "<Hint>h</Hint><Renk>clRed</Renk><Stil>1</Stil></item1></Reklam>";
const QByteArray OldFeed = "<?xml version=\"1.0\"?><Reklam><item1><Client>Eski</Client><Link>http://b/</Link>"
                           "<Hint>h</Hint><Renk>clBlue</Renk><Stil>2</Stil></item1></Reklam>";

} // namespace

// Registered so RunOutcome and TestHttpResponse can be columns of hostilePages_data.
Q_DECLARE_METATYPE(RunOutcome)
Q_DECLARE_METATYPE(TestHttpResponse)

class TestHostile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // A fresh server and folder for every test function. They are made in init and destroyed in
    // cleanup, so no page override and no file carries over to the next test.
    std::unique_ptr<TestHttpServer> m_server;

    QString folder() const { return m_dir->path(); }
    // The store file every run writes. run() passes it with a trailing space added.
    QString storeFile() const { return m_dir->filePath(u"Kurlar.INI"_qs); }

    // Runs one source against the local server with a fixed bulletin date and start time.
    // timeLimit bounds the whole run, and httpTimeoutMs is the inactivity limit of each request.
    UpdateResult run(int source, std::chrono::milliseconds timeLimit = std::chrono::milliseconds(90000),
                     int httpTimeoutMs = 15000) const
    {
        HttpClient client(httpTimeoutMs);
        RunContext context;
        // Captures client by reference. That is valid because RunUpdate returns before client goes
        // out of scope.
        context.get = [&client](const QString &host, const QString &path, QDeadlineTimer deadline) {
            return client.Get(host, path, deadline);
        };
        context.hostPort = m_server->hostPort();
        context.storePath = storeFile() + u' ';
        context.bulletinDate = QDate(2010, 3, 24);
        context.startTime = QTime(10, 11, 12);
        context.timeLimit = timeLimit;
        return RunUpdate(source, context);
    }

    // Serves good figures on every bank page, the bulletin and the gold page, so each source's run
    // stores. A test then overrides a single path.
    void serveGoodPages() const
    {
        for (const QString &path : BankPagePaths())
            m_server->setPage(path.toLatin1(), BankPage(BankQuotes(path)));
        m_server->setPage(SampleBulletin.toLatin1(), BulletinPage(BulletinQuotes()));
        m_server->setPage("/fiyat", GoldPage(GoldQuotes()));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_server = std::make_unique<TestHttpServer>();
        serveGoodPages();
    }
    void cleanup()
    {
        m_server.reset();
        m_dir.reset();
    }

    void hostilePages_data();
    void hostilePages();
    void runDeadlineCutsATricklingPage();
    void plantedLinks_data();
    void plantedLinks();
    void filesOfAnotherUser();
    void fullDiskKeepsTheOldFeed();
    void sharedFolderDownloads();
    void sharedStoreAcrossProcesses();
};

// Each row either spoils one figure on an otherwise good page (figure set, response unused) or
// replaces the whole answer (figure empty, response used). key and sell say which figure is
// spoilt.
void TestHostile::hostilePages_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("key");  // the spoilt figure's row
    QTest::addColumn<bool>("sell");    // its sell figure, else its buy figure
    QTest::addColumn<QByteArray>("figure");
    QTest::addColumn<TestHttpResponse>("response"); // used when figure is empty
    QTest::addColumn<RunOutcome>("outcome");

    // Placeholder for the figure rows; it is never served.
    const TestHttpResponse none;
    const auto bad = RunOutcome::BadFigure;
    QTest::newRow("free market sell abc") << int(FreeMarket) << u"/banka"_qs << u"USD"_qs << true
                                          << QByteArray("abc") << none << bad;
    QTest::newRow("HalkBank sell NaN") << int(HalkBank) << u"/banka/halkbank"_qs << u"EURO"_qs << true
                                       << QByteArray("NaN") << none << bad;
    QTest::newRow("FinansBank sell with a NUL") << int(FinansBank) << u"/banka/finansbank"_qs << u"GBP"_qs << true
                                                << QByteArray("2.2\0" "71", 6) << none << bad;
    QTest::newRow("AkBank sell with undefined byte 0x81") << int(AkBank) << u"/banka/akbank"_qs << u"CHF"_qs << true
                                                          << QByteArray("1.4\x81" "35") << none << bad;
    QTest::newRow("gold sell with undefined byte 0x8E") << int(Gold) << u"/fiyat"_qs << u"Tam Altın"_qs << true
                                                        << QByteArray("\x8E" "580.00") << none << bad;
    QTest::newRow("Garanti buy 1e+308") << int(Garanti) << u"/banka/garanti"_qs << u"USD"_qs << false
                                        << QByteArray("1e+308") << none << bad;
    QTest::newRow("Teb sell 1e+308") << int(Teb) << u"/banka/teb"_qs << u"EURO"_qs << true << QByteArray("1e+308")
                                     << none << bad;
    QTest::newRow("central bank sell 1e+308") << int(Tcmb) << SampleBulletin << u"USD"_qs << true
                                              << QByteArray("1e+308") << none << bad;
    QTest::newRow("gold buy 1.0e308") << int(Gold) << u"/fiyat"_qs << u"Çeyrek Altın"_qs << false
                                      << QByteArray("1.0e308") << none << bad;
    QTest::newRow("Ziraat sell -5") << int(Ziraat) << u"/banka/ziraat"_qs << u"SEK"_qs << true
                                    << QByteArray("-5.000") << none << bad;
    QTest::newRow("VakıfBank buy zero") << int(VakifBank) << u"/banka/vakifbank"_qs << u"NOK"_qs << false
                                        << QByteArray("0.0000") << none << bad;
    QTest::newRow("free market answers 500") << int(FreeMarket) << u"/banka"_qs << QString() << false << QByteArray()
                                             << TestHttpResponse{500, "Sunucu hatasi"} << RunOutcome::DownloadFailed;
    QTest::newRow("HalkBank answers 404") << int(HalkBank) << u"/banka/halkbank"_qs << QString() << false
                                          << QByteArray() << TestHttpResponse{404, "Yok"} << RunOutcome::DownloadFailed;
    QTest::newRow("central bank answers 500") << int(Tcmb) << SampleBulletin << QString() << false << QByteArray()
                                              << TestHttpResponse{500, "Sunucu hatasi"} << RunOutcome::DownloadFailed;
    // A 404 for the bulletin is reported as NoBulletin, not DownloadFailed as with a bank page's
    // 404 or a bulletin 500.
    QTest::newRow("central bank answers 404") << int(Tcmb) << SampleBulletin << QString() << false << QByteArray()
                                              << TestHttpResponse{404, "Yok"} << RunOutcome::NoBulletin;
    QTest::newRow("central bank XML answers 500") << int(Tcmb) << u"/kurlar/201003/24032010.xml"_qs << QString() << false
                                                  << QByteArray() << TestHttpResponse{500, "Sunucu hatasi"}
                                                  << RunOutcome::DownloadFailed;
    // The XML path answering 200 with the HTML bulletin yields NoRates: the download succeeds but
    // has no rates in it.
    QTest::newRow("central bank XML is an HTML page") << int(Tcmb) << u"/kurlar/201003/24032010.xml"_qs << QString()
                                                      << false << QByteArray()
                                                      << TestHttpResponse{200, BulletinPage(BulletinQuotes())}
                                                      << RunOutcome::NoRates;
    TestHttpResponse trickle{200, BankPage(BankQuotes(u"/banka/isbank"_qs))};
    trickle.mode = TestHttpResponse::Mode::Trickle;
    QTest::newRow("İşBank trickles") << int(IsBank) << u"/banka/isbank"_qs << QString() << false << QByteArray()
                                     << trickle << RunOutcome::DownloadFailed;
    TestHttpResponse stall{200, {}};
    stall.mode = TestHttpResponse::Mode::Stall;
    QTest::newRow("gold stalls") << int(Gold) << u"/fiyat"_qs << QString() << false << QByteArray() << stall
                                 << RunOutcome::DownloadFailed;
}

// Every source first stores good figures; a hostile page then changes nothing of
// them: the file is byte for byte what it was, the stamps included.
void TestHostile::hostilePages()
{
    QFETCH(int, source);
    QFETCH(QString, page);
    QFETCH(QString, key);
    QFETCH(bool, sell);
    QFETCH(QByteArray, figure);
    QFETCH(TestHttpResponse, response);
    QFETCH(RunOutcome, outcome);

    // Every source must store first, so the file holds all sections and stamps before the hostile
    // run. The failing source's number is printed.
    for (int s = Tcmb; s <= Gold; ++s)
        QVERIFY2(run(s).stored(), qPrintable(QString::number(s)));
    const QByteArray before = fileBytes(storeFile());

    if (!figure.isEmpty()) {
        // Spoils one figure in a copy of the source's good quotes and serves the page rebuilt from
        // them, so only that figure differs from the stored run.
        Quotes quotes = source == Gold ? GoldQuotes() : source == Tcmb ? BulletinQuotes() : BankQuotes(page);
        QVERIFY(quotes.contains(key));
        (sell ? quotes[key].sell : quotes[key].buy) = figure;
        m_server->setPage(page.toLatin1(),
                          source == Gold ? GoldPage(quotes) : source == Tcmb ? BulletinPage(quotes) : BankPage(quotes));
    } else {
        m_server->setResponse(page.toLatin1(), response);
    }
    // Short enough for a test, far below what one trickled page needs; a stall
    // is cut by the inactivity limit.
    const UpdateResult result = run(source, std::chrono::milliseconds(1500), 400);

    // A failed run must give the expected outcome, a non-empty error and no known trends, with
    // every row's trend left as None.
    QCOMPARE(result.outcome, outcome);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(!result.trendsKnown());
    for (const RowFigures &row : result.rows)
        QCOMPARE(row.trend, Trend::None);
    // The file is unchanged, and the folder holds only the store and its lock, so the failed run
    // left no temporary file.
    QCOMPARE(fileBytes(storeFile()), before);
    QCOMPARE(entries(folder()), (QStringList{u"Kurlar.INI"_qs, u"Kurlar.INI.lock"_qs}));
}

// The inactivity limit never fires on a page that trickles; the run's own limit
// ends it, with the download under way cut off.
void TestHostile::runDeadlineCutsATricklingPage()
{
    // run() leaves the inactivity limit at its 15000 ms default while the run's limit is 800 ms,
    // so only the run's deadline can end the trickling download.
    TestHttpResponse trickle{200, BankPage(BankQuotes(u"/banka/teb"_qs))};
    trickle.mode = TestHttpResponse::Mode::Trickle;
    m_server->setResponse("/banka/teb", trickle);
    const UpdateResult result = run(Teb, std::chrono::milliseconds(800));
    QCOMPARE(result.outcome, RunOutcome::DownloadFailed);
    QVERIFY2(result.error.startsWith(u"Time allowed for the update is over"_qs), qPrintable(result.error));
    // A single request: the run does not retry once its deadline is over.
    QCOMPARE(m_server->requests().size(), 1);
    // No earlier run stored, and this one failed, so the store file was never created.
    QVERIFY(!QFile::exists(storeFile()));
}

// Each row names a file the program makes, replaces or clears in the folder. The last two are
// leftover temporary names made from a file name and a suffix.
void TestHostile::plantedLinks_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("store") << u"Kurlar.INI"_qs;
    QTest::newRow("lock") << u"Kurlar.INI.lock"_qs;
    QTest::newRow("advertisement feed") << u"Adv.xml"_qs;
    QTest::newRow("fuel feed copy") << u"temp.serbest.xml"_qs;
    QTest::newRow("leftover temporary store") << u"Kurlar.INI.Ab12Cd"_qs;
    QTest::newRow("leftover temporary feed") << u"Adv.xml.Zz9Yy8"_qs;
}

// A link planted for a file of the folder: its target (a file of the user
// elsewhere) keeps its bytes, whatever the program does in the folder. A link
// at the store or the lock refuses the store; elsewhere the link is replaced or
// removed as a link.
void TestHostile::plantedLinks()
{
    QFETCH(QString, name);
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString target = outside.filePath(u"target"_qs);
    const QByteArray targetBytes = "[AkBank Alış]\r\nUSD=9.9999\r\n";
    writeBytes(target, targetBytes);
    const QString planted = m_dir->filePath(name);
    // QFile::link makes a symbolic link on Unix: planted points at target, outside the folder.
    QVERIFY(QFile::link(target, planted));
    // Old enough to count as a leftover of a killed download.
    if (name.startsWith(u"Adv.xml."_qs)) {
        // UTIME_OMIT keeps the access time, and the modification time is set one hour back.
        // AT_SYMLINK_NOFOLLOW changes the link's own times, not the target's.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(planted).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    const RateStore store(storeFile() + u' ');
    // Read through the store's link this would be the target's 9.9999.
    QCOMPARE(store.ReadString(u"AkBank Alış", u"USD", u"none"_qs), u"none"_qs);
    // A snapshot must also refuse to read through the link.
    QCOMPARE(store.Snapshot().ReadString(u"AkBank Alış", u"USD", u"none"_qs), u"none"_qs);
    const UpdateResult stored = run(AkBank);
    // Only a link at the store or its lock may make the run fail. Links at the other names must
    // not stop it.
    const bool storeRefused = name == u"Kurlar.INI"_qs || name == u"Kurlar.INI.lock"_qs;
    QCOMPARE(stored.outcome, storeRefused ? RunOutcome::StoreFailed : RunOutcome::Stored);
    QCOMPARE(stored.error.isEmpty(), !storeRefused);

    m_server->setPage("/reklam.xml", Feed);
    m_server->setPage("/benzin", "<xml/>");
    // Both feed downloads must succeed even with a link planted at their own name or at a leftover
    // name.
    QVERIFY(DownloadToFile(m_server->url(u"/reklam.xml"_qs), m_dir->filePath(u"Adv.xml"_qs), DownloadTimeoutMs));
    QByteArray fuel;
    QVERIFY(DownloadToFile(m_server->url(u"/benzin"_qs), m_dir->filePath(u"temp.serbest.xml"_qs), DownloadTimeoutMs, &fuel));
    QCOMPARE(fuel, QByteArray("<xml/>"));
    AdvRandom random;
    // The advertisement reader must see the newly downloaded feed, not the target's text.
    const std::optional<AdvEntry> entry = ReadAdvEntryFile(m_dir->filePath(u"Adv.xml"_qs), random);
    QVERIFY(entry);
    QCOMPARE(entry->client, u"Yeni"_qs);

    // The target keeps its bytes and is still a regular file, so nothing wrote through the link or
    // replaced the target.
    QCOMPARE(fileBytes(target), targetBytes);
    QVERIFY(QFileInfo(target).isFile() && !isLink(target));
    if (storeRefused) {
        QVERIFY(isLink(planted)); // left for the user to see, not swapped for a file
        // Skipped for the store row: there the store path is the link itself, and QFile::exists
        // follows it to the target, which exists.
        if (name != u"Kurlar.INI"_qs)
            QVERIFY(!QFile::exists(storeFile()));
    } else {
        QVERIFY(!isLink(planted)); // replaced or removed, as a link
        // A planted name may remain as a regular file only for the two feed copies, which the
        // downloads write there. Leftover names must be gone.
        QVERIFY(!QFile::exists(planted) || name == u"Adv.xml"_qs || name == u"temp.serbest.xml"_qs);
        // The run stored the AkBank page's USD buy figure in a real store file.
        QCOMPARE(RateStore(storeFile()).ReadString(u"AkBank Alış", u"USD"),
                 QString::fromLatin1(BankQuotes(u"/banka/akbank"_qs).value(u"USD"_qs).buy));
    }
    // A feed copy read through a link would show the target's text.
    if (name == u"Adv.xml"_qs || name == u"temp.serbest.xml"_qs) {
        QVERIFY(QFileInfo(planted).isFile());
        QCOMPARE(fileBytes(planted), name == u"Adv.xml"_qs ? Feed : QByteArray("<xml/>"));
    }
}

// Files of another user in the folder (only root can make them) are neither read
// nor replaced through.
void TestHostile::filesOfAnotherUser()
{
    if (::geteuid() != 0)
        QSKIP("only root can hand a file to another user");
    QVERIFY(run(AkBank).stored());
    const QByteArray before = fileBytes(storeFile());
    // Adding 4321 gives an id different from the test's own. chown by root does not need an
    // account to exist for that id.
    const uid_t other = ::getuid() + 4321;
    QCOMPARE(::chown(QFile::encodeName(storeFile()).constData(), other, ::getgid()), 0);

    // A store owned by another user is not read: the default is returned, and the run that follows
    // refuses to write.
    QCOMPARE(RateStore(storeFile()).ReadString(u"AkBank Alış", u"USD", u"none"_qs), u"none"_qs);
    QCOMPARE(run(AkBank).outcome, RunOutcome::StoreFailed);
    QCOMPARE(fileBytes(storeFile()), before);

    const QString adv = m_dir->filePath(u"Adv.xml"_qs);
    writeBytes(adv, OldFeed);
    QCOMPARE(::chown(QFile::encodeName(adv).constData(), other, ::getgid()), 0);
    AdvRandom random;
    // An advertisement feed owned by another user is refused as well.
    QVERIFY(!ReadAdvEntryFile(adv, random));

    // The store is handed back and only the lock goes to the other user, so the second refusal
    // comes from the lock alone.
    QCOMPARE(::chown(QFile::encodeName(storeFile()).constData(), ::getuid(), ::getgid()), 0);
    const QString lock = storeFile() + u".lock"_qs;
    QCOMPARE(::chown(QFile::encodeName(lock).constData(), other, ::getgid()), 0);
    QCOMPARE(run(AkBank).outcome, RunOutcome::StoreFailed);
    QCOMPARE(fileBytes(storeFile()), before);
}

// A feed download on a full disk fails and the old copy stays, whole; nothing of
// the attempt is left in the folder.
void TestHostile::fullDiskKeepsTheOldFeed()
{
    const QString mount = m_dir->filePath(u"small"_qs);
    QVERIFY(QDir().mkpath(mount));
    const QByteArray native = QFile::encodeName(mount);
    // A 64 KiB tmpfs, so a filler file can fill it quickly. Mounting needs privileges, and the
    // test is skipped without them.
    if (::mount("tmpfs", native.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
        QSKIP(qPrintable(u"cannot mount a 64 KiB tmpfs (%1): needs root with CAP_SYS_ADMIN, as in CI"_qs
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    // MNT_DETACH unmounts even if something still holds the mount open. The guard runs on every
    // exit path after the mount, failures included.
    const auto unmount = qScopeGuard([&native] { ::umount2(native.constData(), MNT_DETACH); });
    const QString adv = mount + u"/Adv.xml"_qs;
    writeBytes(adv, OldFeed);

    const QString fillerPath = mount + u"/filler"_qs;
    const int fd = ::open(QFile::encodeName(fillerPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(fd >= 0);
    const QByteArray block(4096, 'f');
    // Writes 4096-byte blocks until a write fails. errno must then be ENOSPC, which shows the
    // failure was a full disk and not some other error.
    while (::write(fd, block.constData(), std::size_t(block.size())) > 0) {
    }
    const int fillErrno = errno;
    ::close(fd);
    QCOMPARE(fillErrno, ENOSPC);

    // A feed larger than any crumb of space the filler left.
    m_server->setPage("/reklam.xml", Feed + QByteArray(16384, ' '));
    // The failed download keeps the old copy byte for byte and leaves no temporary file beside it.
    QVERIFY(!DownloadToFile(m_server->url(u"/reklam.xml"_qs), adv, DownloadTimeoutMs));
    QCOMPARE(fileBytes(adv), OldFeed);
    QCOMPARE(entries(mount), (QStringList{u"Adv.xml"_qs, u"filler"_qs}));

    QVERIFY(QFile::remove(fillerPath));
    // Once there is room again, the same download replaces the copy whole.
    QVERIFY(DownloadToFile(m_server->url(u"/reklam.xml"_qs), adv, DownloadTimeoutMs));
    QCOMPARE(fileBytes(adv), Feed + QByteArray(16384, ' '));
}

// Two downloads of the same copy at once, as two programs sharing the folder do:
// each gets its own body whole, and the copy ends as one of them, never a mix.
void TestHostile::sharedFolderDownloads()
{
    // Bodies all 'a' and all 'b', so a mixed copy would equal neither.
    const QByteArray first(3000, 'a');
    const QByteArray second(3000, 'b');
    // Answers "?1" with the first body and any other query with the second.
    m_server->setHandler([first, second](const TestHttpRequest &request) {
        TestHttpResponse response{200, request.query == "1" ? first : second};
        response.mode = TestHttpResponse::Mode::Normal;
        return response;
    });
    const QString path = m_dir->filePath(u"temp.serbest.xml"_qs);
    // Twenty rounds give the two threads many chances to overlap.
    for (int round = 0; round < 20; ++round) {
        QByteArray got1, got2;
        bool ok1 = false, ok2 = false;
        std::unique_ptr<QThread> a(QThread::create([&] { ok1 = DownloadToFile(m_server->url(u"/benzin?1"_qs), path, DownloadTimeoutMs, &got1); }));
        std::unique_ptr<QThread> b(QThread::create([&] { ok2 = DownloadToFile(m_server->url(u"/benzin?2"_qs), path, DownloadTimeoutMs, &got2); }));
        a->start();
        b->start();
        // Each thread gets 30 seconds.
        QVERIFY(a->wait(30000) && b->wait(30000));
        QVERIFY(ok1 && ok2);
        QCOMPARE(got1, first);
        QCOMPARE(got2, second);
        const QByteArray now = fileBytes(path);
        QVERIFY(now == first || now == second);
        // Only the copy remains afterwards; neither download's temporary file is left behind.
        QCOMPARE(entries(folder()), QStringList{u"temp.serbest.xml"_qs});
    }
}

// Three processes each count up one shared key and write keys of their own,
// every write a read-modify-replace under the lock: no count and no key is lost.
void TestHostile::sharedStoreAcrossProcesses()
{
    m_server.reset(); // no thread of the test's own runs across the forks
    const QString path = storeFile() + u' ';
    constexpr int Writers = 3;
    constexpr int Rounds = 40;
    QList<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        // The child gets a copy of this process. Each child runs its rounds and never returns into
        // the test framework.
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        // _exit skips the atexit handlers and stdio flushing copied from the parent. Any exception
        // turns into exit status 1.
        if (pid == 0) {
            int status = 0;
            try {
                RateStore store(path); // each process its own object
                for (int i = 0; i < Rounds; ++i)
                    store.Edit([w, i](RateStoreEdit &edit) {
                        const int count = edit.ReadString(u"Sayaç", u"n", u"0"_qs).toInt();
                        edit.WriteString(u"Sayaç", u"n", QString::number(count + 1));
                        edit.WriteString(u"Yazan "_qs + QString::number(w), u"k"_qs + QString::number(i),
                                         QString::number(i) + u".5"_qs);
                    });
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.append(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        // Every child must exit normally with status 0, meaning no Edit threw.
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
    // A fresh store object reads the file as the children left it.
    const RateStoreSnapshot snapshot = RateStore(path).Snapshot();
    QCOMPARE(snapshot.ReadString(u"Sayaç", u"n"), QString::number(Writers * Rounds));
    for (int w = 0; w < Writers; ++w)
        for (int i = 0; i < Rounds; ++i)
            QCOMPARE(snapshot.ReadString(u"Yazan "_qs + QString::number(w), u"k"_qs + QString::number(i)),
                     QString::number(i) + u".5"_qs);
    // Only the store and its lock remain after all the writers' replacements.
    QCOMPARE(entries(folder()), (QStringList{u"Kurlar.INI"_qs, u"Kurlar.INI.lock"_qs}));
}

QTEST_GUILESS_MAIN(TestHostile)
#include "tst_hostile.moc"
