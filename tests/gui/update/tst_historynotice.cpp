// A history that cannot be written while the window updates: the update goes on
// and the user is told once, not at every run, and told again only after the
// history has worked in between.
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"
#include "core/history/History.h"
#include "core/sources/Sources.h"
#include "gui/window/FormMain.h"

#include <QAbstractButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestHistoryNotice : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TFormMain> m_form;
    QStringList m_boxes;

    QString historyPath() const { return m_tmp.filePath(QStringLiteral("data/history.sqlite")); }

    // The gold page with the Ata Cumhuriyet buy given: every run stores figures of its own.
    void serveGold(const QByteArray &ataBuy)
    {
        SamplePages::Quotes quotes = SamplePages::GoldQuotes();
        quotes[QStringLiteral("Ata Cumhuriyet")].buy = ataBuy;
        m_server->setPage("/fiyat", SamplePages::GoldPage(quotes));
    }

    void updateGold()
    {
        auto *button = m_form->control<QAbstractButton>("bsSkinSpeedButton24");
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 60000);
    }

    // Another program's write under way: BEGIN IMMEDIATE holds the file's write lock.
    struct Lock
    {
        explicit Lock(const QString &path)
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")));
        }
        ~Lock()
        {
            {
                QSqlDatabase db = QSqlDatabase::database(QStringLiteral("lock"));
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("lock"));
        }
    };

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_server = std::make_unique<TestHttpServer>();
        m_server->setPage("/fiyat", SamplePages::GoldPage(SamplePages::GoldQuotes()));
        WindowEnvironment environment(Environment::AllAt(m_server->hostPort()));
        environment.temporaryFolder = m_tmp.path();
        environment.httpTimeoutMs = 3000;
        environment.historyPath = historyPath();
        environment.showMessage = [this](QWidget *, const QString &, const QString &text, QMessageBox::Icon) {
            m_boxes.append(text);
        };
        m_form = std::make_unique<TFormMain>(environment);
    }

    void cleanupTestCase()
    {
        m_form.reset();
        m_server.reset();
    }

    void pausedHistoryIsSaidOnce()
    {
        serveGold("358.000");
        updateGold(); // makes the history file
        QCOMPARE(m_boxes, QStringList());
        {
            Lock lock(historyPath());
            // Each run opens the file, then waits for the lock in vain (250 ms).
            serveGold("358.100");
            updateGold();
            serveGold("358.200");
            updateGold();
            QCOMPARE(m_boxes.size(), 1);
            QVERIFY2(m_boxes[0].startsWith(QStringLiteral("Geçmiş kaydı duraklatıldı")), qPrintable(m_boxes[0]));
            QVERIFY(m_boxes[0].contains(QStringLiteral("kilitli")));
        }
        // Free again: the runs kept in memory are written, in order, nothing is said.
        serveGold("358.300");
        updateGold();
        QCOMPARE(m_boxes.size(), 1);
        History history(historyPath());
        const auto series = history.Series(Sources::Gold, 0);
        QVERIFY(series);
        QStringList buys;
        for (const History::Point &point : *series)
            buys.append(point.buy);
        QCOMPARE(buys, (QStringList{QStringLiteral("358.000"), QStringLiteral("358.100"), QStringLiteral("358.200"),
                                    QStringLiteral("358.300")}));

        // Paused again after it worked: said again, once.
        {
            Lock lock(historyPath());
            updateGold();
        }
        QCOMPARE(m_boxes.size(), 2);
    }
};

QTEST_MAIN(TestHistoryNotice)
#include "tst_historynotice.moc"
