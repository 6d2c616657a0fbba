// Automatic updates: the schedule on a fake timer, the menu and its saved choice,
// and the window's automatic runs (no busy panel, no message box, never two runs
// of one source at once).
#include "common/SamplePages.h"
#include "common/TestHttpServer.h"
#include "core/sources/Sources.h"
#include "gui/model/SourceModel.h"
#include "gui/update/AutoUpdate.h"
#include "gui/update/UpdateBinding.h"
#include "gui/window/FormMain.h"

#include <QActionGroup>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr int AkBank = 3;

struct FakeTimer : ScheduleTimer
{
    std::optional<std::chrono::milliseconds> delay; // armed
    std::function<void()> fire;
    void start(std::chrono::milliseconds d, std::function<void()> f) override
    {
        delay = d;
        fire = std::move(f);
    }
    void stop() override { delay.reset(); }
    void elapse()
    {
        QVERIFY(delay);
        delay.reset();
        fire();
    }
};

// A schedule over sources 0..3 whose starts are recorded; refused ones are not started.
struct Rig
{
    FakeTimer *timer = nullptr;
    QList<int> started;
    QSet<int> refused;
    std::unique_ptr<AutoUpdate> schedule;
    Rig()
    {
        auto owned = std::make_unique<FakeTimer>();
        timer = owned.get();
        schedule = std::make_unique<AutoUpdate>(
            QList<int>{0, 1, 2, 3},
            [this](int source) {
                if (refused.contains(source))
                    return false;
                started.append(source);
                return true;
            },
            std::move(owned), [] { return 1234; });
    }
};

} // namespace

