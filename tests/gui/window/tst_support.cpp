/*
 * Tests the supporters window (TForm1) and the main window's (TFormMain) menu actions against
 * local HTTP servers. TestHttpServer stands in for the site, and the environment() helper routes
 * every host to it, records opened addresses in m_opened and mutes boxes and beeps. initTestCase
 * builds one shared pair of windows in start-up order, so the page request it triggers is the only
 * one the shared server sees. The other tests build their own TForm1 and server to exercise
 * encodings, failures, proxies and resource rules. whenModal is armed before a blocking exec() or
 * trigger so checks can run inside the modal loop.
 */
#include "gui/window/FormMain.h"
#include "gui/window/MenuActions.h"
#include "gui/desktop/MessageBox.h"
#include "gui/desktop/Shell.h"
#include "gui/supporters/SupportersWindow.h"
#include "common/TestHttpServer.h"
#include "core/util/Win1254.h"

#include "Hosts.h"

#include <QAction>
#include <QBuffer>
#include <QScopeGuard>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {
// Text the tests expect in the browser in place of the page whenever loading fails.
const QString Notice = QStringLiteral("Destekleyenler sayfası şu anda yüklenemedi.");
const QByteArray PagePath = "/destekleyenler.html";

// Has non-ASCII letters and declares UTF-8 in a meta tag, so a wrong decoding would show up in the
// text comparisons.
QByteArray utf8Page()
{
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>"
                          "<p>Ayşe Yılmaz — Çağrı Öztürk</p></body></html>")
        .toUtf8();
}

// Closes the modal window as soon as one runs, after looking at it.
void whenModal(std::function<void(QWidget *)> look)
{
    // The timer has no parent and deletes itself only after it finds a modal widget, so it must be
    // armed before the call that opens the window and blocks. The 5 ms polls then run inside that
    // window's own event loop.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        look(modal);
        // Closing the modal widget ends the caller's exec(), so the assertions after exec() run
        // once the lambda has finished.
        modal->close();
        poll->deleteLater();
    });
    poll->start();
}

// Looks the browser up by object name, so it returns null if the window has no child with that
// name.
TSupportersBrowser *browserOf(const TForm1 &form1)
{
    return form1.findChild<TSupportersBrowser *>(QStringLiteral("EmbeddedWB1"));
}

// Returns at once when no load is in progress, because the spy would otherwise wait for a signal
// that has already fired and time out after 30 s.
bool waitForPage(TForm1 &form1)
{
    if (!form1.pageLoading())
        return true;
    QSignalSpy finished(&form1, &TForm1::pageFinished);
    return finished.wait(30000);
}
}

// Registers the response type so QTest can use it as a data column in pageFailure_data.
Q_DECLARE_METATYPE(TestHttpResponse)

class TestSupport final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void menuActions_data();
    void menuActions();
    void windowActions_data();
    void windowActions();
    void supportersWindowTwice();
    void windowLayout();
    void pageEncoding_data();
    void pageEncoding();
    void pageFailure_data();
    void pageFailure();
    void deadServer();
    void pageLinksAndResources();
    void systemProxy_data();
    void systemProxy();

private:
    // Counts only requests for the supporters page, so stylesheets or pictures fetched from the
    // shared server do not change the count.
    int pageRequests() const;

    // Shared by the suite and given the page in initTestCase. pageLinksAndResources also adds
    // pages to it, acting as the "other" host.
    TestHttpServer m_server;
    std::unique_ptr<TFormMain> m_form;
    std::unique_ptr<TForm1> m_form1;
    // Every address the windows asked to open, in order. init clears it before each test, so each
    // test can expect an exact count.
    QList<QUrl> m_opened;

    // Every host at siteHost; addresses recorded instead of opened, boxes and beeps dropped.
    WindowEnvironment environment(const QString &siteHost, int downloadTimeoutMs = 15000)
    {
        // Environment::AllAt takes the host:port that every site host should resolve to in the
        // test.
        WindowEnvironment e(Environment::AllAt(siteHost));
        e.downloadTimeoutMs = downloadTimeoutMs;
        e.openUrl = [this](const QUrl &url) { m_opened << url; };
        e.beep = [] {};
        e.showMessage = [](QWidget *, const QString &, const QString &, QMessageBox::Icon) {};
        return e;
    }
};

int TestSupport::pageRequests() const
{
    int n = 0;
    for (const TestHttpRequest &r : m_server.requests())
        n += r.path == PagePath;
    return n;
}

