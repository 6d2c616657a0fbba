// Pages asked for on condition: a server that says nothing changed costs no
// reading and no write, and figures are never read from a mixed set of pages.
#include "common/RenameCounter.h"
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"
#include "core/history/History.h"
#include "core/net/HttpClient.h"
#include "core/sources/Sources.h"
#include "core/store/RateStore.h"
#include "core/update/UpdateService.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int AkBank = 3; // its page, and the riyal from Garanti's

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A page of the rate site under a version tag: asked for with that tag, it answers 304.
struct Versioned
{
    QByteArray body;
    QByteArray tag;
};

} // namespace

class TestConditionalGet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    TestHttpServer m_server;
    QHash<QByteArray, Versioned> m_pages;
    QMutex m_pagesMutex;

    QString storePath() const { return m_tmp.filePath(QStringLiteral("Kurlar.INI")); }
    QString historyPath() const { return m_tmp.filePath(QStringLiteral("history.sqlite")); }

    void serve(const QByteArray &path, const QByteArray &body, const QByteArray &tag)
    {
        const QMutexLocker lock(&m_pagesMutex);
        m_pages[path] = {body, tag};
    }

    UpdateService makeService()
    {
        UpdateService::Settings settings;
        settings.environment = Environment::AllAt(m_server.hostPort());
        settings.environment.httpTimeoutMs = 3000;
        settings.storePath = storePath();
        settings.historyPath = historyPath();
        return UpdateService(settings);
    }

    static void expectValidatorsSent(const QList<TestHttpRequest> &requests, bool sent)
    {
        QCOMPARE(requests.size(), 2);
        for (const TestHttpRequest &r : requests) {
            QCOMPARE(r.headers.contains("if-none-match"), sent);
            QCOMPARE(r.headers.contains("if-modified-since"), sent);
            if (sent) {
                QCOMPARE(r.headers.value("if-none-match"), "\"" + r.path + "-v1\"");
                QCOMPARE(r.headers.value("if-modified-since"), QByteArray("Mon, 07 Dec 2026 08:30:00 GMT"));
            }
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_server.setHandler([this](const TestHttpRequest &request) {
            const QMutexLocker lock(&m_pagesMutex);
            TestHttpResponse response;
            const auto page = m_pages.constFind(request.path);
            if (page == m_pages.cend()) {
                response.status = 404;
                return response;
            }
            const QByteArray tag = "\"" + page->tag + "\"";
            response.headers = "ETag: " + tag + "\r\nLast-Modified: Mon, 07 Dec 2026 08:30:00 GMT\r\n";
            if (request.headers.value("if-none-match") == tag) {
                response.status = 304;
                return response;
            }
            response.body = page->body;
            return response;
        });
    }

    void init()
    {
        QFile::remove(storePath());
        QFile::remove(historyPath());
        for (const QByteArray &path : {QByteArray("/banka/akbank"), QByteArray("/banka/garanti")})
            serve(path, SamplePages::BankPage(SamplePages::BankQuotes(QString::fromLatin1(path))), path + "-v1");
        m_server.clearRecords();
    }

    // Unchanged pages: nothing read (the pages now hold no rates at all, yet the
    // server says they are the ones stored), nothing written, nothing appended.
    void unchangedPagesCostNothing()
    {
        UpdateService service = makeService();
        const UpdateService::Report first = service.Run(AkBank, {}, {});
        QCOMPARE(first.result.outcome, RunOutcome::Stored);
        expectValidatorsSent(m_server.requests(), false);

        const QByteArray storeBefore = fileBytes(storePath());
        History history(historyPath());
        const std::optional<qint64> figuresBefore = history.FigureCount();
        const std::optional<QList<History::Latest>> latestBefore = history.LatestFigures(1);
        QVERIFY(figuresBefore && latestBefore);
        for (const QByteArray &path : {QByteArray("/banka/akbank"), QByteArray("/banka/garanti")})
            serve(path, "<html>bakımdayız</html>", path + "-v1");
        m_server.clearRecords();
        RenameCounter renames(m_tmp.path());
        QVERIFY(renames.isValid());

        const UpdateService::Report second = service.Run(AkBank, {}, {});
        QCOMPARE(second.result.outcome, RunOutcome::Unchanged);
        QVERIFY(FailureReason(second.result).isEmpty());
        QCOMPARE(second.history, History::Appended::Ignored);
        expectValidatorsSent(m_server.requests(), true);
        QCOMPARE(fileBytes(storePath()), storeBefore);
        QCOMPARE(renames.count("Kurlar.INI"), 0);
        QCOMPARE(history.FigureCount(), figuresBefore);
        const std::optional<QList<History::Latest>> latestAfter = history.LatestFigures(1);
        QVERIFY(latestAfter);
        QCOMPARE(latestAfter->size(), latestBefore->size());
        QCOMPARE(latestAfter->first().lastFetched, latestBefore->first().lastFetched);
    }

    // One page changed: the other, answered 304, is asked for again in full and
    // both are read; the new tag is the one sent next time.
    void oneChangedPageReadsThemAll()
    {
        UpdateService service = makeService();
        QCOMPARE(service.Run(AkBank, {}, {}).result.outcome, RunOutcome::Stored);
        SamplePages::Quotes garanti = SamplePages::BankQuotes(QStringLiteral("/banka/garanti"));
        garanti[QStringLiteral("SAR")].buy = "13.7777";
        serve("/banka/garanti", SamplePages::BankPage(garanti), "/banka/garanti-v2");
        m_server.clearRecords();

        const UpdateService::Report second = service.Run(AkBank, {}, {});
        QCOMPARE(second.result.outcome, RunOutcome::Stored);
        QCOMPARE(second.result.rows[2].buy, QStringLiteral("13.7777")); // the riyal, from Garanti's page
        const QList<TestHttpRequest> requests = m_server.requests();
        QCOMPARE(requests.size(), 3); // both on condition, then AkBank's page in full
        QCOMPARE(requests[2].path, QByteArray("/banka/akbank"));
        QVERIFY(!requests[2].headers.contains("if-none-match"));
        const RateStore store(storePath());
        QCOMPARE(store.ReadString(u"AkBank Alış", u"SAR"), QStringLiteral("13.7777"));

        m_server.clearRecords();
        QCOMPARE(service.Run(AkBank, {}, {}).result.outcome, RunOutcome::Unchanged);
        QCOMPARE(m_server.requests().at(1).headers.value("if-none-match"), QByteArray("\"/banka/garanti-v2\""));
    }

    // Someone else wrote the source's figures since (the command line, another
    // window): a 304 would say nothing of what the store holds, so nothing is sent.
    void anotherWriterAsksInFull()
    {
        UpdateService service = makeService();
        QCOMPARE(service.Run(AkBank, {}, {}).result.outcome, RunOutcome::Stored);
        RateStore(storePath()).WriteString(u"AkBank Son Güncelleme", u"Saat", QStringLiteral("23:59:59"));
        m_server.clearRecords();
        QCOMPARE(service.Run(AkBank, {}, {}).result.outcome, RunOutcome::Stored);
        expectValidatorsSent(m_server.requests(), false);
        // A service of its own knows nothing of this one's pages either.
        m_server.clearRecords();
        QCOMPARE(makeService().Run(AkBank, {}, {}).result.outcome, RunOutcome::Stored);
        expectValidatorsSent(m_server.requests(), false);
    }

    // A 304 nobody asked for is no page.
    void unaskedNotModifiedFails()
    {
        TestHttpResponse response;
        response.status = 304;
        TestHttpServer server;
        server.setResponse("/banka", response);
        try {
            HttpClient(3000).Get(server.hostPort(), QStringLiteral("/banka"));
            QFAIL("a 304 taken for a page");
        } catch (const HttpError &e) {
            QCOMPARE(e.status(), 304);
        }
    }
};

QTEST_GUILESS_MAIN(TestConditionalGet)
#include "tst_conditionalget.moc"