class TestAutoUpdate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TFormMain> m_form;
    QStringList m_boxes;

    QString configFile() const
    {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tarvena/Tarvena.conf");
    }

    template<class T>
    T *child(const char *name) const
    {
        T *found = m_form->findChild<T *>(QString::fromLatin1(name));
        [&] { QVERIFY2(found, name); }();
        return found;
    }

    void serveAkBank(const QByteArray &usdBuy, const QByteArray &tag)
    {
        SamplePages::Quotes quotes = SamplePages::BankQuotes(QStringLiteral("/banka/akbank"));
        quotes[QStringLiteral("USD")].buy = usdBuy;
        TestHttpResponse page;
        page.body = SamplePages::BankPage(quotes);
        page.headers = "ETag: \"" + tag + "\"\r\n";
        m_server->setResponse("/banka/akbank", page);
        page.body = SamplePages::BankPage(SamplePages::BankQuotes(QStringLiteral("/banka/garanti")));
        page.headers = "ETag: \"g1\"\r\n";
        m_server->setResponse("/banka/garanti", page);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Run by hand, outside ctest: still never the user's own settings.
        if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tmp.filePath(QStringLiteral("config"))));
        QFile::remove(configFile());

        m_server = std::make_unique<TestHttpServer>();
        serveAkBank("42.1000", "a1");
        WindowEnvironment environment(Environment::AllAt(m_server->hostPort()));
        environment.temporaryFolder = m_tmp.path();
        environment.httpTimeoutMs = 3000;
        environment.historyPath = m_tmp.filePath(QStringLiteral("history.sqlite"));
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

    // One turn: each source after the previous one's end, a refused one passed
    // over; the next wait (interval and spread) only once the turn is over.
    void turnsRunInOrder()
    {
        Rig rig;
        QVERIFY(!rig.timer->delay); // off until chosen
        rig.schedule->setMinutes(15);
        QCOMPARE(*rig.timer->delay, 15min + 1234ms);
        rig.refused = {2}; // its run is on, started by the user
        rig.timer->elapse();
        QCOMPARE(rig.started, (QList<int>{0}));
        rig.schedule->runEnded(3); // not the run waited for
        QCOMPARE(rig.started, (QList<int>{0}));
        rig.schedule->runEnded(0);
        QCOMPARE(rig.started, (QList<int>{0, 1}));
        QVERIFY(!rig.timer->delay);
        rig.schedule->runEnded(1);
        QCOMPARE(rig.started, (QList<int>{0, 1, 3}));
        QVERIFY(rig.schedule->turnUnderway());
        rig.schedule->runEnded(3);
        QVERIFY(!rig.schedule->turnUnderway());
        QCOMPARE(*rig.timer->delay, 15min + 1234ms);
    }

    void changesDuringATurn_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QList<int>>("started");
        QTest::addColumn<std::optional<std::chrono::milliseconds>>("next");
        QTest::newRow("Kapalı: the run on ends, none follows") << 0 << QList<int>{0} << std::optional<std::chrono::milliseconds>();
        QTest::newRow("another interval: this turn ends first")
            << 60 << QList<int>{0, 1, 2, 3} << std::optional<std::chrono::milliseconds>(60min + 1234ms);
        QTest::newRow("no interval of the menu is off") << 7 << QList<int>{0} << std::optional<std::chrono::milliseconds>();
    }

    void changesDuringATurn()
    {
        QFETCH(int, minutes);
        QFETCH(QList<int>, started);
        QFETCH(std::optional<std::chrono::milliseconds>, next);
        Rig rig;
        rig.schedule->setMinutes(5);
        QCOMPARE(*rig.timer->delay, 5min + 1234ms);
        rig.timer->elapse();
        rig.schedule->setMinutes(minutes);
        QVERIFY(!rig.timer->delay);
        for (int source = 0; source < 4 && rig.schedule->turnUnderway(); ++source)
            rig.schedule->runEnded(source);
        QCOMPARE(rig.started, started);
        QCOMPARE(rig.timer->delay, next);
    }

    // The menu: five exclusive choices, "Kapalı" first checked; a choice is
    // saved in the configuration folder and checked by the next window.
    void menuChoiceIsKept()
    {
        auto *menu = child<QMenu>("OtomatikGuncelle1");
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("&Otomatik Güncelle"));
        QCOMPARE(menu->accessibleName(), QStringLiteral("Otomatik Güncelle"));
        QVERIFY(child<QMenu>("Araclar1")->actions().contains(menu->menuAction()));
        QStringList texts;
        for (QAction *action : menu->actions()) {
            QVERIFY(action->isCheckable());
            QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());
            texts.append(action->objectName() + u'=' + action->text() + (action->isChecked() ? QStringLiteral("*") : QString()));
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("OtoGuncelle5=&5 dakika"), QStringLiteral("OtoGuncelle15=&15 dakika"),
                                     QStringLiteral("OtoGuncelle30=&30 dakika"), QStringLiteral("OtoGuncelle60=&60 dakika"),
                                     QStringLiteral("OtoGuncelleKapali=&Kapalı*")}));

        child<QAction>("OtoGuncelle30")->trigger();
        QCOMPARE(child<AutoUpdate>("AutoUpdate")->minutes(), 30);
        QCOMPARE(AutoUpdate::SavedMinutes(), 30);
        QFile file(configFile());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(configFile()));
        QVERIFY(file.readAll().contains("Dakika=30"));
        {
            TFormMain next(m_form->environment());
            QVERIFY(next.findChild<QAction *>(QStringLiteral("OtoGuncelle30"))->isChecked());
            QCOMPARE(next.findChild<AutoUpdate *>(QStringLiteral("AutoUpdate"))->minutes(), 30);
        }
        child<QAction>("OtoGuncelleKapali")->trigger();
        QCOMPARE(AutoUpdate::SavedMinutes(), 0);
        QCOMPARE(child<AutoUpdate>("AutoUpdate")->minutes(), 0);
    }

    // An automatic run stores like the button's, without the busy panel or a box;
    // a second finds the pages unchanged and leaves stamp and figures as they are.
    void automaticRunsAreQuiet()
    {
        auto *updates = child<UpdateBinding>("UpdateBinding");
        SourceModel &model = m_form->models().at(AkBank);
        QSignalSpy busy(&model, &SourceModel::busyChanged);
        QSignalSpy ended(updates, &UpdateBinding::runEnded);
        QWidget *panel = m_form->control("bsSkinPanel43");

        QVERIFY(updates->startAutomatic(AkBank));
        QVERIFY(!updates->startAutomatic(AkBank)); // never two at once
        QVERIFY(!panel->isVisibleTo(m_form.get()));
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
        QCOMPARE(ended.first().first().toInt(), AkBank);
        QCOMPARE(model.rows()[1].buy, QStringLiteral("42.1000  TL"));
        QVERIFY(!model.stamp().isEmpty());
        QCOMPARE(model.failure(), QString());

        const QString stamp = model.stamp();
        m_server->clearRecords();
        QVERIFY(updates->startAutomatic(AkBank));
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 20000);
        QStringList asked; // the window's other feeds may ask meanwhile
        for (const TestHttpRequest &request : m_server->requests())
            if (request.path.startsWith("/banka"))
                asked.append(QString::fromLatin1(request.path + ' ' + request.headers.value("if-none-match")));
        QCOMPARE(asked, (QStringList{QStringLiteral("/banka/akbank \"a1\""), QStringLiteral("/banka/garanti \"g1\"")}));
        QCOMPARE(model.stamp(), stamp);
        QCOMPARE(model.failure(), QString());

        // A page without rates: said on the tab's line, no box.
        TestHttpResponse notice;
        notice.body = "<html>bakımdayız</html>";
        m_server->setResponse("/banka/akbank", notice);
        QVERIFY(updates->startAutomatic(AkBank));
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 3, 20000);
        QVERIFY2(model.failure().startsWith(QStringLiteral("Son güncelleme başarısız")), qPrintable(model.failure()));
        QCOMPARE(model.stamp(), stamp);
        QCOMPARE(busy.size(), 0);
        QCOMPARE(m_boxes, QStringList());
        serveAkBank("42.1000", "a1");
    }

    // The user's run: an automatic start is refused while it is on. A press during
    // an automatic run makes it the user's: the busy panel shows until its end.
    void userRunsComeFirst()
    {
        auto *updates = child<UpdateBinding>("UpdateBinding");
        SourceModel &model = m_form->models().at(AkBank);
        QSignalSpy ended(updates, &UpdateBinding::runEnded);
        TestHttpResponse silent;
        silent.mode = TestHttpResponse::Mode::Stall; // each run waits out the 3 s time-out
        m_server->setResponse("/banka/akbank", silent);

        model.askUpdate();
        QVERIFY(model.busy());
        QVERIFY(!updates->startAutomatic(AkBank));
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 120000);
        QVERIFY(!model.busy());

        QVERIFY(updates->startAutomatic(AkBank));
        QVERIFY(!model.busy());
        model.askUpdate();
        QVERIFY(model.busy());
        QVERIFY(m_form->control("bsSkinPanel43")->isVisibleTo(m_form.get()));
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 120000);
        QVERIFY(!model.busy());
        serveAkBank("42.1000", "a1");
    }
};

QTEST_MAIN(TestAutoUpdate)
#include "tst_autoupdate.moc"