void TestSupport::initTestCase()
{
    TestHttpResponse page;
    page.body = utf8Page();
    page.contentType = "text/html";
    m_server.setResponse(PagePath, page);

    // The order of the program's start: main window, then the supporters window.
    m_form = std::make_unique<TFormMain>(environment(m_server.hostPort()));
    // Constructing the supporters window starts its page fetch; supportersWindowTwice relies on
    // this being the only page request.
    m_form1 = std::make_unique<TForm1>(environment(m_server.hostPort()));
    // Binds the main window's actions to the supporters window, so the shared m_form's actions
    // depend on m_form1 staying alive.
    InstallMenuActions(*m_form, *m_form1);
    QVERIFY(waitForPage(*m_form1));
}

void TestSupport::init()
{
    m_opened.clear();
}

void TestSupport::cleanupTestCase()
{
    // Destroys the supporters window before the main window, the reverse of construction.
    m_form1.reset();
    m_form.reset();
}

void TestSupport::menuActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("expected");
    // toEncoded() compares the percent-encoded form, so the non-ASCII subject must come out as
    // UTF-8 percent escapes.
    QTest::newRow("eMail Gönder") << QStringLiteral("eMailGnder1")
                                  << QByteArray("mailto:") + Hosts::MailAddress + "?Subject=Tarvena%20Hakk%C4%B1nda";
    // Expects the site host itself, which environment() maps to the local server's host:port.
    QTest::newRow("Web Sayfası") << QStringLiteral("WebSayfas1") << "http://" + m_server.hostPort().toUtf8();
}

void TestSupport::menuActions()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, expected);
    auto *a = m_form->findChild<QAction *>(action);
    QVERIFY(a);
    a->trigger();
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().toEncoded(), expected);
    // The action must open the address directly, with no modal dialog left open.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestSupport::windowActions_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("donation button") << QStringLiteral("bsSkinSpeedButton1")
                                     << QByteArray("https://") + Hosts::Donation
                                            + "/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=" + Hosts::DonationButtonId;
    const QByteArray mail = QByteArray("mailto:") + Hosts::MailAddress + "?Subject=Tarvena";
    QTest::newRow("upper credit") << QStringLiteral("bsSkinVistaGlowLabel5") << mail;
    QTest::newRow("lower credit") << QStringLiteral("bsSkinVistaGlowLabel1") << mail;
}

void TestSupport::windowActions()
{
    QFETCH(QString, control);
    QFETCH(QByteArray, expected);
    QWidget *w = m_form1->findChild<QWidget *>(control);
    QVERIFY(w);
    // Each clickable control must show the pointing-hand cursor before it is clicked.
    QCOMPARE(w->cursor().shape(), Qt::PointingHandCursor);

    bool clicked = false;
    whenModal([&](QWidget *modal) {
        // The click happens inside the modal loop, because the controls only act while the window
        // is shown.
        QCOMPARE(modal, m_form1.get());
        QTest::mouseClick(w, Qt::LeftButton);
        clicked = true;
    });
    m_form1->exec();
    QVERIFY(clicked);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().toEncoded(), expected);
}

