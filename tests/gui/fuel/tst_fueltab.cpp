/*
 * Tests the fuel feed reader and the fuel tab of TFormMain. ReadFuelFeed turns XML into rows plus
 * an error text, and FuelFeedUrl builds the request address. Pressing the tab's button downloads
 * the feed from a local TestHttpServer into the temporary folder under m_tmp, shows the rows
 * sorted, and removes the copy. Every form gets its WindowEnvironment from environment(), which
 * points it at the server and collects message box texts in m_boxes; init() empties that list
 * before each test. Tests that must act during a download hold the server's handler on semaphores
 * and poll with 1 ms timers, which fire while press() is still running. initTestCase must set the
 * Turkish locale and texts first, because the expected sort order and error wording depend on
 * them.
 */
#include "common/Fixture.h"
#include "common/FilePermissions.h"
#include "Hosts.h"
#include "core/adv/AdvFeedReader.h"
#include "core/net/DownloadToFile.h"
#include "gui/window/FormMain.h"
#include "gui/window/Program.h"
#include "gui/desktop/WindowEnvironment.h"
#include "common/TestHttpServer.h"
#include "core/fuel/FuelFeed.h"
#include "core/util/TempFolder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <optional>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray fixture(const char *name)
{
    // Names are relative to the feeds/ fixture folder, so fixture("benzin_malformed.xml") asks
    // Fixture for "feeds/benzin_malformed.xml".
    return Fixture(QStringLiteral("feeds/") + QLatin1String(name));
}

// Returns a host:port where nothing listens. A listener takes a free local port, records its
// number and closes at once, so later connections there are refused as long as nothing else takes
// the port.
QString deadHostPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

using Rows = QList<FuelRow>;

// The feed copies in the folder, by name.
QStringList feedCopies(const QString &base)
{
    // System is in the filter so that a dangling link left at a copy's name still shows up, and
    // Hidden so that dot-names do too.
    return QDir(TempFolderPath(base)).entryList({QStringLiteral("*serbest*")}, QDir::Files | QDir::System | QDir::Hidden);
}

} // namespace

// m_tmp lives as long as the test object, so every test shares one temporary folder. A test that
// damages the folder has to put it back for the tests after it.
class TestFuelTab : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Texts of the message boxes the form tried to show, in order. init() clears it before each
    // test function and each data row.
    QStringList m_boxes;

    // TempFolderPath ends in a separator, so the file name is appended directly. Tests expect no
    // file at this name after any update.
    QString copyPath() const { return TempFolderPath(m_tmp.path()) + QStringLiteral("temp.serbest.xml"); }
    // Reads columns 0 and 1 of each top-level item in display order, so a comparison with it
    // checks the sort order as well as the contents.
    static Rows shownRows(TFormMain &form)
    {
        Rows rows;
        auto *lv = form.control<QTreeWidget>("lv");
        for (int i = 0; i < lv->topLevelItemCount(); ++i)
            rows.append({lv->topLevelItem(i)->text(0), lv->topLevelItem(i)->text(1)});
        return rows;
    }
    // Every test asserts right after this call, so it relies on click() returning only once the
    // update has ended.
    static void press(TFormMain &form) { form.control<QAbstractButton>("bsSkinSpeedButton25")->click(); }
    // The feed at fuelHost, boxes recorded.
    WindowEnvironment environment(const QString &fuelHost)
    {
        WindowEnvironment e;
        e.temporaryFolder = m_tmp.path();
        e.fuelHost = fuelHost;
        // The window is never shown here, but keep its feed off the internet all the same.
        e.adHost = deadHostPort();
        // Replacing showMessage means no modal box blocks the test. Only the text is kept; the
        // parent, title and icon are dropped.
        e.showMessage = [this](QWidget *, const QString &, const QString &text, QMessageBox::Icon) { m_boxes.append(text); };
        return e;
    }

