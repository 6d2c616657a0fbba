#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/window/MessageBox.h"
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"
#include "core/store/RateStore.h"
#include "core/store/TempFolder.h"
#include "core/net/HttpClient.h"
#include "core/update/ReaderTables.h"
#include "core/update/StopFlag.h"
#include "core/update/Worker.h"
#include "core/update/WorkerTable.h"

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
class TestUpdateButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        MessageBox::setHook([this](const QString &caption, const QString &text, QMessageBox::Icon icon) {
            m_boxes.append({caption, text, icon, m_watched && !m_watched->isEnabled(), m_form && panelShown()});
        });
    }

    void init()
    {
        QFile::remove(TempFolderPath() + QStringLiteral("Kurlar.INI"));
        HttpClient::setTimeoutMsForTesting(15000);
        m_server = std::make_unique<TestHttpServer>();
        SetUpdateHostsForTesting(m_server->hostPort(), m_server->hostPort(), m_server->hostPort());
        StopFlag = false;
        m_boxes.clear();
        m_watched = nullptr;
        m_form = std::make_unique<TFormMain>();
    }

    void cleanup()
    {
        m_watched = nullptr;
        m_form.reset();
        m_server.reset();
    }

    void cleanupTestCase()
    {
        MessageBox::setHook({});
        SetUpdateHostsForTesting({}, {}, {});
        HttpClient::setTimeoutMsForTesting(15000);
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
        for (int i = 0; i < int(WorkerRows.size()); ++i)
            QTest::newRow(qPrintable(WorkerRows[std::size_t(i)].buttonName())) << i;
    }

    void buttonStartsItsWorker()
    {
        QFETCH(int, row);
        const WorkerRow &w = WorkerRows[std::size_t(row)];
        QAbstractButton *pressed = button(w.buttonName());
        TBMDThread *worker = m_form->findChild<TBMDThread *>(w.workerName());
        QVERIFY(worker);

        StopFlag = true; // left by a close query that did not end the program
        pressed->click();
        QVERIFY(!StopFlag.load());
        QVERIFY(worker->isRunning());
        QVERIFY(!pressed->isEnabled());
        QVERIFY(panelShown());
        for (const WorkerRow &other : WorkerRows) {
            if (other.button != w.button) {
                QVERIFY(button(other.buttonName())->isEnabled());
                QVERIFY(!m_form->findChild<TBMDThread *>(other.workerName())->isRunning());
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
        HttpClient::setTimeoutMsForTesting(2500);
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

        const BankReaderRow &free = BankReaderRows[0];
        const BankCurrency &usd = BankCurrencies[0];
        QVERIFY(usd.key == u"USD");
        const SamplePages::Quote freeUsd = SamplePages::BankQuotes(QStringLiteral("/banka")).value(QStringLiteral("USD"));
        QTest::newRow("Serbest Piyasa") << 1 << QStringLiteral("bsSkinEdit%1").arg(free.editBase + usd.buyEditOffset)
                                        << QStringLiteral("bsSkinEdit%1").arg(free.editBase + usd.sellEditOffset)
                                        << QStringLiteral("Serbest Piyasa Alış") << QStringLiteral("USD")
                                        << freeUsd.buy << freeUsd.sell;

        const TcmbCurrency &tcmbUsd = TcmbCurrencies[1];
        QVERIFY(tcmbUsd.key == u"USD");
        const SamplePages::Quote bulletinUsd = SamplePages::BulletinQuotes().value(QStringLiteral("USD"));
        QTest::newRow("TCMB") << 0 << tcmbUsd.buyEdit.toString() << tcmbUsd.sellEdit.toString()
                              << QStringLiteral("Merkez Bankası Alış") << QStringLiteral("USD") << bulletinUsd.buy << bulletinUsd.sell;

        const GoldKind &quarter = GoldKinds[1];
        const SamplePages::Quote goldQuarter = SamplePages::GoldQuotes().value(quarter.key.toString());
        QTest::newRow("Altın") << 12 << quarter.buyEdit.toString() << quarter.sellEdit.toString()
                               << QStringLiteral("Altın Alış") << quarter.key.toString() << goldQuarter.buy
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

        const WorkerRow &w = WorkerRows[std::size_t(row)];
        QAbstractButton *pressed = button(w.buttonName());
        QString decimalsGroup;
        QString resultBox;
        QString resultBefore;
        if (w.reader != ReaderKind::Gold) {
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
        if (w.reader == ReaderKind::Tcmb)
            QCOMPARE(m_server->requests().first().path, QByteArray("/kurlar/202403/05032024.html"));

        // The next run compares with what this one stored.
        pressed->click();
        QTRY_VERIFY(pressed->isEnabled());
        QCOMPARE(m_form->control<TImageEdit>(buyEdit)->rightImage(), 13);
    }

    // The reader's message box comes while the run is still active, and the run waits for it.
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
        HttpClient::setTimeoutMsForTesting(1000);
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

    // Destroying the window while its run waits for a message box on the window's
    // thread: the release keeps events going, so neither side blocks the other.
    void destroyWhileTheRunWaitsForABox()
    {
        m_server->setPage("/banka/akbank", QByteArray());
        m_server->setPage("/banka/garanti", QByteArray());
        button(QStringLiteral("bsSkinSpeedButton2"))->click();
        m_form.reset();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Kur bilgisi yok"));
        QCOMPARE(m_server->requests().size(), 22);
    }

private:
    QAbstractButton *button(const QString &name) const { return m_form->control<QAbstractButton>(name); }
    QWidget *panel() const { return m_form->control<QWidget>("bsSkinPanel43"); }
    bool panelShown() const { return !panel()->isHidden(); }

    QTemporaryDir m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TFormMain> m_form;
    QList<Box> m_boxes;
    QPointer<QAbstractButton> m_watched;
};

QTEST_MAIN(TestUpdateButtons)
#include "tst_updatebuttons.moc"
