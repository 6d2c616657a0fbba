/*
 * Drives the real main window's update buttons against a loopback TestHttpServer and checks what
 * each run does to the button, the busy panel, message boxes, the tab's stamp and failure line,
 * and the rate store. Each test gets a fresh server and window from init(), which first deletes
 * Kurlar.INI so no run sees figures stored by an earlier test; cleanup() destroys the window
 * before the server. openForm() routes the window's message hook into m_boxes and records, for
 * each box, whether the watched button was disabled and the panel shown at that moment.
 * ButtonWorkers pairs each update button with the worker it must start, and data-driven tests pick
 * buttons by their row in it.
 */
#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/model/SourceModel.h"
#include "gui/window/FormMain.h"
#include "gui/desktop/MessageBox.h"
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"
#include "core/store/RateStore.h"
#include "core/util/TempFolder.h"
#include "core/net/HttpClient.h"
#include "core/update/Worker.h"
#include "gui/update/UpdateBinding.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QDateEdit>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

#include <memory>

#include <sys/stat.h>

namespace {

// One message box the window asked for, captured by the showMessage hook instead of being shown.
struct Box
{
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    bool buttonDisabled; // the run's button while the box is up
    // Whether the busy panel was visible when the box came; also false while the window is still
    // being constructed and m_form is null.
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
// Tests use a row of this table as their "row" column; runShowsAndStoresFigures also indexes
// CurrencyTabTable() with it, so rows 0 (bulletin) and 1 (free market) have calculator entries
// while row 12, the gold button, is special-cased.
const ButtonWorker ButtonWorkers[] = {
    {"bsSkinSpeedButton1", "BMDThread12"},  {"bsSkinSpeedButton16", "BMDThread1"}, {"bsSkinSpeedButton14", "BMDThread3"},
    {"bsSkinSpeedButton2", "BMDThread4"},   {"bsSkinSpeedButton4", "BMDThread5"},  {"bsSkinSpeedButton6", "BMDThread2"},
    {"bsSkinSpeedButton8", "BMDThread6"},   {"bsSkinSpeedButton18", "BMDThread7"}, {"bsSkinSpeedButton10", "BMDThread8"},
    {"bsSkinSpeedButton20", "BMDThread9"},  {"bsSkinSpeedButton12", "BMDThread10"}, {"bsSkinSpeedButton22", "BMDThread11"},
    {"bsSkinSpeedButton24", "BMDThread15"},
};

// Every slot runs against the window and server that init() builds; the private members at the
// bottom are replaced per test.
class TestUpdateButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The temporary directory outlives every window, so each window's temporary folder and
        // rate store sit under the same path.
        QVERIFY(m_tmp.isValid());
    }

    void init()
    {
        // Starting without a store is what lets the first run of a test show image -1, with no
        // stored figure to compare against.
        QFile::remove(TempFolderPath(m_tmp.path()) + QStringLiteral("Kurlar.INI"));
        // A new server per test keeps pages and responses from leaking between tests; paths nobody
        // set answer 404.
        m_server = std::make_unique<TestHttpServer>();
        m_boxes.clear();
        // Cleared so the hook never reads a button belonging to the previous window.
        m_watched = nullptr;
        openForm();
    }

    void cleanup()
    {
        m_watched = nullptr;
        // The window goes first, since its destruction stops any run still talking to the server.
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
        // Workers 1 to 14 must be members in exactly this order; BMDThread15, which ButtonWorkers
        // pairs with the gold button, exists outside the group.
        for (int n = 1; n <= 14; ++n) {
            expected << QStringLiteral("BMDThread%1").arg(n);
            QVERIFY(m_form->findChild<TBMDThread *>(expected.last()));
        }
        QCOMPARE(members, expected);
        QVERIFY(m_form->findChild<TBMDThread *>(QStringLiteral("BMDThread15")));
        // No run has started yet, so the busy panel must be hidden.
        QVERIFY(panel()->isHidden());
    }

