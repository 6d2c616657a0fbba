// Updates against a misbehaving server or a vanished temporary folder, through
// the client, the download to a file and the window's own update button.
#include "core/net/DownloadToFile.h"
#include "gui/window/FormMain.h"
#include "gui/desktop/MessageBox.h"
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"
#include "core/util/TempFolder.h"
#include "core/net/HttpClient.h"
#include "gui/update/UpdateBinding.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

using Mode = TestHttpResponse::Mode;

class TestUpdateFaults : public QObject
{
    Q_OBJECT

    static constexpr int TimeoutMs = 3000;
    QTemporaryDir m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TFormMain> m_form;
    QStringList m_boxes;

    QString privateFolder() const { return m_tmp.filePath(QStringLiteral("tarvena-%1").arg(::getuid())); }
    QString storeFile() const { return privateFolder() + QStringLiteral("/Kurlar.INI"); }
    QAbstractButton *goldButton() const { return m_form->control<QAbstractButton>("bsSkinSpeedButton24"); }

    // Presses the gold tab's "Güncelle" and waits until the run has ended.
    void updateGold()
    {
        QAbstractButton *button = goldButton();
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 60000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
    }

    void init()
    {
        QDir(privateFolder()).removeRecursively();
        m_server = std::make_unique<TestHttpServer>();
        m_server->setPage("/fiyat", SamplePages::GoldPage(SamplePages::GoldQuotes()));
        m_boxes.clear();
        WindowEnvironment environment(Environment::AllAt(m_server->hostPort()));
        environment.temporaryFolder = m_tmp.path();
        environment.httpTimeoutMs = TimeoutMs;
        environment.downloadTimeoutMs = TimeoutMs;
        environment.showMessage = [this](QWidget *, const QString &, const QString &text, QMessageBox::Icon) {
            m_boxes.append(text);
        };
        m_form = std::make_unique<TFormMain>(environment);
    }

    void cleanup()
    {
        m_form.reset();
        m_server.reset();
    }

    // More body than the header announced: the extra bytes are no answer to the
    // next request on the same connection.
    void longerBodyThanAnnounced()
    {
        TestHttpResponse longer;
        longer.mode = Mode::LongerBody;
        longer.body = QByteArray(2000, 'a') + QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfalse");
        m_server->setResponse("/uzun", longer);
        m_server->setPage("/sonra", "the real answer");

        // The body is what the header announced, to the byte, by either way of fetching.
        const QByteArray announced = longer.body.left(longer.body.size() / 2);
        HttpClient client(TimeoutMs);
        QCOMPARE(client.Get(m_server->hostPort(), QStringLiteral("/uzun")), announced);
        QCOMPARE(client.Get(m_server->hostPort(), QStringLiteral("/sonra")), QByteArray("the real answer"));

        const QString path = m_tmp.filePath(QStringLiteral("download.xml"));
        QFile::remove(path);
        QVERIFY(DownloadToFile(m_server->url(QStringLiteral("/uzun")), path, TimeoutMs));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), announced);
        file.close();
        QVERIFY(DownloadToFile(m_server->url(QStringLiteral("/sonra")), path, TimeoutMs));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the real answer"));
    }

    void brokenAnswerEndsTheRunSilently_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("not HTTP") << Mode::Garbage;
        QTest::newRow("body cut off") << Mode::CutBody;
        QTest::newRow("endless body") << Mode::Endless;
        QTest::newRow("body longer than announced") << Mode::LongerBody;
    }

    // Through the worker, the client and the gold reader: no box, nothing stored,
    // and the button comes back.
    void brokenAnswerEndsTheRunSilently()
    {
        QFETCH(Mode, mode);
        TestHttpResponse broken;
        broken.mode = mode;
        broken.body = mode == Mode::Endless ? QByteArray(65536, '9') : SamplePages::GoldPage(SamplePages::GoldQuotes());
        m_server->setResponse("/fiyat", broken);

        updateGold();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u'|')));
        QVERIFY(!QFile::exists(storeFile()));
        QVERIFY(!m_server->requests().isEmpty());

        // The next update with a sound server goes through.
        m_server->setPage("/fiyat", SamplePages::GoldPage(SamplePages::GoldQuotes()));
        updateGold();
        QVERIFY(QFile::exists(storeFile()));
    }

    // The private folder removed between two updates is made anew by the next one.
    void temporaryFolderDeletedBeforeTheUpdate()
    {
        updateGold();
        QVERIFY(QFile::exists(storeFile()));
        QVERIFY(QDir(privateFolder()).removeRecursively());
        updateGold();
        QVERIFY(QFile::exists(storeFile()));
        QVERIFY(m_boxes.isEmpty());
    }

    // Removed while the run downloads: its writes fail and it ends silently.
    void temporaryFolderDeletedDuringTheUpdate()
    {
        const QByteArray page = SamplePages::GoldPage(SamplePages::GoldQuotes());
        const QString folder = privateFolder();
        m_server->setHandler([page, folder](const TestHttpRequest &) {
            QDir(folder).removeRecursively();
            return TestHttpResponse{200, page};
        });
        QVERIFY(QDir().mkpath(folder));
        updateGold();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!QFile::exists(storeFile()));
    }
};

QTEST_MAIN(TestUpdateFaults)
#include "tst_updatefaults.moc"
