/*
 * Checks HttpClient::Get against a loopback TestHttpServer: the request line and headers it sends,
 * bodies returned byte for byte, the HttpError kind and status for each broken answer, stopping a
 * download when its thread is asked to interrupt, and reuse of one kept-alive connection across
 * calls and across clients of one thread. Each test owns its own server, so recorded requests and
 * connection counts start from zero. Threads are started and waited for inside the test, and the
 * values their lambdas set by reference are read only after wait has returned.
 */
#include "common/TestHttpServer.h"
#include "core/net/HttpClient.h"

#include <QThread>
#include <QtTest>

#include <memory>
#include <optional>

// Declared so these enums can be QTest data columns and QFETCH targets in failures.
Q_DECLARE_METATYPE(TestHttpResponse::Mode)
Q_DECLARE_METATYPE(HttpError::Kind)

class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void sendsTheRequestSettings()
    {
        TestHttpServer server;
        server.setPage("/banka/akbank", "<html>kurlar</html>");
        HttpClient client;
        // Get returns the body; the same GET is then inspected through the server's record of it.
        QCOMPARE(client.Get(server.hostPort(), QStringLiteral("/banka/akbank")), QByteArray("<html>kurlar</html>"));

        const QList<TestHttpRequest> requests = server.requests();
        QCOMPARE(requests.size(), 1);
        const TestHttpRequest &r = requests.first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.target, QByteArray("/banka/akbank"));
        // The user agent, accept and content-type values are fixed strings the client sends with
        // each GET.
        QCOMPARE(r.headers.value("user-agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        QCOMPARE(r.headers.value("accept"), QByteArray("text/html, */*"));
        QCOMPARE(r.headers.value("content-type"), QByteArray("text/html"));
        // Host carries exactly the host:port text passed to Get.
        QCOMPARE(r.headers.value("host"), server.hostPort().toLatin1());
    }

    void keepsTheQueryAndTheBytes()
    {
        TestHttpServer server;
        // Windows-1254 bytes come back untouched, NUL included.
        const QByteArray body("ABD Dolar\xfd\0 1.5123", 17);
        server.setPage("/fiyat", body);
        HttpClient client;
        // The query stays part of the path passed to Get and reaches the server unchanged; the
        // server's record keeps it apart from the path.
        QCOMPARE(client.Get(server.hostPort(), QStringLiteral("/fiyat?x=1&y=2")), body);
        QCOMPARE(server.requests().first().query, QByteArray("x=1&y=2"));
    }

    // A worker asked to stop gives up a download the server holds, long before the
    // time-out would: a closing window waits for no server.
    void interruptionCutsAStalledDownload()
    {
        TestHttpServer server;
        TestHttpResponse stall;
        stall.mode = TestHttpResponse::Mode::Stall;
        server.setResponse("/banka", stall);
        QString error;
        // The lambda runs on the new thread; error is written there and read only after wait has
        // returned.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            // A 60 s time-out, so only the interruption can end this download within the 30 s wait
            // below.
            HttpClient client(60000);
            try {
                client.Get(server.hostPort(), QStringLiteral("/banka"));
            } catch (const HttpError &e) {
                error = QString::fromStdString(e.what());
            }
        }));
        thread->start();
        // Interrupting only once the server holds the request puts the stop inside the download,
        // not before it starts.
        QTRY_COMPARE(server.requests().size(), 1);
        thread->requestInterruption();
        QVERIFY(thread->wait(30000)); // the time-out alone would take a minute
        QVERIFY2(error.startsWith(u"Stopped"), qPrintable(error));
    }

    // The same while the server pours an endless chunked body, large enough to be
    // still under way: the thread, and its network manager with it, end once asked.
    void interruptionCutsAPouringDownload()
    {
        TestHttpServer server;
        TestHttpResponse pour;
        pour.mode = TestHttpResponse::Mode::EndlessChunks;
        pour.body = QByteArray(16, 'p'); // small chunks: the 2 MB limit is far off
        server.setResponse("/banka", pour);
        std::optional<HttpError::Kind> kind;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            HttpClient client(60000);
            try {
                client.Get(server.hostPort(), QStringLiteral("/banka"));
            } catch (const HttpError &e) {
                kind = e.kind();
            }
        }));
        thread->start();
        // Bytes already sent show the body is flowing when the interruption arrives.
        QTRY_VERIFY(server.endlessBytesSent() > 0);
        thread->requestInterruption();
        QVERIFY(thread->wait(30000));
        // kind stays empty if Get returns normally, which fails this comparison.
        QCOMPARE(kind, HttpError::Kind::Stopped);
    }

    // Clients of one thread share its manager, and with it the kept-alive
    // connection: a run costs no manager of its own.
    void clientsOfAThreadShareTheConnection()
    {
        TestHttpServer server;
        server.setPage("/banka", "sayfa");
        std::unique_ptr<QThread> thread(QThread::create([&] {
            for (int run = 0; run < 3; ++run) {
                // A new HttpClient on each pass; one connection for three requests shows they
                // share the thread's manager.
                HttpClient client;
                client.Get(server.hostPort(), QStringLiteral("/banka"));
            }
        }));
        thread->start();
        QVERIFY(thread->wait(30000));
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(server.connectionCount(), 1);
    }

    void passedDeadlineIsTimeUp()
    {
        TestHttpServer server;
        TestHttpResponse stall;
        stall.mode = TestHttpResponse::Mode::Stall;
        server.setResponse("/banka", stall);
        HttpClient client(60000);
        // A deadline of 0 has already expired and 300 ms ends long before the client's 60 s
        // time-out; both must give TimeUp, so the deadline passed to Get decides, not the client's
        // time-out.
        for (const int ms : {0, 300}) {
            try {
                client.Get(server.hostPort(), QStringLiteral("/banka"), QDeadlineTimer(ms));
                QFAIL("no failure");
            } catch (const HttpError &e) {
                QCOMPARE(e.kind(), HttpError::Kind::TimeUp);
            }
        }
    }

    // A run downloads its page 22 times; one kept-alive connection serves them all.
    void runOfDownloadsUsesOneConnection()
    {
        TestHttpServer server;
        server.setPage("/banka", "sayfa");
        HttpClient client;
        // 22 calls on one client, each answered with the same page.
        for (int i = 0; i < 22; ++i)
            QCOMPARE(client.Get(server.hostPort(), QStringLiteral("/banka")), QByteArray("sayfa"));
        QCOMPARE(server.requests().size(), 22);
        QCOMPARE(server.connectionCount(), 1);
    }

    // The workers use a client on a thread of their own that has no event loop running.
    void worksOnAThreadWithoutEventLoop()
    {
        TestHttpServer server;
        server.setPage("/banka", "sayfa");
        server.setPage("/yok", "x", 404);
        int ok = 0;
        bool failed = false;
        // QThread::create runs the lambda without starting an event loop on that thread, the case
        // the test is named for.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            HttpClient client;
            for (int i = 0; i < 22; ++i)
                ok += client.Get(server.hostPort(), QStringLiteral("/banka")) == "sayfa";
            try {
                client.Get(server.hostPort(), QStringLiteral("/yok"));
            } catch (const HttpError &) {
                failed = true;
            }
        }));
        thread->start();
        QVERIFY(thread->wait(60000));
        QCOMPARE(ok, 22);
        QVERIFY(failed);
        // The 404 is reported as an HttpError, yet all 23 requests still went over one connection.
        QCOMPARE(server.connectionCount(), 1);
    }

    void failures_data()
    {
        // Each row sets the server's mode, status and body and names the HttpError kind Get must
        // throw.
        QTest::addColumn<TestHttpResponse::Mode>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<HttpError::Kind>("kind");
        using M = TestHttpResponse::Mode;
        using K = HttpError::Kind;
        QTest::newRow("404") << M::Normal << 404 << QByteArray("not found") << K::Status;
        QTest::newRow("500") << M::Normal << 500 << QByteArray("error") << K::Status;
        // failures() adds a Location header for status 301; the client must report the status and
        // not follow it.
        QTest::newRow("redirect not followed") << M::Normal << 301 << QByteArray() << K::Status;
        QTest::newRow("closed without answer") << M::CloseEarly << 200 << QByteArray() << K::NoAnswer;
        QTest::newRow("stalled") << M::Stall << 200 << QByteArray() << K::NoAnswer;
        QTest::newRow("garbage") << M::Garbage << 200 << QByteArray() << K::NoAnswer; // Qt: closed, no answer
        QTest::newRow("cut body") << M::CutBody << 200 << QByteArray(10000, 'a') << K::CutShort;
        QTest::newRow("cut body, tiny") << M::CutBody << 200 << QByteArray("5.4944") << K::CutShort;
        QTest::newRow("endless body") << M::Endless << 200 << QByteArray(256 * 1024, 'z') << K::TooLarge;
        QTest::newRow("endless chunks") << M::EndlessChunks << 200 << QByteArray() << K::TooLarge;
        QTest::newRow("endless small chunks") << M::EndlessChunks << 200 << QByteArray(100, 's') << K::TooLarge;
        // A Normal answer of 3 MiB is over the 2 MB limit named above and must still give
        // TooLarge.
        QTest::newRow("declared too large") << M::Normal << 200 << QByteArray(3 * 1024 * 1024, 'L') << K::TooLarge;
        // A trickling body against failures' 700 ms time-out gives TooSlow, not NoAnswer.
        QTest::newRow("trickled body") << M::Trickle << 200 << QByteArray(1000, 't') << K::TooSlow;
    }

    void failures()
    {
        QFETCH(TestHttpResponse::Mode, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(HttpError::Kind, kind);
        TestHttpServer server;
        TestHttpResponse response;
        response.mode = mode;
        response.status = status;
        response.body = body;
        // The content type is written into the header block, so the text after its CRLF becomes a
        // Location header pointing at /tasindi.
        if (status == 301)
            response.contentType = "text/html\r\nLocation: /tasindi";
        server.setResponse("/banka", response);
        server.setPage("/tasindi", "moved here");

        // 700 ms keeps the stalled and trickled rows short.
        HttpClient client(700);
        try {
            client.Get(server.hostPort(), QStringLiteral("/banka"));
            QFAIL("no failure");
        } catch (const HttpError &e) {
            QVERIFY2(e.kind() == kind, e.what());
            // Only Status failures carry the HTTP status; every other kind reports 0.
            QCOMPARE(e.status(), kind == HttpError::Kind::Status ? status : 0);
        }
        // The client is still usable after a failure.
        QCOMPARE(client.Get(server.hostPort(), QStringLiteral("/tasindi")), QByteArray("moved here"));
        // Two requests: /banka and the test's own /tasindi call, so none came from the redirect.
        if (status == 301)
            QCOMPARE(server.requests().size(), 2); // the Location was not followed on its own
    }

    void anySuccessStatusGivesTheBody()
    {
        TestHttpServer server;
        // 204 with an empty body and 203 count as success just as 200 does.
        server.setPage("/bos", QByteArray(), 204);
        server.setPage("/kabul", "tamam", 203);
        HttpClient client;
        QCOMPARE(client.Get(server.hostPort(), QStringLiteral("/bos")), QByteArray());
        QCOMPARE(client.Get(server.hostPort(), QStringLiteral("/kabul")), QByteArray("tamam"));
    }

    void deadServer()
    {
        // The server is destroyed at the end of this block, so its port has no listener when Get
        // runs.
        QString hostPort;
        {
            TestHttpServer server;
            hostPort = server.hostPort();
        }
        HttpClient client;
        try {
            client.Get(hostPort, QStringLiteral("/banka"));
            QFAIL("no failure");
        } catch (const HttpError &e) {
            QCOMPARE(e.kind(), HttpError::Kind::NoConnection);
        }
    }

    void badAddress()
    {
        HttpClient client;
        // An empty host:port is refused with an HttpError rather than sent.
        QVERIFY_THROWS_EXCEPTION(HttpError, client.Get(QString(), QStringLiteral("/banka")));
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
