/*
 * Starts a local test HTTP server with one page and fetches that page three times through one
 * QNetworkAccessManager. It then checks the server's request log and how many connections it
 * accepted.
 */
#include "common/TestHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

class Smoke : public QObject
{
    Q_OBJECT
private slots:
    void serverAnswers()
    {
        TestHttpServer server;
        server.setPage("/a", "hello");
        QNetworkAccessManager nam;
        for (int i = 0; i < 3; ++i) {
            QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(server.url(QStringLiteral("/a?x=1")))));
            QSignalSpy spy(reply, &QNetworkReply::finished);
            QVERIFY(spy.wait(5000));
            QCOMPARE(reply->readAll(), QByteArray("hello"));
            reply->deleteLater();
        }
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(server.requests().at(0).query, QByteArray("x=1"));
        // All three requests must arrive over one connection, so the server has to keep the
        // connection open between replies.
        QCOMPARE(server.connectionCount(), 1);
    }
};

QTEST_GUILESS_MAIN(Smoke)
#include "tst_smoke.moc"