    // No pages on the server: every run fails at its first download.
    void buttonStartsItsWorker_data()
    {
        QTest::addColumn<int>("row");
        // Each row is named after its button, so a failure shows which button broke.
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

        // The start is synchronous: right after click() the worker runs, the button is disabled
        // and the panel shown, before any event is processed.
        pressed->click();
        QVERIFY(worker->isRunning());
        QVERIFY(!pressed->isEnabled());
        QVERIFY(panelShown());
        // A run must not disable other buttons or start other workers.
        for (const ButtonWorker &other : ButtonWorkers) {
            if (&other != &w) {
                QVERIFY(button(QString::fromLatin1(other.button))->isEnabled());
                QVERIFY(!m_form->findChild<TBMDThread *>(QString::fromLatin1(other.worker))->isRunning());
            }
        }

        // QTRY_VERIFY spins the event loop until the run hands its button back.
        QTRY_VERIFY(pressed->isEnabled());
        QVERIFY(!worker->isRunning());
        QVERIFY(!panelShown());
        QVERIFY(m_boxes.isEmpty()); // a failed download ends the run silently
        // Proves the run really reached the server before failing.
        QVERIFY(!m_server->requests().isEmpty());
    }

    // The panel stays up until the last of two concurrent runs has ended.
    void twoUpdatesAtOnce()
    {
        // A 2.5 s HTTP time-out ends the stalled download well inside the 20 s wait below.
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
        // The free-market run ends first, yet the panel stays up because the other run is still
        // going.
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

        // The expected figures come from the same sample quotes the server serves.
        const SamplePages::Quote freeUsd = SamplePages::BankQuotes(QStringLiteral("/banka")).value(QStringLiteral("USD"));
        // Row 1 is the free-market button; its USD buy and sell land in the two named edits and
        // under key USD in the "Serbest Piyasa Alış" section of the store.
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

        // Every page is served so whichever button the row picks finds all its downloads.
        for (const QString &path : SamplePages::BankPagePaths())
            m_server->setPage(path.toLatin1(), SamplePages::BankPage(SamplePages::BankQuotes(path)));
        m_server->setPage("/kurlar/202403/05032024.html", SamplePages::BulletinPage(SamplePages::BulletinQuotes()));
        m_server->setPage("/fiyat", SamplePages::GoldPage(SamplePages::GoldQuotes()));
        // The date 2024-03-05 makes the bulletin path /kurlar/202403/05032024, the month folder
        // followed by day, month and year.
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
            // Decimals set to item 0 first, so the check after the run shows that the run itself
            // moved it to item 3.
            m_form->control<TRadioGroup>(decimalsGroup)->setItemIndex(0);
            resultBox = calc.resultBoxes[2]; // USD
            // Kept to prove the run recalculated the USD result box.
            resultBefore = m_form->control<QLineEdit>(resultBox)->text();
        }

        pressed->click();
        QTRY_VERIFY(pressed->isEnabled());
        QVERIFY(!panelShown());
        QVERIFY(m_boxes.isEmpty());

        // An edit shows the figure followed by two spaces and TL, so a buy of 358.000 reads
        // "358.000  TL".
        QCOMPARE(m_form->control<TImageEdit>(buyEdit)->text(), QString::fromLatin1(buy) + QStringLiteral("  TL"));
        QCOMPARE(m_form->control<TImageEdit>(sellEdit)->text(), QString::fromLatin1(sell) + QStringLiteral("  TL"));
        QCOMPARE(m_form->control<TImageEdit>(buyEdit)->rightImage(), -1); // nothing stored to compare with
        QCOMPARE(RateStore(TempFolderPath(m_tmp.path()) + QStringLiteral("Kurlar.INI ")).ReadString(buySection, key),
                 QString::fromLatin1(buy));
        if (!decimalsGroup.isEmpty()) {
            // The run sets four decimals and recalculates, which changes the result box.
            QCOMPARE(m_form->control<TRadioGroup>(decimalsGroup)->itemIndex(), 3);
            QVERIFY(m_form->control<QLineEdit>(resultBox)->text() != resultBefore);
        }
        // This server has only the older page of the bulletin: asked for after the XML.
        if (bulletin) {
            // Exactly two requests: the XML answers 404, then the HTML page is fetched.
            QCOMPARE(m_server->requests().size(), 2);
            QCOMPARE(m_server->requests().at(0).path, QByteArray("/kurlar/202403/05032024.xml"));
            QCOMPARE(m_server->requests().at(1).path, QByteArray("/kurlar/202403/05032024.html"));
        }