// "  Destekleyenler" shows the same window modally, again and again, with the page
// loaded at start and never fetched again.
void TestSupport::supportersWindowTwice()
{
    auto *action = m_form->findChild<QAction *>(QStringLiteral("Destekleyenler1"));
    QVERIFY(action);
    const int requestsBefore = pageRequests();
    // Exactly one fetch, the one made when the window was built in initTestCase.
    QCOMPARE(requestsBefore, 1);

    for (int round = 1; round <= 2; ++round) {
        bool seen = false;
        whenModal([&](QWidget *modal) {
            QCOMPARE(modal, m_form1.get());
            QVERIFY(modal->isVisible());
            QVERIFY(m_form1->isModal());
            QVERIFY(browserOf(*m_form1)->toPlainText().contains(QStringLiteral("Ayşe Yılmaz")));
            seen = true;
        });
        action->trigger(); // returns when the window has been closed
        QVERIFY2(seen, qPrintable(QStringLiteral("round %1").arg(round)));
        QVERIFY(!m_form1->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
    }
    // Showing the window twice must not add any page request.
    QCOMPARE(pageRequests(), requestsBefore);
    QVERIFY(m_opened.isEmpty());
}

void TestSupport::windowLayout()
{
    TForm1 &f = *m_form1;
    QCOMPARE(f.windowTitle(), QStringLiteral("Hakkında"));
    QCOMPARE(f.size(), QSize(369, 492));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(f.minimumSize(), f.maximumSize());
    QVERIFY(f.windowFlags() & Qt::Tool);
    // The three panels stack exactly: 80 + 376 + 36 = 492, the window's height.
    QCOMPARE(f.findChild<QWidget *>(QStringLiteral("bsSkinPanel1"))->geometry(), QRect(0, 0, 369, 80));
    QCOMPARE(browserOf(f)->geometry(), QRect(0, 80, 369, 376));
    QCOMPARE(f.findChild<QWidget *>(QStringLiteral("bsSkinPanel2"))->geometry(), QRect(0, 456, 369, 36));
    QCOMPARE(f.findChild<QWidget *>(QStringLiteral("bsSkinSpeedButton1"))->geometry(), QRect(165, 35, 40, 25));
    QCOMPARE(f.findChild<QLabel *>(QStringLiteral("bsSkinStdLabel1"))->text(),
             QStringLiteral("Programlarımızı Daha Fazla Geliştirebilmemiz İçin Lütfen Bağışta Bulununuz"));
    QCOMPARE(f.findChild<QLabel *>(QStringLiteral("bsSkinStdLabel3"))->text(),
             QStringLiteral("Bağışta Bulunanlar Bu Bölümde Yer Alacaktır."));
    QCOMPARE(f.findChild<QLabel *>(QStringLiteral("bsSkinVistaGlowLabel2"))->text(), QStringLiteral("DESTEKLEYENLER"));
    for (const char *name : {"bsSkinVistaGlowLabel5", "bsSkinVistaGlowLabel1"}) {
        auto *credit = f.findChild<QLabel *>(QLatin1String(name));
        QVERIFY(credit);
        QCOMPARE(credit->toolTip(), QStringLiteral("Email Gönder !"));
        QCOMPARE(credit->font().pixelSize(), 12);
        QVERIFY(!credit->text().isEmpty());
    }
    const QString tip = f.findChild<QWidget *>(QStringLiteral("bsSkinSpeedButton1"))->toolTip();
    QVERIFY(tip.contains(QStringLiteral("Bağış Yap")));
    QVERIFY(tip.contains(QStringLiteral("Desteklemek İçin Tıklayınız Lütfen...")));
}

// Turkish names must come out right whatever way the page names its code page.
void TestSupport::pageEncoding_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    const QString text = QStringLiteral("<p>Şükrü Güneş, İlkay Çelik</p>");
    const QString meta1254 = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1254\">");
    // The encoded text is identical in every row; only how the page declares its code page
    // changes.
    QTest::newRow("utf-8, no charset") << QByteArray("text/html") << text.toUtf8();
    QTest::newRow("utf-8 in the header") << QByteArray("text/html; charset=UTF-8") << text.toUtf8();
    QTest::newRow("windows-1254 in the header") << QByteArray("text/html; charset=windows-1254") << ToWin1254(text);
    QTest::newRow("windows-1254 in a meta tag") << QByteArray("text/html") << ToWin1254(meta1254 + text);
    // The bytes come from the windows-1254 encoder yet are labelled ISO-8859-9, so this row relies
    // on those letters having the same byte values in both code pages.
    QTest::newRow("iso-8859-9 in the header") << QByteArray("text/html; charset=ISO-8859-9") << ToWin1254(text);
    // Bytes that are not valid UTF-8 and have no declared charset must still decode to the Turkish
    // letters.
    QTest::newRow("single-byte, no charset") << QByteArray("text/html") << ToWin1254(text);
}

void TestSupport::pageEncoding()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    TestHttpServer server;
    TestHttpResponse page;
    page.body = body;
    page.contentType = contentType;
    server.setResponse(PagePath, page);
    // Each row gets its own server and window, so the shared server's request count is not
    // disturbed.
    TForm1 form1(environment(server.hostPort()));

    QSignalSpy finished(&form1, &TForm1::pageFinished);
    QVERIFY(finished.wait(30000));
    // The signal's first argument is the success flag.
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(browserOf(form1)->toPlainText().trimmed(), QStringLiteral("Şükrü Güneş, İlkay Çelik"));
}

void TestSupport::pageFailure_data()
{
    QTest::addColumn<TestHttpResponse>("response");
    TestHttpResponse r;
    r.status = 404;
    r.body = "<p>Bulunamadı</p>";
    QTest::newRow("404") << r;
    r.status = 500;
    QTest::newRow("500") << r;
    r = {};
    r.body = utf8Page();
    r.mode = TestHttpResponse::Mode::CloseEarly;
    QTest::newRow("closed without answer") << r;
    r.mode = TestHttpResponse::Mode::Garbage;
    QTest::newRow("not HTTP") << r;
    r.mode = TestHttpResponse::Mode::CutBody;
    QTest::newRow("cut body") << r;
    // The 500 ms download time-out given below is what ends the endless and stalled cases well
    // before the 30 s wait.
    r.mode = TestHttpResponse::Mode::Endless;
    QTest::newRow("endless body") << r;
    r.mode = TestHttpResponse::Mode::Stall;
    QTest::newRow("no answer at all") << r;
}

