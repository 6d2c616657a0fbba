// The window's side of the alarms: rules added, edited, switched off and deleted
// through the Alarmlar window into the history file the command line reads; a
// stored run's firing said once on the desktop, or by the tray when the desktop
// takes none; the tray icon's tooltip and its kept item.
#include "gui/alarm/AlarmWindow.h"
#include "gui/alarm/TrayFigure.h"
#include "gui/window/FormMain.h"
#include "core/history/History.h"
#include "core/sources/Sources.h"
#include "core/store/RateStore.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QTabBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Row index of the item the cases use: rule.row, Sources::ItemKey and the dialog's row combo all
// take it, and the fired text expects the dollar for it.
constexpr int Usd = 1;

// Fills the dialog as a user would and presses Kaydet; false when it stays open.
TAlarmWindow::Ask answer(int source, int row, int side, int condition, const QString &level)
{
    // Values are captured by copy, so the returned callback still works when the window calls it
    // after answer has returned.
    return [=](TAlarmRuleDialog &dialog) {
        const auto pick = [&dialog](const char *name, int data) {
            auto *combo = dialog.findChild<QComboBox *>(QString::fromLatin1(name));
            // Chooses by item data, not position, so a value such as Alarms::AnySource selects
            // whichever entry carries it.
            combo->setCurrentIndex(combo->findData(data));
        };
        pick("AlarmKaynak1", source);
        pick("AlarmKalem1", row);
        pick("AlarmYon1", side);
        pick("AlarmKosul1", condition);
        dialog.findChild<QLineEdit *>(u"AlarmDuzey1"_s)->setText(level);
        dialog.accept();
        // accept() may leave the dialog open when the level is rejected, so the result is read
        // back rather than assumed.
        return dialog.result() == QDialog::Accepted;
    };
}

} // namespace

class TestAlarmWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers each environment's folder run1, run2 and so on, so no two cases share a history or
    // rate store.
    int m_n = 0;

    WindowEnvironment environment()
    {
        WindowEnvironment e;
        const QString folder = m_dir.filePath(u"run%1"_s.arg(++m_n));
        QDir().mkpath(folder);
        e.temporaryFolder = folder;
        e.historyPath = folder + u"/history.sqlite"_s;
        e.adHost = u"127.0.0.1:1"_s;
        // Message boxes and beeps do nothing and the clock is fixed, so cases neither block on
        // dialogs nor depend on the real time.
        e.showMessage = [](QWidget *, const QString &, const QString &, QMessageBox::Icon) {};
        e.beep = [] {};
        e.trayAvailable = [] { return true; };
        e.clock = [] { return QDateTime(QDate(2026, 12, 11), QTime(14, 5)); };
        return e;
    }

    // The central bank's dollar and the gold's quarter, by hand.
    static void writeStore(const WindowEnvironment &e, const QString &usdSell)
    {
        // Writes the buy and sell for source 0's Usd row, its date and time stamp, and the sell of
        // Gold's item 3. The tooltip and fired texts expect these figures.
        RateStore(e.storePath()).Edit([&](RateStoreEdit &edit) {
            const Sources::Source &tcmb = Sources::At(0);
            edit.WriteString(tcmb.buySection(), Sources::ItemKey(0, Usd), u"42.1234"_s);
            edit.WriteString(tcmb.sellSection(), Sources::ItemKey(0, Usd), usdSell);
            edit.WriteDate(tcmb.stampSectionName(), u"Tarih", QDate(2026, 12, 11));
            edit.WriteTime(tcmb.stampSectionName(), u"Saat", QTime(10, 15));
            const Sources::Source &gold = Sources::At(Sources::Gold);
            edit.WriteString(gold.sellSection(), Sources::ItemKey(Sources::Gold, 3), u"9850"_s);
        });
    }

