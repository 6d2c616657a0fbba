/*
 * Tests the advertisement feed from end to end. A 32-bit linear congruential generator picks which
 * entry of an XML feed to show, and a reader turns that entry into client text, link, hint, colour
 * and style. A downloader fetches the feed into a local Adv.xml, and the main window's timer
 * rereads that file on each tick to update a link label. Each window gets an injected environment
 * that redirects the feed host, temporary folder, message boxes and URL opening into this test's
 * own folder and lists. AdvFeedRandom() returns a generator whose state persists between calls, so
 * tests that compare exact picks reset it first.
 */
#include "common/Fixture.h"
#include "gui/adv/LinkBar.h"
#include "core/adv/AdvFeedReader.h"
#include "core/net/DownloadToFile.h"
#include "gui/window/FormMain.h"
#include "gui/desktop/MessageBox.h"
#include "gui/desktop/Shell.h"
#include "common/TestHttpServer.h"
#include "core/util/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace {

// Loads a named file from the feeds fixture folder as raw bytes, with no parsing.
QByteArray fixture(const char *name)
{
    return Fixture(QStringLiteral("feeds/") + QLatin1String(name));
}

// Builds one entry element named by item, with Client, Link, Hint, Renk and Stil children. The
// hint is always "ipucu " followed by the client, which hintIsNoTooltip relies on. Values are
// pasted in unescaped, so callers write entity references such as &amp; themselves, and a bad
// value can make the whole feed malformed.
QByteArray entryXml(const QByteArray &item, const QByteArray &client, const QByteArray &link,
                    const QByteArray &renk, const QByteArray &stil)
{
    return "<" + item + "><Client>" + client + "</Client><Link>" + link + "</Link><Hint>ipucu " + client
           + "</Hint><Renk>" + renk + "</Renk><Stil>" + stil + "</Stil></" + item + ">";
}

// Wraps a single entry named item1 in a Reklam root after an XML declaration. The defaults
// (clBlack, style "0") give a valid entry whose style leaves the label's font as it was.
QByteArray oneEntryFeed(const QByteArray &client, const QByteArray &link = "http://example.org/",
                        const QByteArray &renk = "clBlack", const QByteArray &stil = "0")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Reklam>" + entryXml("item1", client, link, renk, stil)
           + "</Reklam>";
}

// The pick written out with 64-bit arithmetic, apart from the code under test.
QList<int> expectedPicks(quint64 state, quint64 count, int ticks)
{
    QList<int> picks;
    for (int i = 0; i < ticks; ++i) {
        // Each step is state = state*134775813 + 1 modulo 2^32, computed in 64 bits so the product
        // cannot wrap early. For example, from state 0 the first step gives 0 + 1 = 1.
        state = (state * 134775813ull + 1ull) % 4294967296ull;
        // Scales the new state into 1..count as count*state/2^32 plus one. With state 1 and count
        // 3, 3/4294967296 is 0, so the first pick is entry 1. With count 1 the quotient is always
        // 0, so a one-entry feed always shows item1.
        picks.append(int(count * state / 4294967296ull) + 1);
    }
    return picks;
}

// A port on 127.0.0.1 where nobody listens.
QString deadHostPort()
{
    // listen with no port lets the system choose a free one. The port is read before close, so a
    // later connection to it is refused as long as nothing else has taken it meanwhile.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// Caption and text of one message box the window asked to show; the icon and parent are dropped.
struct Box
{
    QString caption, text;
};

} // namespace