        // The next run compares with what this one stored.
        pressed->click();
        // Second run of the same button, now with a stored figure from the first.
        QTRY_VERIFY(pressed->isEnabled());
        // With a stored figure the edit's right image is set to 13 instead of -1.
        QCOMPARE(m_form->control<TImageEdit>(buyEdit)->rightImage(), 13);
    }

    // The run's message box comes before the button is back and the busy panel gone.
    void messageBoxDuringTheRun()
    {
        // Both pages are served with an empty body, which ends the run in one box.
        m_server->setPage("/banka/akbank", QByteArray());
        m_server->setPage("/banka/garanti", QByteArray());
        QAbstractButton *akbank = button(QStringLiteral("bsSkinSpeedButton2"));
        // The hook records this button's enabled state with each box.
        m_watched = akbank;
        akbank->click();
        QTRY_VERIFY(akbank->isEnabled());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Tarvena"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Kur bilgisi yok"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::NoIcon);
        // The box came while the run still held its button and its panel.
        QVERIFY(m_boxes[0].buttonDisabled);
        QVERIFY(m_boxes[0].panelShown);
        QVERIFY(!panelShown());
        // The stamp label still carries the last-update prefix after the failed run.
        QVERIFY(m_form->control<QLabel>("bsSkinStdLabel175")->text().startsWith(QStringLiteral("Son Güncelleme Tarihi : ")));
    }

    // The close query stops the run after its current download; the window can then go.
    void closeDuringARun()
    {
        // A 1 s HTTP time-out keeps the wait inside m_form.reset() short.
        openForm(1000);
        TestHttpResponse stall;
        stall.mode = TestHttpResponse::Mode::Stall;
        m_server->setResponse("/banka", stall);
        QAbstractButton *free = button(QStringLiteral("bsSkinSpeedButton16"));
        auto *worker = m_form->findChild<TBMDThread *>(QStringLiteral("BMDThread1"));
        free->click();
        // The run has sent its first download, which stalls.
        QTRY_COMPARE(m_server->requests().size(), 1);

        // Closing only asks the worker to stop; it does not wait for it.
        m_form->close();
        QVERIFY(worker->isTerminationRequested());
        QVERIFY(worker->isRunning());
        m_form.reset(); // waits for the run's stalled download to time out
        QCOMPARE(m_server->requests().size(), 1); // the other 21 downloads were skipped
        QVERIFY(m_boxes.isEmpty());
    }

    void failureIsShownOnTheTab_data()
    {
        // fault selects how the second run is made to fail; reason is the text expected at the end
        // of the tab's line.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("server error") << "500" << "sunucu hata verdi (HTTP 500)";
        QTest::newRow("connection closed") << "close" << "sunucu yanıt vermedi";
        QTest::newRow("bad sell figure") << "figure" << "sayfa okunamadı (Euro)";
        QTest::newRow("store refused") << "store" << "kur deposuna yazılamadı";
    }
    // A failed run brings back the stamp of the last good update and says on the
    // tab's own line what went wrong, with no box; the next good run clears it.
    void failureIsShownOnTheTab()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        // Builds a tab's bank page from its own sample quotes.
        const auto page = [](const QString &path) { return SamplePages::BankPage(SamplePages::BankQuotes(path)); };
        m_server->setPage("/banka/garanti", page(QStringLiteral("/banka/garanti")));
        m_server->setPage("/banka/akbank", page(QStringLiteral("/banka/akbank")));
        auto *stamp = m_form->control<QLabel>("bsSkinStdLabel175");
        auto *line = m_form->control<QLabel>("updateFailure_akbank");
        QAbstractButton *akbank = button(QStringLiteral("bsSkinSpeedButton2"));
        // A good first run writes a stamp and the store, and leaves the failure line empty.
        akbank->click();
        QTRY_VERIFY(akbank->isEnabled());
        QVERIFY(stamp->text().startsWith(u"Son Güncelleme Tarihi : "));
        QVERIFY(line->text().isEmpty());
        // As if that good update was long ago: no stamp this test's runs can write.
        const QString good = QStringLiteral("Son Güncelleme Tarihi : 02.01.2006 Saat : 03:04:05");
        // The good stamp is set through the window's model list so the failed run must restore
        // exactly this text.
        m_form->models().at(3).setStamp(good);
        // The store's bytes before the failed run; only the "store" case leaves no file to compare
        // afterwards.
        const QByteArray stored = [this] {
            QFile f(TempFolderPath(m_tmp.path()) + QStringLiteral("Kurlar.INI"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        if (fault == u"500")
            m_server->setPage("/banka/akbank", "hata", 500);
        if (fault == u"close")
            m_server->setResponse("/banka/akbank", {200, {}, "text/html", TestHttpResponse::Mode::CloseEarly});
        if (fault == u"figure") {
            SamplePages::Quotes quotes = SamplePages::BankQuotes(QStringLiteral("/banka/akbank"));
            quotes[QStringLiteral("EURO")].sell = "abc";
            m_server->setPage("/banka/akbank", SamplePages::BankPage(quotes));
        }
        // A directory under the store's file name makes every write to the store fail.
        if (fault == u"store") {
            QVERIFY(QFile::remove(TempFolderPath(m_tmp.path()) + QStringLiteral("Kurlar.INI")));
            QVERIFY(QDir().mkdir(TempFolderPath(m_tmp.path()) + QStringLiteral("Kurlar.INI")));
        }
        akbank->click();
        QTRY_VERIFY(akbank->isEnabled());
        // The failed run puts back the stamp of the last good update.
        QCOMPARE(stamp->text(), good);
        QVERIFY2(line->text().startsWith(u"Son güncelleme başarısız ("), qPrintable(line->text()));
        // A line reads like "Son güncelleme başarısız (…): sunucu hata verdi (HTTP 500)." for the
        // 500 case.
        QVERIFY2(line->text().endsWith(u"): "_qs + reason + u'.'), qPrintable(line->text()));
        QVERIFY(m_boxes.isEmpty());
        if (fault == u"store") {
            // Removing the directory lets the following good run write the store again.
            QVERIFY(QDir().rmdir(TempFolderPath(m_tmp.path()) + QStringLiteral("Kurlar.INI")));
        } else {
            QFile f(TempFolderPath(m_tmp.path()) + QStringLiteral("Kurlar.INI"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), stored);
        }

        // The good page again: the next run must clear the failure line.
        m_server->setPage("/banka/akbank", page(QStringLiteral("/banka/akbank")));
        akbank->click();
        QTRY_VERIFY(akbank->isEnabled());
        QVERIFY(line->text().isEmpty());
        QVERIFY(stamp->text() != good || fault == u"store");
    }

    // The bulletin: "not found" only when the server says so; an error otherwise.
    void bulletinNotFoundOrFailed()
    {
        // Fixes the bulletin path to /kurlar/202403/05032024.
        m_form->control<QDateEdit>("tarih")->setDate(QDate(2024, 3, 5));
        auto *stamp = m_form->control<QLabel>("bsSkinStdLabel12");
        auto *line = m_form->control<QLabel>("updateFailure_tcmb");
        const QString before = stamp->text();
        QAbstractButton *tcmb = button(QStringLiteral("bsSkinSpeedButton1"));
        tcmb->click(); // nothing served: 404
        QTRY_VERIFY(tcmb->isEnabled());
        // A 404 is reported on the stamp as no bulletin for the date, and the failure line stays
        // empty.
        QCOMPARE(stamp->text(), QStringLiteral("Bu Tarihe Ait Döviz Kuru Bulunamadı !"));
        QVERIFY(line->text().isEmpty());

        // A 500 is an error, not "not found", so the stamp keeps its previous text and the line
        // gives the reason.
        m_server->setPage("/kurlar/202403/05032024.html", "hata", 500);
        tcmb->click();
        QTRY_VERIFY(tcmb->isEnabled());
        QCOMPARE(stamp->text(), QStringLiteral("Bu Tarihe Ait Döviz Kuru Bulunamadı !")); // what it showed before the run
        QVERIFY2(line->text().endsWith(u"sunucu hata verdi (HTTP 500)."), qPrintable(line->text()));
        Q_UNUSED(before);
    }

    // A folder the program refuses: said on the tab, in Turkish; no run starts.
    void refusedFolderIsSaidOnTheTab()
    {
        // chopped(1) drops the trailing separator of TempFolderPath, so the chmod and the expected
        // text use the bare folder path.
        const QString folder = TempFolderPath(m_tmp.path()).chopped(1);
        // Mode 0777 makes the folder writable by everyone, which the program refuses.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        QAbstractButton *gold = button(QStringLiteral("bsSkinSpeedButton24"));
        gold->click();
        // The refusal comes before any run: the button never goes disabled and no request reaches
        // the server.
        QVERIFY(gold->isEnabled());
        QVERIFY(!panelShown());
        QVERIFY(m_server->requests().isEmpty());
        const QString line = m_form->control<QLabel>("updateFailure_altin")->text();
        // Permissions are restored before the text check, so a failing check cannot leave the
        // folder refused for later tests.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        QVERIFY2(line.startsWith(QStringLiteral("Geçici klasör kullanılamıyor: ") + folder), qPrintable(line));
    }

    // Destroying the window during a run stops it: the download under way is
    // given up, nothing more is asked of the server, nothing is shown or stored.
    void destroyDuringARun()
    {
        // The two-minute time-out makes a quick destruction proof that the download was given up,
        // not waited out.
        openForm(120000); // a stall ends by the time-out only after two minutes
        TestHttpResponse stall;
        stall.mode = TestHttpResponse::Mode::Stall;
        m_server->setResponse("/banka/akbank", stall);
        button(QStringLiteral("bsSkinSpeedButton2"))->click();
        // The run is stalled on its first download.
        QTRY_COMPARE(m_server->requests().size(), 1);
        QElapsedTimer timer;
        timer.start();
        m_form.reset();
        // Well under the time-out: the stalled download was abandoned.
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(m_boxes.isEmpty());
        // The run stored nothing, so the store file was never created.
        QVERIFY(!QFile::exists(TempFolderPath(m_tmp.path()) + QStringLiteral("Kurlar.INI")));
    }

private:
    QAbstractButton *button(const QString &name) const { return m_form->control<QAbstractButton>(name); }
    QWidget *panel() const { return m_form->control<QWidget>("bsSkinPanel43"); }
    // The panel counts as shown whenever it is not hidden.
    bool panelShown() const { return !panel()->isHidden(); }
    // A fresh window whose pages come from the test's server; boxes are recorded
    // with what the window showed when they came.
    void openForm(int httpTimeoutMs = 15000)
    {
        // The previous window is destroyed before a new one is built.
        m_form.reset();
        WindowEnvironment environment(Environment::AllAt(m_server->hostPort()));
        environment.temporaryFolder = m_tmp.path();
        environment.httpTimeoutMs = httpTimeoutMs;
        // While the window is constructed m_form is null, so a box raised then records the panel
        // as not shown.
        environment.showMessage = [this](QWidget *, const QString &caption, const QString &text, QMessageBox::Icon icon) {
            m_boxes.append({caption, text, icon, m_watched && !m_watched->isEnabled(), m_form && panelShown()});
        };
        m_form = std::make_unique<TFormMain>(environment);
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TFormMain> m_form;
    QList<Box> m_boxes;
    // A QPointer, so a button destroyed with its window reads as null instead of dangling.
    QPointer<QAbstractButton> m_watched;
};

QTEST_MAIN(TestUpdateButtons)
#include "tst_updatebuttons.moc"