private slots:
    void initTestCase()
    {
        // If the temporary directory failed, every path built from it is meaningless, so stop
        // here.
        QVERIFY(m_tmp.isValid());
        // The rows sort the way the user's (Turkish) system compares texts.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // Qt's reader words its errors in the language of the installed translation.
        InstallTurkishTexts();
    }

    // Clearing here means each test sees only the boxes its own form raised.
    void init() { m_boxes.clear(); }

    // --- the feed reader ---

    void reader_data()
    {
        // Each row pairs raw XML with the rows the reader must return, in the order it returns
        // them.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<Rows>("rows");
        // Rows keep the feed's order because the reader does not sort (the tab does). Character
        // entities such as the ampersand in the third title come out resolved.
        QTest::newRow("feed order, entities resolved") << fixture("benzin_unordered.xml")
            << Rows{{"Motorin", "42,17 TL"}, {"Benzin", "44,05 TL"}, {"İkmal & LPG", "21,90 TL"}};
        // A missing description gives an empty second column, and spaces around texts are kept
        // exactly as written.
        QTest::newRow("missing description, no trimming") << fixture("benzin_no_description.xml")
            << Rows{{"Kalorifer Yakıtı", ""}, {" Fuel Oil ", " 30,00 TL "}};
        // The x element before the first item is skipped, and so is the comment. Rows start at the
        // first item, and every later element becomes a row whatever its tag, as the other element
        // yielding its description shows.
        QTest::newRow("rows from the first item on, whatever their name")
            << QByteArray("<rss><channel><title>t</title><x><title>önce</title></x><item><title>A</title></item>"
                          "<!-- not a row --><other><description>2</description></other></channel></rss>")
            << Rows{{"A", ""}, {"", "2"}};
        // Repeated title or description children are ignored after the first, so this item yields
        // a then 1.
        QTest::newRow("first title and description only")
            << QByteArray("<r><c><item><title>a</title><title>b</title><description>1</description>"
                          "<description>2</description></item></c></r>")
            << Rows{{"a", "1"}};
        // Only the root's first child is searched for items. Here that child is the empty c, so
        // the second c's item is never seen.
        QTest::newRow("container is the first child only")
            << QByteArray("<r><c/><c><item><title>a</title></item></c></r>") << Rows{};
        QTest::newRow("no container") << QByteArray("<rss/>") << Rows{};
        QTest::newRow("text instead of container") << QByteArray("<rss>metin</rss>") << Rows{};
        QTest::newRow("no item") << QByteArray("<rss><channel><title>x</title></channel></rss>") << Rows{};
        QTest::newRow("items nested deeper do not count")
            << QByteArray("<rss><channel><g><item><title>a</title></item></g></channel></rss>") << Rows{};
    }
    // Every data row must parse without error, even those with no rows: an empty result is not a
    // failure of the reader.
    void reader()
    {
        QFETCH(QByteArray, xml);
        QFETCH(Rows, rows);
        const FuelFeed feed = ReadFuelFeed(xml);
        QVERIFY(feed.ok());
        QCOMPARE(feed.rows, rows);
    }

    void readerReportsMalformedXml()
    {
        // Covers a bad fixture, an empty input and mismatched tags. Each one must fail with a
        // non-empty reason and no partial rows.
        for (const QByteArray &xml : {fixture("benzin_malformed.xml"), QByteArray(), QByteArray("<rss><item></rss>")}) {
            const FuelFeed feed = ReadFuelFeed(xml);
            QVERIFY(!feed.ok());
            QVERIFY(!feed.error.isEmpty());
            QVERIFY(feed.rows.isEmpty());
        }
        // The reader's own reason in Turkish, with where it stopped.
        QCOMPARE(ReadFuelFeed(fixture("benzin_malformed.xml")).error,
                 QStringLiteral("Etiket uyuşmazlığını açma ve sonlandırma. (satır 4, sütun 10)"));
        // The input is 14 characters long, and the error points at column 14, where it ran out.
        QCOMPARE(ReadFuelFeed("<rss><channel>").error, QStringLiteral("Belgenin erken sonu. (satır 1, sütun 14)"));
    }

    // Puts a plain file where the temporary folder belongs, so the update cannot use it and has to
    // report why in Turkish.
    void refusedTemporaryFolderIsReportedInTurkish()
    {
        TFormMain form(environment(deadHostPort()));
        // chopped(1) drops the trailing separator that TempFolderPath adds, which leaves the
        // folder's own path.
        const QString folder = TempFolderPath(m_tmp.path()).chopped(1);
        QVERIFY(QDir(folder).removeRecursively());
        QFile planted(folder);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        press(form);
        // The planted file is removed before the checks so that later tests sharing m_tmp can
        // create the folder again.
        QVERIFY(QFile::remove(folder));
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Geçici klasör kullanılamıyor: ") + folder
                                      + QStringLiteral(" (klasör değil (bir bağlantı ya da dosya))")});
        // The refused folder leaves the list empty as well as raising the message.
        QVERIFY(shownRows(form).isEmpty());
    }

    void readerIsSafeWithEntities()
    {
        // A local file whose contents must never show up in the parsed rows.
        const QString secretPath = m_tmp.filePath(QStringLiteral("secret.txt"));
        QFile secret(secretPath);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("GIZLI-ICERIK");
        secret.close();
        // The DOCTYPE declares an external entity pointing at that file through a file URL, then
        // uses it in both the title and the description.
        const QByteArray xxe = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY xxe SYSTEM \""
                               + QUrl::fromLocalFile(secretPath).toEncoded()
                               + "\">]><rss><channel><item><title>a&xxe;</title><description>&xxe;</description>"
                                 "</item></channel></rss>";
        // The external entity is left unresolved and its file unread.
        const FuelFeed feed = ReadFuelFeed(xxe);
        QVERIFY(feed.ok());
        // The title keeps only its literal "a" and the description stays empty, because the entity
        // contributes nothing.
        QCOMPARE(feed.rows, (Rows{{"a", ""}}));
        // The expansion is cut off with the reader's error instead of growing without end.
        const FuelFeed bomb = ReadFuelFeed(fixture("billion_laughs.xml"));
        QVERIFY(!bomb.ok());
        QVERIFY(bomb.rows.isEmpty());
    }

    // A real city index gives two parameters; both -1 and 81 give a bare "cityid=" with no value.
    void feedAddress()
    {
        const QString host = QStringLiteral("h:1");
        QCOMPARE(FuelFeedUrl(host, 6), QStringLiteral("http://h:1/feed/benzin.php?cityid=8&cityid2=6"));
        QCOMPARE(FuelFeedUrl(host, -1), QStringLiteral("http://h:1/feed/benzin.php?cityid="));
        QCOMPARE(FuelFeedUrl(host, 81), QStringLiteral("http://h:1/feed/benzin.php?cityid="));
        // A default Environment points the feed at Hosts::Fuel.
        QCOMPARE(Environment().fuelHost, QLatin1String(Hosts::Fuel));
    }

    // --- the tab ---

    void queryOfTheChosenCity_data()
    {
        // entry is the combo index set before pressing, and query is the exact query string the
        // server must receive.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("Adana") << 0 << QByteArray("cityid=4&cityid2=1");
        QTest::newRow("Ankara") << 6 << QByteArray("cityid=8&cityid2=6");
        // -2 leaves the combo untouched, which tests the selection the form starts with.
        QTest::newRow("İstanbul Avrupa (start)") << -2 << QByteArray("cityid=64&cityid2=34R");
        QTest::newRow("Kırklareli with blank") << 49 << QByteArray("cityid=54&cityid2=71");
        QTest::newRow("Kırklareli") << 50 << QByteArray("cityid=60&cityid2=39");
        // -1 clears the combo's selection, and the request then carries an empty cityid.
        QTest::newRow("no entry") << -1 << QByteArray("cityid=");
    }
    void queryOfTheChosenCity()
    {
        QFETCH(int, entry);
        QFETCH(QByteArray, query);
        TestHttpServer server;
        server.setPage("/feed/benzin.php", fixture("benzin_unordered.xml"));
        TFormMain form(environment(server.hostPort()));
        // Only a real index or -1 is set; -2 keeps the initial choice.
        if (entry != -2)
            form.control<QComboBox>("bsSkinComboBox1")->setCurrentIndex(entry);
        press(form);
        // One press sends exactly one GET, for the feed path only. The city goes in the query,
        // never in the path.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
        QCOMPARE(server.requests().first().path, QByteArray("/feed/benzin.php"));
        QCOMPARE(server.requests().first().query, query);
        // The unordered fixture has three items, so a successful fetch shows three rows for every
        // city.
        QCOMPARE(shownRows(form).size(), 3);
        QVERIFY(m_boxes.isEmpty());
    }

    void rowsFollowCaptionOrder()
    {
        TestHttpServer server;
        server.setPage("/feed/benzin.php", fixture("benzin_unordered.xml"));
        TFormMain form(environment(server.hostPort()));
        press(form);
        // In code-point order "İ" would come after "M".
        const Rows expected{{"Benzin", "44,05 TL"}, {"İkmal & LPG", "21,90 TL"}, {"Motorin", "42,17 TL"}};
        QCOMPARE(shownRows(form), expected);
        // After a successful update the copy is gone, no override cursor is left behind, and the
        // button is enabled again.
        QVERIFY(!QFile::exists(copyPath()));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(form.control<QAbstractButton>("bsSkinSpeedButton25")->isEnabled());

        // Pressed again: the rows are replaced, not added.
        press(form);
        QCOMPARE(shownRows(form), expected);
        // The second press fetched again rather than reusing the first answer.
        QCOMPARE(server.requests().size(), 2);

        server.setPage("/feed/benzin.php", fixture("benzin_no_description.xml"));
        press(form);
        // The leading space of " Fuel Oil " sorts it before "Kalorifer Yakıtı"; spaces are shown
        // as the feed had them.
        QCOMPARE(shownRows(form), (Rows{{" Fuel Oil ", " 30,00 TL "}, {"Kalorifer Yakıtı", ""}}));
        QVERIFY(m_boxes.isEmpty());
    }

    void failuresEmptyTheListAndRemoveTheCopy_data()
    {
        QTest::addColumn<bool>("dead");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // dead means the server is destroyed before the second press, so the status and body are
        // never served.
        QTest::addColumn<QString>("message"); // empty: no message
        const QString connection = QStringLiteral("İnternet Bağlantınızda Bir Problem Var !");
        // Refused connections and HTTP error statuses all give the same connection message.
        QTest::newRow("dead server") << true << 200 << QByteArray() << connection;
        QTest::newRow("not found") << false << 404 << QByteArray("yok") << connection;
        QTest::newRow("server error") << false << 500 << QByteArray() << connection;
        QTest::newRow("malformed feed") << false << 200 << fixture("benzin_malformed.xml")
                                        << ReadFuelFeed(fixture("benzin_malformed.xml")).error;
        QTest::newRow("empty feed") << false << 200 << QByteArray() << ReadFuelFeed(QByteArray()).error;
        // A feed that parses but has no rows is not an error: the list empties with no message.
        QTest::newRow("no container") << false << 200 << QByteArray("<rss/>") << QString();
        QTest::newRow("no items") << false << 200 << QByteArray("<rss><channel><title>x</title></channel></rss>")
                                  << QString();
    }
    void failuresEmptyTheListAndRemoveTheCopy()
    {
        QFETCH(bool, dead);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // Held in an optional so the server can be destroyed partway through, closing its port
        // while the form keeps its address.
        std::optional<TestHttpServer> server(std::in_place);
        server->setPage("/feed/benzin.php", fixture("benzin_unordered.xml"));
        TFormMain form(environment(server->hostPort()));
        // A first successful update fills the list, so the failure that follows must visibly empty
        // it.
        press(form);
        QCOMPARE(shownRows(form).size(), 3);

        // Set before any reset so that the dead row has nothing left to serve.
        server->setPage("/feed/benzin.php", body, status);
        if (dead)
            server.reset(); // its port closed: nothing answers at the form's host any more
        press(form);
        QVERIFY(shownRows(form).isEmpty());
        QCOMPARE(m_boxes, message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(!QFile::exists(copyPath()));
        QVERIFY(!QApplication::overrideCursor());
        // Even on failure the cursor and the button are put back.
        QVERIFY(form.control<QAbstractButton>("bsSkinSpeedButton25")->isEnabled());
        // Nothing else is left in the folder either (no half-written download).
        QCOMPARE(QDir(TempFolderPath(m_tmp.path())).entryList({QStringLiteral("*serbest*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void stalledServerEndsWithTheConnectionMessage()
    {
        TestHttpServer server;
        // A Stall response accepts the request and never answers, so only the form's timeout can
        // end the update.
        TestHttpResponse stall;
        stall.mode = TestHttpResponse::Mode::Stall;
        server.setResponse("/feed/benzin.php", stall);
        WindowEnvironment e = environment(server.hostPort());
        // 300 ms keeps the test short. The timeout has to be reached for the message to appear.
        e.downloadTimeoutMs = 300;
        TFormMain form(e);
        press(form);
        QCOMPARE(m_boxes, QStringList{QStringLiteral("İnternet Bağlantınızda Bir Problem Var !")});
        // A timed-out download leaves no copy behind.
        QVERIFY(!QFile::exists(copyPath()));
    }

    // Two windows (or programs) on one folder update at once, the first one's
    // download ending while the second's is under way: each shows its own city.
    void twoUpdatesAtOnceKeepTheirOwnCopies()
    {
        // The server thread releases arrivedX when a request comes in, then blocks on releaseX
        // until the test lets it answer.
        QSemaphore releaseA, arrivedA, releaseB, arrivedB;
        TestHttpServer serverA, serverB;
        const QByteArray feedA = fixture("benzin_unordered.xml");
        const QByteArray feedB = fixture("benzin_no_description.xml");
        // Builds a handler that signals arrival and waits for release. The semaphores are captured
        // by reference, the feed by value.
        auto holding = [](QSemaphore &arrived, QSemaphore &release, const QByteArray &feed) {
            return [&arrived, &release, feed](const TestHttpRequest &) {
                arrived.release();
                release.acquire();
                TestHttpResponse response;
                response.body = feed;
                return response;
            };
        };
        serverA.setHandler(holding(arrivedA, releaseA, feedA));
        serverB.setHandler(holding(arrivedB, releaseB, feedB));
        // Both forms share m_tmp's folder, so their copies sit side by side and must not overwrite
        // each other.
        TFormMain formA(environment(serverA.hostPort()));
        TFormMain formB(environment(serverB.hostPort()));

        // A's download is held; B starts meanwhile; A's ends while B waits; then B's.
        QTimer startB;
        startB.setInterval(1);
        connect(&startB, &QTimer::timeout, this, [&] {
            // tryAcquire never blocks, so the timer does not stall the event loop that the
            // downloads depend on.
            if (!arrivedA.tryAcquire())
                return;
            startB.stop();
            press(formB); // runs to its end in here, A's download still open below it
        });
        QTimer order;
        order.setInterval(1);
        bool releasedA = false;
        // Releases A only after B's request has arrived. It then waits for a copy holding all of
        // A's feed before letting B answer, which makes A's download end while B's is still open.
        connect(&order, &QTimer::timeout, this, [&] {
            if (!releasedA && arrivedB.tryAcquire()) {
                releasedA = true;
                releaseA.release();
            }
            if (!releasedA)
                return;
            const QDir dir(TempFolderPath(m_tmp.path()));
            for (const QString &name : feedCopies(m_tmp.path())) {
                QFile copy(dir.filePath(name));
                // Only a byte-for-byte match with feedA counts, so a partly written copy does not
                // release B.
                if (copy.open(QIODevice::ReadOnly) && copy.readAll() == feedA) {
                    order.stop(); // A's copy is complete: now B's
                    releaseB.release();
                }
            }
        });
        startB.start();
        order.start();
        // Returns only after A's update and the nested B update have both ended; the timers do
        // their work while this waits.
        press(formA);
        QCOMPARE(shownRows(formA), (Rows{{"Benzin", "44,05 TL"}, {"İkmal & LPG", "21,90 TL"}, {"Motorin", "42,17 TL"}}));
        QCOMPARE(shownRows(formB), (Rows{{" Fuel Oil ", " 30,00 TL "}, {"Kalorifer Yakıtı", ""}}));
        QVERIFY(m_boxes.isEmpty());
        // Both updates removed their own copies and nothing else is left with a copy's name.
        QCOMPARE(feedCopies(m_tmp.path()), QStringList());
    }

    // A link put in place of the copy while the feed downloads is replaced, never
    // read through or written through, and its target stays as it was.
    void linkSwappedOntoTheCopyIsNotFollowed()
    {
        // Same arrival and release handshake as above: the download stays open until the swap has
        // been made.
        QSemaphore release, arrived;
        TestHttpServer server;
        server.setHandler([&](const TestHttpRequest &) {
            arrived.release();
            release.acquire();
            TestHttpResponse response;
            response.body = fixture("benzin_unordered.xml");
            return response;
        });
        // The link target holds a different feed, so reading through a link would show the wrong
        // rows.
        const QString target = m_tmp.filePath(QStringLiteral("hedef.xml"));
        const QByteArray targetBytes = fixture("benzin_no_description.xml");
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(targetBytes);
        }
        // At the old shared name too: nothing reads it.
        const QString oldName = TempFolderPath(m_tmp.path()) + QStringLiteral("temp.serbest.xml");
        // A link at the fixed copyPath name, pointing at the target.
        QVERIFY(QFile::link(target, oldName));
        TFormMain form(environment(server.hostPort()));
        QString swapped;
        QTimer swap;
        swap.setInterval(1);
        // Once the request has arrived, every xml copy other than the old name is replaced by a
        // link to the target. Then the server may answer.
        connect(&swap, &QTimer::timeout, this, [&] {
            if (!arrived.tryAcquire())
                return;
            swap.stop();
            for (const QString &name : feedCopies(m_tmp.path())) {
                const QString path = TempFolderPath(m_tmp.path()) + name;
                // A copy counts as swapped only if both the removal and the link succeed, and only
                // its path is recorded.
                if (name.endsWith(u".xml") && path != oldName && QFile::remove(path) && QFile::link(target, path))
                    swapped = path;
            }
            release.release();
        });
        swap.start();
        press(form);
        QVERIFY(!swapped.isEmpty());
        // The rows are the served feed's, not the target's, so the copy was not read through the
        // link.
        QCOMPARE(shownRows(form), (Rows{{"Benzin", "44,05 TL"}, {"İkmal & LPG", "21,90 TL"}, {"Motorin", "42,17 TL"}}));
        QVERIFY(m_boxes.isEmpty());
        // The swapped name is gone altogether, not even left as a dangling link.
        QVERIFY(!QFileInfo::exists(swapped) && !QFileInfo(swapped).isSymLink());
        // The link at the old name was left pointing where it did.
        QCOMPARE(QFileInfo(oldName).symLinkTarget(), target);
        // The link is removed here so that the final check of the folder sees no copies.
        QVERIFY(QFile::remove(oldName));
        QFile after(target);
        QVERIFY(after.open(QIODevice::ReadOnly));
        // Nothing wrote through either link: the target still holds its original bytes.
        QCOMPARE(after.readAll(), targetBytes);
        QCOMPARE(feedCopies(m_tmp.path()), QStringList());
    }

    // A folder the program cannot write to is said to be one, not blamed on the connection.
    void unwritableFolderIsNotAConnectionProblem()
    {
        TestHttpServer server;
        server.setPage("/feed/benzin.php", fixture("benzin_unordered.xml"));
        TFormMain form(environment(server.hostPort()));
        // chopped(1) turns the separator-ended folder path into the folder itself.
        const QString folder = TempFolderPath(m_tmp.path()).chopped(1);
        // Read and search only: new files cannot be created in the folder.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Runs at scope end, even after QSKIP. It gives the right back and restores write access
        // so that m_tmp can be cleaned up and later tests can write.
        const auto restore = qScopeGuard([&] {
            overrideFilePermissions(true);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // Root writes anywhere: this thread gives up that right for the update.
        if (!overrideFilePermissions(false) || QTemporaryFile(folder + QStringLiteral("/deneme")).open())
            QSKIP("cannot take away this process's right to write everywhere");
        press(form);
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Yakıt fiyatları dosyaya yazılamadı: ") + folder
                                      + QStringLiteral(" (disk dolu ya da klasöre yazılamıyor olabilir)")});
        QVERIFY(shownRows(form).isEmpty());
        // The folder is checked before any request goes out, so a write failure is never taken for
        // a network failure.
        QCOMPARE(server.requests().size(), 0);
    }

    void secondClickWhileUpdatingDoesNothing()
    {
        // Declared before the server, whose thread may wait on them until it ends.
        QSemaphore release;
        QSemaphore arrived;
        TestHttpServer server;
        const QByteArray feed = fixture("benzin_unordered.xml");
        server.setHandler([&](const TestHttpRequest &) {
            arrived.release();
            release.acquire(); // holds the answer until the test lets it go
            TestHttpResponse response;
            response.body = feed;
            return response;
        });
        TFormMain form(environment(server.hostPort()));
        // bsSkinSpeedButton25 is the same update button that press() clicks.
        auto *button = form.control<QAbstractButton>("bsSkinSpeedButton25");
        bool disabledMeanwhile = false;
        QTimer poll;
        poll.setInterval(1);
        // Runs once the request has arrived: it records the button's state, then emits clicked
        // directly, which gets past the disabled state, and lets that click be handled before the
        // answer is released.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!arrived.tryAcquire())
                return;
            poll.stop();
            disabledMeanwhile = !button->isEnabled();
            // Even a click that gets past the disabled button starts nothing.
            emit button->clicked();
            QApplication::processEvents();
            release.release();
        });
        poll.start();
        press(form);
        QVERIFY(disabledMeanwhile);
        // Only one request reached the server, so the extra click started no second update.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(shownRows(form).size(), 3);
        // The button comes back when the update ends.
        QVERIFY(button->isEnabled());
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!QFile::exists(copyPath()));
    }
};

// Creates the application object and runs the private slots in declaration order; the shared m_tmp
// depends on that order.
QTEST_MAIN(TestFuelTab)
#include "tst_fueltab.moc"