void TestSupport::pageFailure()
{
    QFETCH(TestHttpResponse, response);
    TestHttpServer server;
    server.setResponse(PagePath, response);
    TForm1 form1(environment(server.hostPort(), 500));

    QSignalSpy finished(&form1, &TForm1::pageFinished);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), false);
    // A failed load must leave the window out of its loading state.
    QVERIFY(!form1.pageLoading());
    // The network layer may retry a broken connection by itself; opening the window never does.
    const qsizetype requests = server.requests().size();
    QVERIFY(requests >= 1);

    // The window still opens and works, with the notice where the page would be.
    bool seen = false;
    whenModal([&](QWidget *modal) {
        QCOMPARE(modal, &form1);
        QCOMPARE(browserOf(form1)->toPlainText().trimmed(), Notice);
        // The donation button must still open its address after a failed load; the single entry in
        // m_opened checked below comes from this click.
        QTest::mouseClick(form1.findChild<QWidget *>(QStringLiteral("bsSkinSpeedButton1")), Qt::LeftButton);
        seen = true;
    });
    form1.exec();
    QVERIFY(seen);
    QCOMPARE(m_opened.size(), 1);
    // Showing the window after a failure must not fetch the page again.
    QCOMPARE(server.requests().size(), requests);
}

void TestSupport::deadServer()
{
    // Binds a free local port and releases it, so the address most likely has no listener and
    // connections are refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();

    TForm1 form1(environment(host));
    QVERIFY(waitForPage(form1));
    // The refused connection must end in the same notice as an HTTP failure.
    QCOMPARE(browserOf(form1)->toPlainText().trimmed(), Notice);

    bool seen = false;
    // Only checks that the window still opens modally.
    whenModal([&](QWidget *) { seen = true; });
    form1.exec();
    QVERIFY(seen);
}