// Holds one temporary folder shared by every test, where the window's Adv.xml copy lives, plus the
// lists filled by the injected callbacks.
class TestAdvFeed : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Every showMessage request in order. Most tests expect it empty, because failures are meant
    // to be silent.
    QList<Box> m_boxes;
    // Every URL the window asked to open, compared against the expected list after clicks.
    QList<QUrl> m_opened;

    // Path of the local feed copy: the temporary folder as resolved by TempFolderPath from m_tmp,
    // plus Adv.xml. Tests write here to drive ticks directly, with no server involved.
    QString advPath() const { return QDir::cleanPath(TempFolderPath(m_tmp.path()) + QStringLiteral("/Adv.xml")); }
    // Returns an empty array while the file is missing, so QTRY_COMPARE keeps polling until a
    // download has produced it.
    QByteArray readAdv() const
    {
        QFile file(advPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Truncates so that a shorter feed keeps no trailing bytes of the previous one. A failed
    // QVERIFY here returns only from this helper, not from the calling test.
    void writeAdv(const QByteArray &xml)
    {
        QFile file(advPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
    }
    // Finds the rotation timer by object name. This is null if the form has none, which
    // timerRunsFromCreation checks before using it.
    static QTimer *timer1(TFormMain &form) { return form.findChild<QTimer *>(QStringLiteral("Timer1")); }
    // The label that each tick writes to, looked up by its control name.
    static QLabel *link(TFormMain &form) { return form.control<QLabel>("bsSkinLinkLabel1"); }
    // Invokes the timer's timeout signal directly, so one rotation step runs at once, without
    // waiting out the interval and even while the timer is stopped.
    static void tick(TFormMain &form) { QVERIFY(QMetaObject::invokeMethod(timer1(form), "timeout")); }
    // The feed at adHost (a closed port unless given); boxes and opened addresses recorded.
    WindowEnvironment environment(const QString &adHost = {})
    {
        WindowEnvironment e;
        e.temporaryFolder = m_tmp.path();
        // An empty host means a closed local port, so any download the window starts fails instead
        // of reaching a real server.
        e.adHost = adHost.isEmpty() ? deadHostPort() : adHost;
        // The lambdas capture this and write into this object's lists, so an environment must not
        // outlive the test object.
        e.showMessage = [this](QWidget *, const QString &caption, const QString &text, QMessageBox::Icon) {
            m_boxes.append({caption, text});
        };
        e.openUrl = [this](const QUrl &url) { m_opened.append(url); };
        return e;
    }
    // Download limit in milliseconds for calls expected to succeed. The failure rows pass 500
    // instead, to keep stalls short.
    static constexpr int TimeoutMs = 15000;

private slots:
    // Runs once before all tests. The prefix check ensures the folder resolved by TempFolderPath
    // lies inside m_tmp, so Adv.xml never lands elsewhere.
    void initTestCase()
    {
        // Nothing has drawn from the generator yet: every run starts from 0.
        QCOMPARE(AdvFeedRandom().state(), 0u);
        QVERIFY(m_tmp.isValid());
        QVERIFY(TempFolderPath(m_tmp.path()).startsWith(m_tmp.path()));
    }

    // Runs before each test function and each data row, so no box, opened URL or local feed copy
    // carries over from one to the next.
    void init()
    {
        m_boxes.clear();
        m_opened.clear();
        QFile::remove(advPath());
    }

    // --- the generator and the field readers ---

    void generatorFollowsTheFormula()
    {
        // Compares 50 draws for each count. next returns a zero-based index, hence the +1 before
        // comparing with the one-based expected picks. Count 1000 checks the scaling over a wide
        // range.
        for (quint32 count : {1u, 3u, 7u, 1000u}) {
            AdvRandom random;
            const QList<int> expected = expectedPicks(0, count, 50);
            for (int i = 0; i < expected.size(); ++i)
                QCOMPARE(int(random.next(count)) + 1, expected[i]);
        }
        // The first draw from state 0 is always the first entry.
        AdvRandom fresh;
        QCOMPARE(fresh.next(3), 0u);
        // The state advances from 0 to 0*134775813 + 1 = 1, while 3*1/2^32 rounds down to index 0.
        QCOMPARE(fresh.state(), 1u);
    }

    // Named colours are clXxx names in any case. Numbers, decimal or $-prefixed hex, hold red in
    // the lowest byte: 255 is pure red, and $00FF8040 is red 0x40, green 0x80, blue 0xFF. Invalid
    // rows must yield no value at all: anything above 0xFFFFFF, a set high byte, blanks, signs,
    // stray letters or unknown names.
    void colour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("clBlue") << "clBlue" << true << QColor(0, 0, 255);
        QTest::newRow("clRed") << "clRed" << true << QColor(255, 0, 0);
        QTest::newRow("clMaroon") << "clMaroon" << true << QColor(128, 0, 0);
        QTest::newRow("clTeal") << "clTeal" << true << QColor(0, 128, 128);
        QTest::newRow("clSilver") << "clSilver" << true << QColor(192, 192, 192);
        QTest::newRow("clFuchsia") << "clFuchsia" << true << QColor(255, 0, 255);
        QTest::newRow("any case") << "CLYELLOW" << true << QColor(255, 255, 0);
        QTest::newRow("decimal 255 is red") << "255" << true << QColor(255, 0, 0);
        QTest::newRow("decimal white") << "16777215" << true << QColor(255, 255, 255);
        QTest::newRow("hex BGR") << "$00FF8040" << true << QColor(0x40, 0x80, 0xFF);
        QTest::newRow("hex lower") << "$ff" << true << QColor(255, 0, 0);
        QTest::newRow("beyond 24 bits") << "16777216" << false << QColor();
        QTest::newRow("system colour") << "$FF00000F" << false << QColor();
        QTest::newRow("empty") << "" << false << QColor();
        QTest::newRow("bare dollar") << "$" << false << QColor();
        QTest::newRow("unknown name") << "red" << false << QColor();
        QTest::newRow("negative") << "-1" << false << QColor();
        QTest::newRow("blanks") << " 255" << false << QColor();
        QTest::newRow("trailing letters") << "12a" << false << QColor();
    }
    // QColor(QRgb) reads the value as 0xRRGGBB and ignores alpha, so the parser must return red in
    // the high byte. Decimal 255 therefore has to come back as 0xFF0000.
    void colour()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QColor, colour);
        const std::optional<quint32> parsed = ParseAdvColour(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(QColor(QRgb(*parsed)), colour);
    }

    // Only the exact single digits 1 to 4 select a style. Every other text, including a leading
    // blank, a leading zero or a word, maps to Keep.
    void style()
    {
        QCOMPARE(ParseAdvStyle(QStringLiteral("1")), AdvStyle::Bold);
        QCOMPARE(ParseAdvStyle(QStringLiteral("2")), AdvStyle::Italic);
        QCOMPARE(ParseAdvStyle(QStringLiteral("3")), AdvStyle::Underline);
        QCOMPARE(ParseAdvStyle(QStringLiteral("4")), AdvStyle::StrikeOut);
        for (const char *other : {"0", "5", "", " 1", "01", "bold"})
            QCOMPARE(ParseAdvStyle(QLatin1String(other)), AdvStyle::Keep);
    }

    // One generator serves 20 reads and draws once per read, so the chosen clients follow the
    // expected sequence over the three-entry fixture. The non-ASCII client names also check that
    // UTF-8 text is decoded.
    void readerPicksEntriesWithTheGenerator()
    {
        const QByteArray xml = fixture("reklam3.xml");
        const QStringList clients{QStringLiteral("Birinci reklam"), QStringLiteral("İkinci reklam"),
                                  QStringLiteral("Üçüncü reklam")};
        AdvRandom random;
        const QList<int> picks = expectedPicks(0, 3, 20);
        QCOMPARE(picks.first(), 1);
        for (int n : picks) {
            const std::optional<AdvEntry> entry = ReadAdvEntry(xml, random);
            QVERIFY(entry);
            QCOMPARE(entry->client, clients[n - 1]);
        }
        // A fresh generator picks entry 1, whose link, hint, colour and bold style are then
        // checked field by field.
        AdvRandom fresh;
        const AdvEntry first = *ReadAdvEntry(xml, fresh);
        QCOMPARE(first.link, QStringLiteral("http://example.org/bir"));
        QCOMPARE(first.hint, QStringLiteral("bir"));
        QCOMPARE(QColor(QRgb(first.colour)), QColor(Qt::red));
        QCOMPARE(first.style, AdvStyle::Bold);
    }

    // Every row must be refused. Malformed XML, empty input and a root other than Reklam fail
    // before any draw. Once Reklam is reached, the pick is drawn first, and then an absent entry,
    // a missing child or an unparsable colour causes the refusal.
    void readerRefusesIncompleteFeeds_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("advances"); // whether "Reklam" was reached and a pick drawn
        QTest::newRow("not XML") << QByteArray("<Reklam><item1>") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("other root") << QByteArray("<Rek><item1/></Rek>") << false;
        QTest::newRow("no entries") << QByteArray("<Reklam/>") << true;
        // A fresh generator picks 1, and an entry called item01 does not count as item1, so
        // nothing is found.
        QTest::newRow("misnamed entry") << "<Reklam>" + entryXml("item01", "a", "b", "clRed", "1") + "</Reklam>" << true;
        QTest::newRow("no Client") << QByteArray("<Reklam><item1><Link/><Hint/><Renk>clRed</Renk><Stil/></item1></Reklam>")
                                   << true;
        QTest::newRow("no Stil") << QByteArray("<Reklam><item1><Client/><Link/><Hint/><Renk>clRed</Renk></item1></Reklam>")
                                 << true;
        QTest::newRow("bad colour") << oneEntryFeed("a", "http://x/", "kırmızı") << true;
    }
    void readerRefusesIncompleteFeeds()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, advances);
        AdvRandom random;
        QVERIFY(!ReadAdvEntry(xml, random));
        // A state still 0 after the refusal shows that no draw happened; any other value shows
        // that one did.
        QCOMPARE(random.state() != 0, advances);
    }

    // Predefined and numeric character references, decimal and hex, expand to the letters in the
    // expected client string.
    void readerTakesEntitiesButNoExternalFile()
    {
        AdvRandom random;
        const std::optional<AdvEntry> plain = ReadAdvEntry(oneEntryFeed("A &amp; B &#304;&#x15F;"), random);
        QVERIFY(plain);
        QCOMPARE(plain->client, QStringLiteral("A & B İş"));

        // Writes a local file whose contents would appear in the fields if the reader ever loaded
        // an external entity.
        const QString secretPath = m_tmp.filePath(QStringLiteral("secret.txt"));
        QFile secret(secretPath);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("GIZLI-ICERIK");
        secret.close();
        const QByteArray url = QUrl::fromLocalFile(secretPath).toEncoded();
        const QByteArray xxe = "<?xml version=\"1.0\"?><!DOCTYPE Reklam [<!ENTITY xxe SYSTEM \"" + url
                               + "\">]><Reklam>" + entryXml("item1", "x&xxe;y", "http://a/&xxe;", "clRed", "1")
                               + "</Reklam>";
        const std::optional<AdvEntry> entry = ReadAdvEntry(xxe, random);
        QVERIFY(entry);
        QCOMPARE(entry->client, QStringLiteral("xy"));
        QCOMPARE(entry->link, QStringLiteral("http://a/"));
        // Nor is an external DTD that would declare the entity.
        const QString dtdPath = m_tmp.filePath(QStringLiteral("reklam.dtd"));
        QFile dtdFile(dtdPath);
        QVERIFY(dtdFile.open(QIODevice::WriteOnly));
        dtdFile.write("<!ENTITY sec \"GIZLI-DTD\">");
        dtdFile.close();
        const QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE Reklam SYSTEM \""
                               + QUrl::fromLocalFile(dtdPath).toEncoded() + "\"><Reklam>"
                               + entryXml("item1", "a&sec;", "http://a/", "clRed", "1") + "</Reklam>";
        // The external DTD is not read, so &sec; stays undeclared and drops out, leaving "a". The
        // feed is again accepted.
        const std::optional<AdvEntry> withDtd = ReadAdvEntry(dtd, random);
        QVERIFY(withDtd);
        QCOMPARE(withDtd->client, QStringLiteral("a"));
    }

    // No entry comes back at all, so the window keeps whatever it showed before, as
    // badTickLeavesTheBar checks for other refused feeds.
    void entityBombIsRefused()
    {
        AdvRandom random;
        // Cut off by the reader's expansion limit: the whole feed is refused.
        QVERIFY(!ReadAdvEntry(fixture("billion_laughs.xml"), random));
    }

    // --- DownloadToFile ---

    void downloadWritesTheBody()
    {
        TestHttpServer server;
        // The new body is 100000 bytes, written over a 200000-byte file. This checks that the old
        // bytes past the new end are gone, not just overwritten at the start.
        const QByteArray body = "<Reklam>" + QByteArray(100000, 'x') + "</Reklam>";
        server.setPage("/reklam.xml", body);
        const QString path = m_tmp.filePath(QStringLiteral("dl/out.xml"));
        QDir().mkpath(m_tmp.filePath(QStringLiteral("dl")));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(200000, 'o')); // longer than the new body: nothing of it may remain
        old.close();

        // The query string must reach the server unchanged, as the request target check below
        // confirms.
        QVERIFY(DownloadToFile(server.url(QStringLiteral("/reklam.xml?a=1")), path, TimeoutMs));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().target, QByteArray("/reklam.xml?a=1"));
        // Only out.xml remains in the folder, so no temporary or partial file is left beside it.
        QCOMPARE(QDir(m_tmp.filePath(QStringLiteral("dl"))).entryList(QDir::Files), QStringList{QStringLiteral("out.xml")});
    }

    void downloadFailureKeepsTheFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("mode");
        // Rows cover error statuses, a redirect with no target, and the test server's broken,
        // stalled, endless and trickling modes.
        QTest::newRow("404") << 404 << int(TestHttpResponse::Mode::Normal);
        QTest::newRow("500") << 500 << int(TestHttpResponse::Mode::Normal);
        QTest::newRow("302 without target") << 302 << int(TestHttpResponse::Mode::Normal);
        QTest::newRow("closed without answer") << 200 << int(TestHttpResponse::Mode::CloseEarly);
        QTest::newRow("not HTTP") << 200 << int(TestHttpResponse::Mode::Garbage);
        QTest::newRow("cut body") << 200 << int(TestHttpResponse::Mode::CutBody);
        QTest::newRow("stalled server") << 200 << int(TestHttpResponse::Mode::Stall);
        QTest::newRow("endless body") << 200 << int(TestHttpResponse::Mode::Endless);
        QTest::newRow("trickled body") << 200 << int(TestHttpResponse::Mode::Trickle);
    }
    void downloadFailureKeepsTheFile()
    {
        QFETCH(int, status);
        QFETCH(int, mode);
        TestHttpServer server;
        TestHttpResponse response;
        response.status = status;
        response.mode = TestHttpResponse::Mode(mode);
        response.body = mode == int(TestHttpResponse::Mode::Endless) ? QByteArray(65536, 'e') : QByteArray(5000, 'b');
        server.setResponse("/f", response);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.xml"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("eski");
        old.close();

        // The 500 ms limit bounds the stalled, endless and trickled rows. Each failure must keep
        // the old "eski" contents and, with hidden files listed too, leave no second file behind.
        QVERIFY(!DownloadToFile(server.url(QStringLiteral("/f")), path, 500));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("eski"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.xml")});
    }

    // A redirect is followed only on the same server and scheme; the redirect's own
    // body never becomes the file, and a refused one leaves the old file.
    void downloadRedirect_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location"); // "{host}": the server's "127.0.0.1:port"
        QTest::addColumn<bool>("followed");
        QTest::newRow("302 to a path") << 302 << "/yeni.xml" << true;
        QTest::newRow("301 to the same server") << 301 << "http://{host}/yeni.xml" << true;
        QTest::newRow("302 to another host name") << 302 << "http://localhost:{port}/yeni.xml" << false;
        QTest::newRow("301 to another port") << 301 << "http://{dead}/yeni.xml" << false;
        QTest::newRow("302 to https") << 302 << "https://{host}/yeni.xml" << false;
        QTest::newRow("302 to a file") << 302 << "file:///etc/hostname" << false;
        QTest::newRow("302 to itself") << 302 << "/f" << false;
    }
    void downloadRedirect()
    {
        QFETCH(int, status);
        QFETCH(QString, location);
        QFETCH(bool, followed);
        TestHttpServer server;
        // Fills in the placeholders: {host} with the server's host:port, {port} with only the part
        // after the colon, and {dead} with a closed port.
        location.replace(QStringLiteral("{host}"), server.hostPort())
            .replace(QStringLiteral("{port}"), server.hostPort().section(QLatin1Char(':'), 1))
            .replace(QStringLiteral("{dead}"), deadHostPort());
        TestHttpResponse redirect;
        redirect.status = status;
        redirect.body = "<Reklam><item1><Client>yonlendirme</Client></item1></Reklam>";
        // The Location header rides on the content type value: the CRLF ends that header and
        // starts a second one.
        redirect.contentType = "text/html\r\nLocation: " + location.toUtf8();
        server.setResponse("/f", redirect);
        // The target serves a tiny feed, so a followed redirect can be told apart from the
        // redirect's own body, which names yonlendirme.
        server.setPage("/yeni.xml", "<Reklam/>");

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.xml"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("eski");
        old.close();

        QCOMPARE(DownloadToFile(server.url(QStringLiteral("/f")), path, TimeoutMs), followed);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), followed ? QByteArray("<Reklam/>") : QByteArray("eski"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.xml")});
        int targetRequests = 0;
        for (const TestHttpRequest &request : server.requests())
            targetRequests += request.path == "/yeni.xml";
        // Refused before anything is asked of the target, even on this very server.
        QCOMPARE(targetRequests, followed ? 1 : 0);
    }

    // Covers a closed port, text that is no URL, a file URL and a destination folder that does not
    // exist. Every call fails, the last one without creating the missing folder, and the folder
    // stays empty, hidden entries included.
    void downloadFailsWithoutServerOrAddress()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.xml"));
        QVERIFY(!DownloadToFile(QStringLiteral("http://") + deadHostPort() + QStringLiteral("/reklam.xml"), path, TimeoutMs));
        QVERIFY(!DownloadToFile(QStringLiteral("not a url"), path, TimeoutMs));
        QVERIFY(!DownloadToFile(QStringLiteral("file:///etc/hostname"), path, TimeoutMs));
        TestHttpServer server;
        server.setPage("/f", "x");
        QVERIFY(!DownloadToFile(server.url(QStringLiteral("/f")), dir.filePath(QStringLiteral("no/such/folder.xml")), TimeoutMs));
        QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // --- the link bar on the window ---

    void timerRunsFromCreation()
    {
        // The timer is already running after construction, with a 7000 ms interval, before the
        // window is shown or any feed fetched. The label starts empty.
        TFormMain form(environment());
        QTimer *timer = timer1(form);
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 7000);
        QVERIFY(timer->isActive());
        QVERIFY(link(form)->text().isEmpty());
    }

    void failedDownloadStopsTheTimerForGood()
    {
        TestHttpServer server; // answers 404 for the feed
        writeAdv(oneEntryFeed("eski kopya")); // a copy from an earlier run is not shown either
        TFormMain form(environment(server.hostPort()));
        form.show();
        // Showing the window starts the download without blocking show. QTRY_VERIFY spins the
        // event loop until the failed download stops the timer.
        QTRY_VERIFY(!timer1(form)->isActive());
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().target, QByteArray("/reklam.xml"));

        // A later showing downloads the feed again but starts nothing.
        const QByteArray fresh = oneEntryFeed("yeni");
        server.setPage("/reklam.xml", fresh);
        form.hide();
        form.show();
        // The new body in Adv.xml proves the second download succeeded. Yet the timer stays
        // stopped, the label empty and no box appears.
        QTRY_COMPARE(readAdv(), fresh);
        QCOMPARE(server.requests().size(), 2);
        QVERIFY(!timer1(form)->isActive());
        QVERIFY(link(form)->text().isEmpty());
        QVERIFY(m_boxes.isEmpty());
    }

    // With the default closed port the connection is refused. The timer stops and no message box
    // is shown.
    void deadServerStopsTheTimer()
    {
        TFormMain form(environment());
        form.show();
        QTRY_VERIFY(!timer1(form)->isActive());
        QVERIFY(link(form)->text().isEmpty());
        QVERIFY(m_boxes.isEmpty());
    }

    // Every showing of the window (a restore from the tray is one) fetches the feed.
    void feedFetchedAgainOnEveryShow()
    {
        TestHttpServer server;
        server.setPage("/reklam.xml", oneEntryFeed("birinci"));
        TFormMain form(environment(server.hostPort()));
        form.show();
        // Waits for the first download to write the file, which proves each showing fetches
        // afresh.
        QTRY_COMPARE(readAdv(), oneEntryFeed("birinci"));
        server.setPage("/reklam.xml", oneEntryFeed("ikinci"));
        form.hide();
        form.show();
        QTRY_COMPARE(readAdv(), oneEntryFeed("ikinci"));
        QCOMPARE(server.requests().size(), 2);
        QVERIFY(timer1(form)->isActive());
        // After a good download the timer keeps running. One tick reads the second feed, whose
        // single entry is always picked, because with count 1 the scaled value is always 0.
        tick(form);
        QCOMPARE(link(form)->text(), QStringLiteral("ikinci"));
    }

    // A stalling advertisement server holds up neither the window nor the program;
    // the rotation waits for the feed and the download's limits still apply.
    void windowShownWhileFeedServerStalls()
    {
        TestHttpServer server;
        TestHttpResponse stall;
        stall.mode = TestHttpResponse::Mode::Stall;
        server.setResponse("/reklam.xml", stall);
        WindowEnvironment slow = environment(server.hostPort());
        // The 2000 ms limit lets the stalled download end as a failure within the test.
        slow.downloadTimeoutMs = 2000;
        // An old copy is written before the window exists. The empty label after the tick below
        // shows that the rotation ignores it while the download is pending.
        writeAdv(oneEntryFeed("eski kopya"));
        TFormMain form(slow);
        form.show();
        // Still waiting for the server: the download has not ended inside show().
        QVERIFY(timer1(form)->isActive());
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(server.requests().size(), 1);
        QVERIFY(timer1(form)->isActive());
        tick(form);
        QVERIFY(link(form)->text().isEmpty());
        // The timer stops only once the 2000 ms limit ends the stalled download. The 30 s bound
        // merely keeps the wait finite.
        QTRY_VERIFY_WITH_TIMEOUT(!timer1(form)->isActive(), 30000);
        QVERIFY(link(form)->text().isEmpty());
    }

    // The label does carry the hint as its toolTip property, set by the first tick even before the
    // window is shown. Hovering must still display nothing.
    void hintIsNoTooltip()
    {
        TFormMain form(environment());
        writeAdv(oneEntryFeed("üzerine gel"));
        tick(form);
        QLabel *label = link(form);
        QCOMPARE(label->toolTip(), QStringLiteral("ipucu üzerine gel"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // What a hover sends, first to a label of the same window that would show
        // its tooltip, so that the check below can see one.
        auto hover = [](QWidget *widget) {
            // A ToolTip help event at the widget centre is what a hover delivers. Sending it
            // synchronously lets the QToolTip state be checked right after.
            const QPoint centre = widget->rect().center();
            QHelpEvent event(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
            QApplication::sendEvent(widget, &event);
        };
        QLabel plain(QStringLiteral("düz"), &form);
        plain.setToolTip(QStringLiteral("görünür"));
        plain.show();
        hover(&plain);
        QTRY_VERIFY(QToolTip::isVisible());
        // Hides the control tooltip and waits, so the check on the link label starts with nothing
        // visible.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());

        hover(label);
        // Checked at once, and the empty text shows no tooltip was even prepared.
        QVERIFY(!QToolTip::isVisible());
        QVERIFY(QToolTip::text().isEmpty());
    }

    void rotationShowsTheGeneratorsPicks()
    {
        TestHttpServer server;
        server.setPage("/reklam.xml", fixture("reklam3.xml"));
        TFormMain form(environment(server.hostPort()));
        form.show();
        // A download alone shows nothing: the timer runs and the label stays empty until the first
        // tick.
        QTRY_VERIFY(QFile::exists(advPath()));
        QVERIFY(timer1(form)->isActive());
        QVERIFY(link(form)->text().isEmpty());

        // Resets the generator to state 0, whatever earlier tests drew, so the picks match
        // expectedPicks from 0.
        AdvFeedRandom() = AdvRandom(0);
        const QStringList clients{QStringLiteral("Birinci reklam"), QStringLiteral("İkinci reklam"),
                                  QStringLiteral("Üçüncü reklam")};
        const QStringList hints{QStringLiteral("bir"), QStringLiteral("iki"), QStringLiteral("üç")};
        // The second entry's green is (0,128,0), which is not Qt::green.
        const QList<QColor> colours{Qt::red, QColor(0, 128, 0), Qt::blue};
        const QList<int> picks = expectedPicks(0, 3, 12);
        QCOMPARE(picks.first(), 1);
        for (int n : picks) {
            // Each tick draws once. The label takes that entry's client as text, hint as tooltip,
            // colour as WindowText, and a pointing hand cursor.
            tick(form);
            QLabel *label = link(form);
            QCOMPARE(label->text(), clients[n - 1]);
            QCOMPARE(label->toolTip(), hints[n - 1]);
            QCOMPARE(label->palette().color(QPalette::WindowText), colours[n - 1]);
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
            // Each style replaces the one before.
            QCOMPARE(label->font().bold(), n == 1);
            QCOMPARE(label->font().italic(), n == 2);
            QCOMPARE(label->font().underline(), n == 3);
        }
        // The local copy is read anew at each tick.
        writeAdv(oneEntryFeed("değişti"));
        tick(form);
        QCOMPARE(link(form)->text(), QStringLiteral("değişti"));
    }

    // The first tick sets yellow and bold. The second entry's colour always replaces it, while
    // Stil 0 or non-digit text keeps bold and Stil 4 swaps bold for strike-out. $008000 is green
    // in either byte order, since only the middle byte is set.
    void styleAndColourOfATick_data()
    {
        QTest::addColumn<QByteArray>("renk2");
        QTest::addColumn<QByteArray>("stil2");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("strikeOut");
        QTest::newRow("Stil 0 keeps bold") << QByteArray("clBlue") << QByteArray("0") << QColor(Qt::blue) << true << false;
        QTest::newRow("Stil text keeps bold") << QByteArray("255") << QByteArray("kalın") << QColor(Qt::red) << true << false;
        QTest::newRow("Stil 4 replaces bold") << QByteArray("$008000") << QByteArray("4") << QColor(0, 128, 0) << false << true;
    }
    void styleAndColourOfATick()
    {
        QFETCH(QByteArray, renk2);
        QFETCH(QByteArray, stil2);
        QFETCH(QColor, colour);
        QFETCH(bool, bold);
        QFETCH(bool, strikeOut);
        TFormMain form(environment());
        // Stil "1" makes the first tick bold, the base that each row's second Stil acts on.
        writeAdv(oneEntryFeed("ilk", "http://example.org/", "clYellow", "1"));
        tick(form);
        QVERIFY(link(form)->font().bold());
        writeAdv(oneEntryFeed("ikinci", "http://example.org/", renk2, stil2));
        tick(form);
        QCOMPARE(link(form)->text(), QStringLiteral("ikinci"));
        QCOMPARE(link(form)->palette().color(QPalette::WindowText), colour);
        QCOMPARE(link(form)->font().bold(), bold);
        QCOMPARE(link(form)->font().strikeOut(), strikeOut);
    }

    // Every refused feed, and then a missing file, leaves the text, colour, italic style and link
    // of the last good tick. The click afterwards still opens that tick's link and shows no box.
    void badTickLeavesTheBar()
    {
        TFormMain form(environment());
        writeAdv(oneEntryFeed("iyi", "http://example.org/iyi", "clRed", "2"));
        tick(form);
        // Covers malformed XML, no entries, another root, an unparsable colour and an entry
        // lacking Hint, Renk and Stil.
        const QByteArray bad[] = {
            "<Reklam><item1>",
            "<Reklam/>",
            "<Rek/>",
            oneEntryFeed("kötü renk", "http://example.org/kotu", "mavi"),
            "<Reklam><item1><Client>eksik</Client><Link>http://example.org/eksik</Link></item1></Reklam>",
        };
        for (const QByteArray &xml : bad) {
            writeAdv(xml);
            tick(form);
            QCOMPARE(link(form)->text(), QStringLiteral("iyi"));
            QCOMPARE(link(form)->palette().color(QPalette::WindowText), QColor(Qt::red));
            QVERIFY(link(form)->font().italic());
        }
        // With the file gone the read fails as well, and the label is again left unchanged.
        QFile::remove(advPath());
        tick(form);
        QCOMPARE(link(form)->text(), QStringLiteral("iyi"));
        QTest::mouseClick(link(form), Qt::LeftButton);
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("http://example.org/iyi"))});
        QVERIFY(m_boxes.isEmpty());
    }

    void clickBeforeTheFirstTickDoesNothing()
    {
        TFormMain form(environment());
        writeAdv(oneEntryFeed("a", "http://example.org/a"));
        // A feed written without a tick attaches no link, so this click opens nothing.
        QTest::mouseClick(link(form), Qt::LeftButton);
        // A tick that fails attaches nothing either.
        writeAdv("<Reklam/>");
        tick(form);
        QTest::mouseClick(link(form), Qt::LeftButton);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_boxes.isEmpty());
    }

    void clickOpensOnlyWebAndMailAddresses_data()
    {
        QTest::addColumn<QByteArray>("linkText");
        QTest::addColumn<QString>("opened"); // empty: nothing may open
        QTest::newRow("http") << QByteArray("http://example.org/kampanya?a=1&amp;b=%C4%9F") << "http://example.org/kampanya?a=1&b=%C4%9F";
        QTest::newRow("https") << QByteArray("https://example.org/") << "https://example.org/";
        QTest::newRow("mailto") << QByteArray("mailto:bilgi@example.org") << "mailto:bilgi@example.org";
        QTest::newRow("blanks around") << QByteArray("\n   http://example.org/x\n ") << "http://example.org/x";
        QTest::newRow("www without scheme") << QByteArray("www.example.com/x?a=1") << "http://www.example.com/x?a=1";
        QTest::newRow("WWW, blanks around") << QByteArray(" WWW.Example.com ") << "http://WWW.Example.com";
        QTest::newRow("www and a port") << QByteArray("www.example.com:8080/x") << "http://www.example.com:8080/x";
        QTest::newRow("file") << QByteArray("file:///usr/bin/xterm") << "";
        QTest::newRow("program path") << QByteArray("/usr/bin/xterm") << "";
        QTest::newRow("windows program") << QByteArray("C:\\Windows\\System32\\calc.exe") << "";
        QTest::newRow("relative") << QByteArray("calc.exe") << "";
        QTest::newRow("javascript") << QByteArray("javascript:alert(1)") << "";
        QTest::newRow("smb") << QByteArray("smb://host/share/x.exe") << "";
        QTest::newRow("empty") << QByteArray("") << "";
    }
    void clickOpensOnlyWebAndMailAddresses()
    {
        QFETCH(QByteArray, linkText);
        QFETCH(QString, opened);
        TFormMain form(environment());
        writeAdv(oneEntryFeed("tıkla", linkText));
        tick(form);
        QCOMPARE(link(form)->text(), QStringLiteral("tıkla"));
        QTest::mouseClick(link(form), Qt::LeftButton);
        // An empty expectation means nothing opens. Otherwise the expected address is parsed in
        // StrictMode, so it is itself a well-formed URL.
        if (opened.isEmpty())
            QVERIFY(m_opened.isEmpty());
        else
            QCOMPARE(m_opened, QList<QUrl>{QUrl(opened, QUrl::StrictMode)});
        // Only a left click inside the label counts.
        QTest::mouseClick(link(form), Qt::RightButton);
        // After the right click the count is unchanged: still one for an openable link, zero
        // otherwise.
        QCOMPARE(m_opened.size(), opened.isEmpty() ? 0 : 1);
        QVERIFY(m_boxes.isEmpty());
    }

    void zeroCharacterIsReported()
    {
        // OpenAdvLink is called directly with a null parent. A link containing a zero character
        // produces exactly one box with the caption and text checked below, and opens nothing. The
        // same link without that character opens normally.
        OpenAdvLink(environment(), nullptr, QStringLiteral("http://example.org/a") + QChar(0) + QStringLiteral("b"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().caption, QStringLiteral("Tarvena"));
        QCOMPARE(m_boxes.first().text, QStringLiteral("Bir Problem Oluştu!"));
        QVERIFY(m_opened.isEmpty());
        OpenAdvLink(environment(), nullptr, QStringLiteral("http://example.org/a"));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("http://example.org/a"))});
    }

    void zeroCharacterNeverReachesTheLink()
    {
        // XML has no way to carry a zero character: such a feed is refused as a whole.
        TFormMain form(environment());
        // &#0; is not allowed in XML, so the reader refuses the whole feed. The tick leaves the
        // label empty and attaches no link.
        writeAdv(oneEntryFeed("sıfır", "http://example.org/a&#0;b"));
        tick(form);
        QVERIFY(link(form)->text().isEmpty());
        QTest::mouseClick(link(form), Qt::LeftButton);
        QVERIFY(m_opened.isEmpty());
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test.
// The moc include supplies the meta-object for the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestAdvFeed)
#include "tst_advfeed.moc"
