#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/window/MessageBox.h"
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"
#include "core/store/RateStore.h"
#include "core/store/TempFolder.h"
#include "core/net/HttpClient.h"
#include "core/update/StopFlag.h"
#include "core/update/Worker.h"
#include "gui/update/UpdateBinding.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

struct Box
{
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    bool buttonDisabled; // the run's button while the box is up
    bool panelShown;
};

} // namespace

// The update buttons of the real window, pressed against a loopback server.
// Every update button and the worker it starts, in page order.
struct ButtonWorker
{
    const char *button;
    const char *worker;
};
const ButtonWorker ButtonWorkers[] = {
    {"bsSkinSpeedButton1", "BMDThread12"},  {"bsSkinSpeedButton16", "BMDThread1"}, {"bsSkinSpeedButton14", "BMDThread3"},
    {"bsSkinSpeedButton2", "BMDThread4"},   {"bsSkinSpeedButton4", "BMDThread5"},  {"bsSkinSpeedButton6", "BMDThread2"},
    {"bsSkinSpeedButton8", "BMDThread6"},   {"bsSkinSpeedButton18", "BMDThread7"}, {"bsSkinSpeedButton10", "BMDThread8"},
    {"bsSkinSpeedButton20", "BMDThread9"},  {"bsSkinSpeedButton12", "BMDThread10"}, {"bsSkinSpeedButton22", "BMDThread11"},
    {"bsSkinSpeedButton24", "BMDThread15"},
};

class TestUpdateButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    }

    void init()
    {
        QFile::remove(TempFolderPath() + QStringLiteral("Kurlar.INI"));
        m_server = std::make_unique<TestHttpServer>();
        StopFlag = false;
        m_boxes.clear();
        m_watched = nullptr;
        openForm();
    }

    void cleanup()
    {
        m_watched = nullptr;
        m_form.reset();
        m_server.reset();
    }

    void workersOfTheWindow()
    {
        auto *group = m_form->findChild<TBMDThreadGroup *>(QStringLiteral("BMDThreadGroup1"));
        QVERIFY(group);
        QStringList members;
        for (TBMDThread *w : group->members())
            members << w->objectName();
        QStringList expected;
        for (int n = 1; n <= 14; ++n) {
            expected << QStringLiteral("BMDThread%1").arg(n);
            QVERIFY(m_form->findChild<TBMDThread *>(expected.last()));
        }
        QCOMPARE(members, expected);
        QVERIFY(m_form->findChild<TBMDThread *>(QStringLiteral("BMDThread15")));
        QVERIFY(panel()->isHidden());
    }

    // No pages on the server: every run fails at its first download.
    void buttonStartsItsWorker_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(ButtonWorkers)); ++i)
            QTest::newRow(ButtonWorkers[i].button) << i;
    }

    void buttonStartsItsWorker()
    {
        QFETCH(int, row);
        const ButtonWorker &w = ButtonWorkers[row];
        QAbstractButton *pressed = button(QString::fromLatin1(w.button));
        TBMDThread *worker = m_form->findChild<TBMDThread *>(QString::fromLatin1(w.worker));
        QVERIFY(worker);

        StopFlag = true; // left by a close query that did not end the program
        pressed->click();
        QVERIFY(!StopFlag.load());
        QVERIFY(worker->isRunning());
        QVERIFY(!pressed->isEnabled());
        QVERIFY(panelShown());
        for (const ButtonWorker &other : ButtonWorkers) {
            if (&other != &w) {
                QVERIFY(button(QString::fromLatin1(other.button))->isEnabled());
                QVERIFY(!m_form->findChild<TBMDThread *>(QString::fromLatin1(other.worker))->isRunning());
            }
        }

        QTRY_VERIFY(pressed->isEnabled());
        QVERIFY(!worker->isRunning());
        QVERIFY(!panelShown());
        QVERIFY(m_boxes.isEmpty()); // a failed download ends the run silently
        QVERIFY(!m_server->requests().isEmpty());
    }

    // The panel stays up until the last of two concurrent runs has ended.
    void twoUpdatesAtOnce()
    {
        openForm(2500);
        TestHttpResponse stall;
        stall.mode = TestHttpResponse::Mode::Stall;
        m_server->setResponse("/banka/akbank", stall);
        QAbstractButton *akbank = button(QStringLiteral("bsSkinSpeedButton2"));
        QAbstractButton *free = button(QStringLiteral("bsSkinSpeedButton16"));

        akbank->click();
        free->click(); // "/banka" answers 404 at once
        QVERIFY(!akbank->isEnabled());
        QVERIFY(!free->isEnabled());
        QTRY_VERIFY(free->isEnabled());
        QVERIFY(panelShown());
        QVERIFY(!akbank->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(akbank->isEnabled(), 20000);
        QVERIFY(!panelShown());
    }

    void runShowsAndStoresFigures_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("buyEdit");
        QTest::addColumn<QString>("sellEdit");
        QTest::addColumn<QString>("buySection");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("buy");
        QTest::addColumn<QByteArray>("sell");

        const SamplePages::Quote freeUsd = SamplePages::BankQuotes(QStringLiteral("/banka")).value(QStringLiteral("USD"));
        QTest::newRow("Serbest Piyasa") << 1 << QStringLiteral("bsSkinEdit256") << QStringLiteral("bsSkinEdit246")
                                        << QStringLiteral("Serbest Piyasa Alış") << QStringLiteral("USD")
                                        << freeUsd.buy << freeUsd.sell;

        const SamplePages::Quote bulletinUsd = SamplePages::BulletinQuotes().value(QStringLiteral("USD"));
        QTest::newRow("TCMB") << 0 << QStringLiteral("us4") << QStringLiteral("us5")
                              << QStringLiteral("Merkez Bankası Alış") << QStringLiteral("USD") << bulletinUsd.buy << bulletinUsd.sell;

        const SamplePages::Quote goldQuarter = SamplePages::GoldQuotes().value(QStringLiteral("Çeyrek Altın"));
        QTest::newRow("Altın") << 12 << QStringLiteral("bsSkinEdit396") << QStringLiteral("bsSkinEdit386")
                               << QStringLiteral("Altın Alış") << QStringLiteral("Çeyrek Altın") << goldQuarter.buy
                               << goldQuarter.sell;
    }

    // A whole run through the real reader: every window change arrives, the
    // store holds the figures, and the button only comes back after all of it.
    void runShowsAndStoresFigures()
    {
        QFETCH(int, row);
        QFETCH(QString, buyEdit);
        QFETCH(QString, sellEdit);
        QFETCH(QString, buySection);
        QFETCH(QString, key);
        QFETCH(QByteArray, buy);
        QFETCH(QByteArray, sell);

        for (const QString &path : SamplePages::BankPagePaths())
            m_server->setPage(path.toLatin1(), SamplePages::BankPage(SamplePages::BankQuotes(path)));
        m_server->setPage("/kurlar/202403/05032024.html", SamplePages::BulletinPage(SamplePages::BulletinQuotes()));
        m_server->setPage("/fiyat", SamplePages::GoldPage(SamplePages::GoldQuotes()));
        m_form->control<QDateEdit>("tarih")->setDate(QDate(2024, 3, 5));

        const bool gold = row == 12;
        const bool bulletin = row == 0;
        QAbstractButton *pressed = button(QString::fromLatin1(ButtonWorkers[row].button));
        QString decimalsGroup;
        QString resultBox;
        QString resultBefore;
        if (!gold) {
            const CurrencyTabControls &calc = CurrencyTabTable()[std::size_t(row)];
            decimalsGroup = calc.decimalsGroup;
            m_form->control<TRadioGroup>(decimalsGroup)->setItemIndex(0);
            resultBox = calc.resultBoxes[2]; // USD
            resultBefore = m_form->control<QLineEdit>(resultBox)->text();
        }

        pressed->click();
        QTRY_VERIFY(pressed->isEnabled());
        QVERIFY(!panelShown());
        QVERIFY(m_boxes.isEmpty());

        QCOMPARE(m_form->control<TImageEdit>(buyEdit)->text(), QString::fromLatin1(buy) + QStringLiteral("  TL"));
        QCOMPARE(m_form->control<TImageEdit>(sellEdit)->text(), QString::fromLatin1(sell) + QStringLiteral("  TL"));
        QCOMPARE(m_form->control<TImageEdit>(buyEdit)->rightImage(), 12); // rose from nothing stored
        QCOMPARE(RateStore(TempFolderPath() + QStringLiteral("Kurlar.INI ")).ReadString(buySection, key),
                 QString::fromLatin1(buy));
        if (!decimalsGroup.isEmpty()) {
            QCOMPARE(m_form->control<TRadioGroup>(decimalsGroup)->itemIndex(), 3);
            QVERIFY(m_form->control<QLineEdit>(resultBox)->text() != resultBefore);
        }
        if (bulletin)
            QCOMPARE(m_server->requests().first().path, QByteArray("/kurlar/202403/05032024.html"));

        // The next run compares with what this one stored.
        pressed->click();
        QTRY_VERIFY(pressed->isEnabled());
        QCOMPARE(m_form->control<TImageEdit>(buyEdit)->rightImage(), 13);
    }

    // The run's message box comes before the button is back and the busy panel gone.
    void messageBoxDuringTheRun()
    {
        m_server->setPage("/banka/akbank", QByteArray());
        m_server->setPage("/banka/garanti", QByteArray());
        QAbstractButton *akbank = button(QStringLiteral("bsSkinSpeedButton2"));
        m_watched = akbank;
        akbank->click();
        QTRY_VERIFY(akbank->isEnabled());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Tarvena"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Kur bilgisi yok"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::NoIcon);
        QVERIFY(m_boxes[0].buttonDisabled);
        QVERIFY(m_boxes[0].panelShown);
        QVERIFY(!panelShown());
        QVERIFY(m_form->control<QLabel>("bsSkinStdLabel175")->text().startsWith(QStringLiteral("Son Güncelleme Tarihi : ")));
    }

    // The close query stops the run after its current download; the window can then go.
    void closeDuringARun()
    {
        openForm(1000);
        TestHttpResponse stall;
        stall.mode = TestHttpResponse::Mode::Stall;
        m_server->setResponse("/banka", stall);
        QAbstractButton *free = button(QStringLiteral("bsSkinSpeedButton16"));
        auto *worker = m_form->findChild<TBMDThread *>(QStringLiteral("BMDThread1"));
        free->click();
        QTRY_COMPARE(m_server->requests().size(), 1);

        m_form->close();
        QVERIFY(StopFlag.load());
        QVERIFY(worker->isTerminationRequested());
        QVERIFY(worker->isRunning());
        m_form.reset(); // waits for the run's stalled download to time out
        QCOMPARE(m_server->requests().size(), 1); // the other 21 downloads were skipped
        QVERIFY(m_boxes.isEmpty());
    }

    // Destroying the window during a run waits for the run, which asks nothing of
    // the window's thread; what it found is not shown on a window that is going.
    void destroyDuringARun()
    {
        m_server->setPage("/banka/akbank", QByteArray());
        m_server->setPage("/banka/garanti", QByteArray());
        button(QStringLiteral("bsSkinSpeedButton2"))->click();
        m_form.reset();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(m_server->requests().size(), 22);
    }

private:
    QAbstractButton *button(const QString &name) const { return m_form->control<QAbstractButton>(name); }
    QWidget *panel() const { return m_form->control<QWidget>("bsSkinPanel43"); }
    bool panelShown() const { return !panel()->isHidden(); }
    // A fresh window whose pages come from the test's server; boxes are recorded
    // with what the window showed when they came.
    void openForm(int httpTimeoutMs = 15000)
    {
        m_form.reset();
        WindowEnvironment environment(Environment::AllAt(m_server->hostPort()));
        environment.httpTimeoutMs = httpTimeoutMs;
        environment.showMessage = [this](QWidget *, const QString &caption, const QString &text, QMessageBox::Icon icon) {
            m_boxes.append({caption, text, icon, m_watched && !m_watched->isEnabled(), m_form && panelShown()});
        };
        m_form = std::make_unique<TFormMain>(environment);
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TFormMain> m_form;
    QList<Box> m_boxes;
    QPointer<QAbstractButton> m_watched;
};

QTEST_MAIN(TestUpdateButtons)
#include "tst_updatebuttons.moc"
