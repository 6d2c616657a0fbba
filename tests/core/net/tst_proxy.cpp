// The system's proxy, as http_proxy and no_proxy give it: pages and feeds go
// through it, loopback addresses named in no_proxy do not, and a proxy that
// refuses or wants a password is said in words, without a wait.
#include "common/TestHttpServer.h"
#include "core/net/DownloadToFile.h"
#include "core/net/FailureWords.h"
#include "core/net/HttpClient.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// Registers HttpError::Kind with the meta-type system, so failuresSaySo_data can hold it in a data
// column and QFETCH can read it back out.
Q_DECLARE_METATYPE(HttpError::Kind)

using namespace Qt::StringLiterals;

namespace {

// Sets both the lower-case and upper-case spelling of each variable, so the test holds whichever
// one the client reads. An empty proxy, as cleanup passes, sets the variables to empty strings
// instead of removing them.
void useProxy(const QString &proxy, const QString &noProxy = {})
{
    for (const char *name : {"http_proxy", "HTTP_PROXY"})
        qputenv(name, proxy.toUtf8());
    for (const char *name : {"no_proxy", "NO_PROXY"})
        qputenv(name, noProxy.toUtf8());
}

// Makes a GET with a 3000 ms timeout. It returns the kind of the HttpError thrown, or nullopt when
// the GET succeeds; other exception types are not caught here.
std::optional<HttpError::Kind> failureOf(const QString &hostPort, const QString &path)
{
    try {
        HttpClient(3000).Get(hostPort, path);
    } catch (const HttpError &e) {
        return e.kind();
    }
    return std::nullopt;
}

} // namespace

class TestProxy : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so a proxy set by one test never reaches the next.
    void cleanup() { useProxy({}); }

    void pagesAndFeedsGoThroughIt()
    {
        TestHttpServer proxy;
        proxy.setHandler([](const TestHttpRequest &request) {
            TestHttpResponse response;
            response.body = "via the proxy: " + request.target;
            return response;
        });
        useProxy(u"http://"_s + proxy.hostPort());

        // The handler echoes the request target. The absolute URL in the echo shows the client
        // sent a proxy-style request naming the real host, not a request to that host directly.
        QCOMPARE(HttpClient().Get(u"kur.tarvena.test"_s, u"/banka"_s), QByteArray("via the proxy: http://kur.tarvena.test/banka"));
        QTemporaryDir folder;
        QByteArray feed;
        QCOMPARE(DownloadToFileWithResult(u"http://akaryakit.tarvena.test/feed/benzin.php?cityid=6"_s,
                                          folder.filePath(u"feed.xml"_s), 3000, &feed),
                 DownloadResult::Done);
        QCOMPARE(feed, QByteArray("via the proxy: http://akaryakit.tarvena.test/feed/benzin.php?cityid=6"));
        // One request came from HttpClient and one from the feed download, so both paths went
        // through the proxy.
        QCOMPARE(proxy.requests().size(), 2);
    }

    void noProxyIsRespected()
    {
        TestHttpServer proxy, direct;
        direct.setPage("/banka", "direct");
        // no_proxy names 127.0.0.1. The GET bypasses the proxy only if the direct server's
        // hostPort is on that address, and the proxy's empty request list checks that it did.
        useProxy(u"http://"_s + proxy.hostPort(), u"127.0.0.1"_s);
        QCOMPARE(HttpClient().Get(direct.hostPort(), u"/banka"_s), QByteArray("direct"));
        QCOMPARE(proxy.requests().size(), 0);
    }

    void failuresSaySo_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<HttpError::Kind>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("refused") << true << HttpError::Kind::Proxy
                                 << u"sistemin vekil sunucusuna (proxy) bağlanılamadı"_s;
        QTest::newRow("asks for a password") << false << HttpError::Kind::ProxyLogin
                                             << u"sistemin vekil sunucusu (proxy) kullanıcı adı ve parola istiyor"_s;
    }
    void failuresSaySo()
    {
        QFETCH(bool, refuse);
        QFETCH(HttpError::Kind, kind);
        QFETCH(QString, words);
        QString hostPort;
        // Held in an optional so that, when refuse is set, the server can be destroyed before the
        // request and its port is left with no listener.
        std::optional<TestHttpServer> proxy(std::in_place);
        // A 407 for the proxied URL is what a proxy asking for a login answers. In the row that
        // keeps the server, it must come back as ProxyLogin.
        proxy->setResponse("http://kur.tarvena.test/banka", TestHttpResponse{407, "login", "text/plain", {}});
        hostPort = proxy->hostPort();
        if (refuse)
            proxy.reset(); // nobody listens there any more
        useProxy(u"http://"_s + hostPort);
        QCOMPARE(failureOf(u"kur.tarvena.test"_s, u"/banka"_s), std::optional(kind));
        // The same kind must give the Turkish words the user is shown.
        QCOMPARE(DownloadFailureWords(kind, 0), words);

        QTemporaryDir folder;
        // A feed download through the same proxy also fails, but it reports only DownloadFailed,
        // not the proxy kind.
        QCOMPARE(DownloadToFileWithResult(u"http://akaryakit.tarvena.test/feed"_s, folder.filePath(u"f"_s), 3000),
                 DownloadResult::DownloadFailed);
    }
};

QTEST_GUILESS_MAIN(TestProxy)
#include "tst_proxy.moc"