private slots:
    // Sends standard locations to test folders before any case runs.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Clearing settings before each case keeps a tray pick saved by one case from reaching the
    // next.
    void init() { QSettings(u"Tarvena"_s, u"Tarvena"_s).clear(); }

    void rulesEditedThroughTheWindow()
    {
        const WindowEnvironment e = environment();
        TFormMain form(e);
        // The desktop notifier reports success and no tray callback is given.
        InstallAlarms(form, {[](const QString &, const QString &) { return true; }, {}});
        auto *action = form.findChild<QAction *>(u"Alarmlar1"_s);
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        action->trigger();
        auto *window = form.findChild<TAlarmWindow *>();
        QVERIFY(window && window->isVisible());
        auto *list = window->findChild<QListWidget *>(u"AlarmListesi1"_s);
        // Every control a keyboard reaches has a name and a screen reader's name.
        TAlarmRuleDialog dialog(Alarms::Rule{}, window);
        for (QWidget *root : {static_cast<QWidget *>(window), static_cast<QWidget *>(&dialog)}) {
            for (QWidget *w : root->findChildren<QWidget *>()) {
                // Skips tab bars, parentless widgets and the views inside combo boxes. Every other
                // widget that can take focus must carry both names.
                if (w->focusPolicy() == Qt::NoFocus || qobject_cast<QTabBar *>(w) || w->parent() == nullptr
                    || qobject_cast<QComboBox *>(w->parentWidget()))
                    continue;
                QVERIFY2(!w->objectName().isEmpty() && !w->accessibleName().isEmpty(),
                         qPrintable(QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName()));
            }
        }
        // Reads the rules back from the history file on every call, so checks see what was stored
        // rather than what the window holds.
        const auto rules = [&e] { return *History(e.historyPath).AlarmRules(); };

        // The comma in "50,25" is read as a decimal separator, giving 50.25.
        window->addRule(answer(Alarms::AnySource, Usd, int(Alarms::Side::Sell), int(Alarms::Condition::Below), u"50,25"_s));
        window->addRule(answer(Sources::Gold, 3, int(Alarms::Side::Buy), int(Alarms::Condition::ChangesBy), u"2.5"_s));
        QCOMPARE(rules().size(), 2);
        QCOMPARE(rules()[0].level, 50.25);
        QCOMPARE(rules()[1].source, Sources::Gold);
        QCOMPARE(rules()[1].condition, Alarms::Condition::ChangesBy);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), Alarms::Describe(rules()[0]));

        // A wrong level keeps the dialog open and says why; nothing is saved.
        list->setCurrentRow(0);
        // "elli" is not a number, so the dialog stays open and the first rule keeps Below.
        window->editRule(answer(0, Usd, int(Alarms::Side::Sell), int(Alarms::Condition::Above), u"elli"_s));
        QCOMPARE(rules()[0].condition, Alarms::Condition::Below);
        // Editing replaces the current row's rule, turning the AnySource rule into one for source
        // 0.
        window->editRule(answer(0, Usd, int(Alarms::Side::Sell), int(Alarms::Condition::Above), u"55"_s));
        QCOMPARE(rules()[0].source, 0);
        QCOMPARE(rules()[0].condition, Alarms::Condition::Above);
        QCOMPARE(rules()[0].level, 55.0);

        // Each toggle is saved at once, and the list text gains or loses the off marker.
        window->toggleRule();
        QVERIFY(!rules()[0].enabled);
        QVERIFY(list->item(0)->text().endsWith(u" (kapalı)"_s));
        window->toggleRule();
        QVERIFY(rules()[0].enabled);

        // Row 1 holds the gold rule, so the dollar rule is the one left.
        list->setCurrentRow(1);
        window->removeRule();
        QCOMPARE(rules().size(), 1);
        QCOMPARE(rules()[0].source, 0);
        QCOMPARE(list->count(), 1);
    }

    void levelRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("error");
        QTest::newRow("comma") << u"50,25"_s << false << 50.25 << QString();
        QTest::newRow("point") << u" 50.25 "_s << false << 50.25 << QString();
        QTest::newRow("empty") << u" "_s << false << 0.0 << u"Düzey boş olamaz."_s;
        QTest::newRow("word") << u"elli"_s << false << 0.0 << u"Düzey bir sayı olmalı, örneğin 50,25."_s;
        QTest::newRow("zero") << u"0"_s << false << 0.0 << u"Düzey sıfırdan büyük olmalı."_s;
        // The minus sign makes the text fail as a number before any zero check is reached.
        QTest::newRow("negative") << u"-3"_s << false << 0.0 << u"Düzey bir sayı olmalı, örneğin 50,25."_s;
        QTest::newRow("percent") << u"2,5"_s << true << 2.5 << QString();
        // With ChangesBy the level is a percent capped at 100, so 150 is refused while 2,5 gives
        // 2.5.
        QTest::newRow("percent too big") << u"150"_s << true << 0.0 << u"Yüzde en çok 100 olabilir."_s;
    }
    void levelRead()
    {
        QFETCH(QString, text);
        QFETCH(bool, percent);
        QFETCH(double, level);
        QFETCH(QString, error);
        QString said;
        const auto read = TAlarmRuleDialog::ReadLevel(
            text, percent ? Alarms::Condition::ChangesBy : Alarms::Condition::Below, &said);
        // Rejected rows return no value, which value_or turns into the 0.0 they list.
        QCOMPARE(read.value_or(0.0), level);
        QCOMPARE(said, error);
    }

    // One firing after a stored run: one notification with the figure, the source
    // and the time; the tray's message only when the desktop took none; the open
    // window's list of fired alarms read again.
    void firedAfterRun_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::newRow("desktop takes it") << true;
        QTest::newRow("no notification service") << false;
    }
    void firedAfterRun()
    {
        QFETCH(bool, desktop);
        const WindowEnvironment e = environment();
        writeStore(e, u"42.5"_s);
        Alarms::Rule rule;
        // Apart from source, row and level the rule keeps its defaults. The expected text below is
        // for the 42.5 sell falling under 43.
        rule.source = 0;
        rule.row = Usd;
        rule.level = 43;
        QVERIFY(History(e.historyPath).SaveAlarmRule(rule));

        QStringList notified, trayed; // outlive the window and its check
        TFormMain form(e);
        InstallAlarms(form, {[&notified, desktop](const QString &, const QString &body) {
                                 notified << body; // the check's thread; read after checked()
                                 return desktop;
                             },
                             [&trayed](const QString &, const QString &body) { trayed << body; }});
        auto *window = OpenAlarmWindow(form);
        auto *watch = form.findChild<AlarmWatch *>();
        // The check runs off the GUI thread, so the case waits up to ten seconds for checked
        // before reading the lists.
        QSignalSpy checked(watch, &AlarmWatch::checked);
        // Announces a stored run for source 0, which starts the check.
        emit form.ratesStored(0);
        QVERIFY(checked.wait(10000));

        // The figure is shown with a comma, and the stamp comes from writeStore, not from the
        // fixed clock.
        const QString text = u"ABD Doları satış 42,5 (%1, 11.12.2026 10:15): 43 altına indi"_s.arg(Sources::At(0).caption);
        QCOMPARE(notified, QStringList{text});
        // The tray gets the same text only when the desktop notifier returned false.
        QCOMPARE(trayed, desktop ? QStringList{} : QStringList{text});
        auto *fired = window->findChild<QListWidget *>(u"CalanAlarmlar1"_s);
        QCOMPARE(fired->count(), 1);
        QVERIFY(fired->item(0)->text().endsWith(text));

        // Fired once: the next run with the condition still true says nothing.
        emit form.ratesStored(0);
        QVERIFY(checked.wait(10000));
        // The second check ran but added no notification.
        QCOMPARE(notified.size(), 1);
    }

    void trayToolTipAndPick()
    {
        const WindowEnvironment e = environment();
        writeStore(e, u"42.3456"_s);
        const QString caption = Sources::At(0).caption.toString();
        // With settings cleared, the kept pick is source 0's dollar. Both prices use a comma, and
        // the line ends with the stored stamp.
        QCOMPARE(TrayToolTip(RateStore(e.storePath()).Snapshot(), LoadTrayPick()),
                 u"Tarvena\n%1, ABD Doları\nalış 42,1234 · satış 42,3456 (11.12.2026 10:15)"_s.arg(caption));
        // An empty snapshot still names the default item, with a fixed line in place of the
        // prices.
        QCOMPARE(TrayToolTip(RateStoreSnapshot(), {}), u"Tarvena\n%1, ABD Doları\nhenüz güncellenmedi"_s.arg(caption));

        TFormMain form(e);
        InstallAlarms(form, {[](const QString &, const QString &) { return true; }, {}});
        QSystemTrayIcon *tray = form.trayIcon();
        QVERIFY(tray->toolTip().contains(u"satış 42,3456"_s));
        QCOMPARE(tray->contextMenu()->actions().size(), 5); // four items and a line
        // Picked in the window: the quarter gold's sell, kept for the next start.
        auto *window = OpenAlarmWindow(form);
        auto *source = window->findChild<QComboBox *>(u"TepsiKaynak1"_s);
        // The source combo's index equals the source number, so Sources::Gold selects the gold
        // source.
        source->setCurrentIndex(Sources::Gold);
        auto *item = window->findChild<QComboBox *>(u"TepsiKalem1"_s);
        item->setCurrentIndex(3);
        // The pick is saved as soon as the item changes, without closing the window.
        QCOMPARE(LoadTrayPick(), (TrayPick{Sources::Gold, 3}));
        QVERIFY(tray->toolTip().contains(u"satış 9850"_s));
        QVERIFY(tray->toolTip().contains(TrayItemName(Sources::Gold, 3)));
        QCOMPARE(QSettings(u"Tarvena"_s, u"Tarvena"_s).value(u"Tepsi/kalem"_s).toInt(), 3);
    }
};

// QTEST_MAIN creates a full application, as the windows and the tray icon need.
QTEST_MAIN(TestAlarmWindow)
#include "tst_alarmwindow.moc"