void TestSupport::pageLinksAndResources()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A real image on disk, so that loading it through a file address would be detectable.
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(secret));
    const QUrl secretUrl = QUrl::fromLocalFile(secret);
    const QByteArray dataUrl = "data:image/png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

    TestHttpServer server;
    // The page mixes a site stylesheet and picture, a stylesheet and picture on the shared
    // server's other port, a file address, a relative name matching the file and an inline data
    // image.
    const QByteArray page = "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"/stil.css\">"
                            "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + m_server.url(QStringLiteral("/uzak.css")).toUtf8() + "\">"
                            "</head><body><p><a href=\"/hakkimizda.html\">BAGLANTI BAGLANTI BAGLANTI</a></p>"
                            "<p class=\"isim\">Ayse Yilmaz, Cagri Ozturk, Ilkay Celik</p>"
                            "<img src=\"/resim.png\"><img src=\"" + m_server.url(QStringLiteral("/uzak.png")).toUtf8()
        + "\"><img src=\"" + secretUrl.toEncoded() + "\"><img src=\"secret.png\"><img src=\"" + dataUrl
        + "\"></body></html>";
    server.setPage(PagePath, page);
    // The site's own picture and stylesheet; the other host would paint green.
    const auto png = [](const QColor &colour) {
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    server.setPage("/resim.png", png(Qt::red));
    server.setPage("/stil.css", "p.isim { color: #0000ff; }");
    // The other host's picture and stylesheet are green, so any use of them shows up as green
    // pixels or text.
    m_server.setPage("/uzak.png", png(Qt::green));
    m_server.setPage("/uzak.css", "p.isim { color: #00ff00; }");
    TForm1 form1(environment(server.hostPort()));
    QVERIFY(waitForPage(form1));
    TSupportersBrowser *browser = browserOf(form1);
    QVERIFY(browser->toPlainText().contains(QStringLiteral("BAGLANTI")));

    form1.show();
    // Pictures are only checked after the window is exposed, once the browser has had a chance to
    // paint them.
    QVERIFY(QTest::qWaitForWindowExposed(&form1));

    // Images and stylesheets come from the site's host only, never from another
    // host or from the disk; a relative address is on the site's host.
    QTRY_VERIFY(server.requests().size() == 4 && !browser->resourcesLoading());
    QSet<QByteArray> fetched;
    for (const TestHttpRequest &r : server.requests())
        fetched.insert(r.path);
    QCOMPARE(fetched, (QSet<QByteArray>{PagePath, "/resim.png", "/stil.css", "/secret.png"}));
    for (const TestHttpRequest &r : m_server.requests())
        QVERIFY(!r.path.startsWith("/uzak"));
    const QImage shot = browser->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int redPixels = 0;
    int greenPixels = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            redPixels += shot.pixel(x, y) == qRgb(255, 0, 0);
            greenPixels += shot.pixel(x, y) == qRgb(0, 255, 0);
        }
    }
    // At least the 576 pixels of the site's 24 x 24 red picture must be painted.
    QVERIFY2(redPixels >= 24 * 24, qPrintable(QString::number(redPixels)));
    QCOMPARE(greenPixels, 0);
    const QTextBlock styled = browser->document()->findBlockByNumber(1);
    // Block 1 is the names paragraph, and the site stylesheet's colour must be applied to its
    // text.
    QCOMPARE(styled.begin().fragment().charFormat().foreground().color(), QColor(0, 0, 255));
    const QVariant local = browser->document()->resource(QTextDocument::ImageResource, secretUrl);
    // The file address must not have been loaded into the document in either image form.
    QVERIFY(local.value<QImage>().isNull());
    QVERIFY(local.value<QPixmap>().isNull());
    const QVariant inlined = browser->document()->resource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(dataUrl)));
    // The inline data image is accepted, in either image form.
    QVERIFY(!inlined.value<QPixmap>().isNull() || !inlined.value<QImage>().isNull());

    // Text cannot be selected, the link can still be clicked and goes to the system's browser.
    QTextCursor cursor(browser->document());
    // Position 3 lies inside the link's text in the first block.
    cursor.setPosition(3);
    const QPoint onLink = browser->cursorRect(cursor).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, onLink);
    QCOMPARE(m_opened.size(), 1);
    // The relative link is resolved against the site's address before it is opened.
    QCOMPARE(m_opened.first(), QUrl(server.url(QStringLiteral("/hakkimizda.html"))));

    const QTextBlock names = browser->document()->findBlockByNumber(1);
    QVERIFY(names.text().startsWith(QStringLiteral("Ayse")));
    QTextCursor from(names), to(names);
    // length() counts the block separator, so minus 2 ends the drag just before the last
    // character.
    to.setPosition(names.position() + names.length() - 2);
    QTest::mousePress(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(from).center());
    QTest::mouseMove(browser->viewport(), browser->cursorRect(to).center());
    QTest::mouseRelease(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(to).center());
    // A drag across the names must select nothing.
    QVERIFY(browser->textCursor().selectedText().isEmpty());

    // A link to anything but a web or mail address opens nothing.
    m_opened.clear();
    // Emits the signal directly to test the scheme filter without needing a clickable link.
    emit browser->anchorClicked(secretUrl);
    QVERIFY(m_opened.isEmpty());
    form1.hide();
}

QTEST_MAIN(TestSupport)
#include "tst_support.moc"

// The page goes through the system's proxy as the core's downloads do; a proxy
// that refuses fails the page at once.
void TestSupport::systemProxy_data()
{
    QTest::addColumn<bool>("refuse");
    QTest::newRow("through the proxy") << false;
    QTest::newRow("proxy refuses") << true;
}

void TestSupport::systemProxy()
{
    QFETCH(bool, refuse);
    auto proxy = std::make_unique<TestHttpServer>();
    proxy->setHandler([](const TestHttpRequest &) {
        TestHttpResponse response;
        response.body = utf8Page();
        response.contentType = "text/html";
        return response;
    });
    const QString proxyHost = proxy->hostPort();
    if (refuse)
        proxy.reset(); // nobody listens there any more
    const auto useProxy = [](const QByteArray &value) {
        // Both spellings are set, because the system proxy lookup may read either one.
        for (const char *name : {"http_proxy", "HTTP_PROXY"})
            qputenv(name, value);
    };
    useProxy("http://" + proxyHost.toUtf8());
    // Clears both variables on every exit, including the early return, so later tests do not go
    // through the proxy.
    const auto restore = qScopeGuard([&] { useProxy({}); });

    // The page's time-out far beyond the wait: a refusal must end the fetch by itself.
    TForm1 form1(environment(QStringLiteral("destek.tarvena.test"), 120000));
    QSignalSpy finished(&form1, &TForm1::pageFinished);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), !refuse);
    if (refuse)
        return;
    QCOMPARE(browserOf(form1)->toPlainText().trimmed(), QStringLiteral("Ayşe Yılmaz — Çağrı Öztürk"));
    QVERIFY(!proxy->requests().isEmpty());
    // A proxy receives the absolute address as the request target, which shows the fetch went
    // through it rather than directly.
    QCOMPARE(proxy->requests().first().target, QByteArray("http://destek.tarvena.test/destekleyenler.html"));
}
