/*
 * Checks that the main window and the supporters window work with a screen reader and a keyboard
 * alone: every user control has an accessible name, sampled controls have exact names, names are
 * unique within a tab, Tab visits two tabs' controls in grid order, and keys press buttons, pick
 * radio items and open menus. initTestCase builds one shown, active window whose hosts all point
 * at a local port that was opened and closed again, so update runs fail without reaching a real
 * host, and its hooks record opened URLs and message texts. Slots share that window, so most
 * switch back to tab 0 when done; get() looks controls up through the window so their sheet gets
 * built.
 */
#include "core/adv/AdvFeedReader.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/desktop/MessageBox.h"
#include "gui/desktop/Shell.h"
#include "gui/supporters/SupportersWindow.h"
#include "core/fuel/FuelFeed.h"
#include "gui/update/UpdateBinding.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

QAccessibleInterface *accessible(QWidget *w)
{
    return QAccessible::queryAccessibleInterface(w);
}

// An empty name when Qt has no interface for the widget, so the caller's check fails on it.
QString accessibleName(QWidget *w)
{
    QAccessibleInterface *iface = accessible(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The controls a user works with: edits, buttons, groups, lists, the combo and the
// date edit, without the inner parts of Qt's compound widgets.
QList<QWidget *> userControls(QWidget *under)
{
    // Only widget kinds a user acts on directly are kept; labels and panels are left out.
    QList<QWidget *> controls;
    const QList<QWidget *> all = under->findChildren<QWidget *>();
    for (QWidget *w : all) {
        const bool kind = qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QGroupBox *>(w)
                          || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                          || qobject_cast<QAbstractItemView *>(w);
        // Widgets of another top-level window under the same parent, such as popups, are skipped.
        if (!kind || w->window() != under->window())
            continue;
        bool inner = false;
        // Walks ancestors up to the searched widget; anything inside a spin box, combo, item view
        // or menu bar is part of that widget, not a control of its own.
        for (QWidget *p = w->parentWidget(); p && p != under && !inner; p = p->parentWidget()) {
            inner = qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractItemView *>(p)
                    || qobject_cast<QMenuBar *>(p);
        }
        if (!inner)
            controls.append(w);
    }
    return controls;
}

QString describe(const QWidget *w)
{
    // A line edit named tl5 is described as QLineEdit "tl5" in failure messages.
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), w->objectName());
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    // host:port of a closed local port that every address of the window's environment points at.
    QString m_deadHost;
    WindowEnvironment m_environment;
    std::unique_ptr<TFormMain> m_form;
    QList<QUrl> m_opened;
    QStringList m_boxes;

    // Through the window's look-up, which builds the sheet holding the control.
    template<class T = QWidget>
    T *get(const QString &name) const
    {
        // findControl builds the sheet that holds the control; a wrong name gives a warning naming
        // it and a null pointer.
        T *w = qobject_cast<T *>(m_form->findControl(name));
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    TPageControl *pages() const { return get<TPageControl>(QStringLiteral("bsSkinPageControl1")); }

    void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to whatever has focus, as they would for a user.
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, key, modifiers);
    }

    // Each tab once, so that every sheet is built as a user would have it built.
    void showEveryTab()
    {
        // Visiting every tab builds every sheet, then the window goes back to the first tab.
        for (int i = 0; i < pages()->count(); ++i)
            pages()->setCurrentIndex(i);
        pages()->setCurrentIndex(0);
    }

private slots:
    void initTestCase()
    {
        // Neither the user's rate store nor any real host: every address is a closed local port.
        QVERIFY(m_temp.isValid());
        // Listening and closing again picks a port no server holds, so connections to it fail at
        // once.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        m_deadHost = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        m_environment = WindowEnvironment(Environment::AllAt(m_deadHost));
        m_environment.temporaryFolder = m_temp.path();
        m_environment.openUrl = [this](const QUrl &url) { m_opened.append(url); };
        m_environment.showMessage = [this](QWidget *, const QString &, const QString &text, QMessageBox::Icon) {
            m_boxes.append(text);
        };

        m_form = std::make_unique<TFormMain>(m_environment);
        // Shown and active, so key clicks reach the focused widget.
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

    void everyControlNamed()
    {
        // Sheets are built lazily, so all tabs are visited before controls are collected.
        showEveryTab();
        const QList<QWidget *> controls = userControls(m_form.get());
        // 14 tab buttons, and about sixty controls on each currency tab.
        QVERIFY2(controls.size() > 12 * 60, qPrintable(QString::number(controls.size())));
        for (QWidget *w : controls)
            QVERIFY2(!accessibleName(w).trimmed().isEmpty(), qPrintable(describe(w)));
    }

    void sampleNames_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        // Names are UTF-8 because they carry Turkish letters and dashes.
        const auto row = [](const char *control, const char *name) {
            QTest::newRow(control) << QString::fromLatin1(control) << QString::fromUtf8(name);
        };
        row("bsSkinEdit21", "AkBank Euro satış");
        row("bsSkinEdit22", "AkBank Euro alış");
        row("bsSkinEdit1", "AkBank ABD Doları satış");
        row("bsSkinEdit11", "AkBank ABD Doları alış");
        row("bsSkinEdit20", "AkBank İsveç Kronu alış");
        row("bsSkinEdit23", "AkBank sonuç Türk Lirası");
        row("bsSkinEdit35", "AkBank miktar");
        row("bsSkinSpeedButton2", "Güncelle — AkBank");
        row("bsSkinSpeedButton3", "Hesapla — AkBank");
        row("bsSkinRadioGroup1", "AkBank çapraz kur para birimi");
        row("bsSkinRadioGroup2", "AkBank kuruş hanesi");
        row("bsSkinExPanel4", "AkBank güncel kurlar");
        // The central bank's boxes go by position: the top result box "eur" is the lira's.
        row("eur", "TCMB sonuç Türk Lirası");
        row("tl", "TCMB sonuç Euro");
        row("tl5", "TCMB Euro satış");
        row("se4", "TCMB İsveç Kronu alış");
        row("EdInput", "TCMB miktar");
        row("BtnConvert", "Hesapla — TCMB");
        row("tarih", "TCMB bülten tarihi");
        row("bsSkinEdit266", "Serbest Piyasa Euro satış");
        row("bsSkinSpeedButton16", "Güncelle — Serbest Piyasa");
        row("bsSkinEdit384", "FinansBank sonuç İsveç Kronu");
        row("bsSkinEdit406", "Ata Cumhuriyet satış");
        row("bsSkinEdit396", "Çeyrek Altın alış");
        row("bsSkinSpeedButton24", "Güncelle — Altın");
        row("bsSkinExPanel37", "Altın fiyatları");
        row("bsSkinComboBox1", "Şehir");
        row("bsSkinSpeedButton25", "Güncelle — Akaryakıt");
        row("lv", "Akaryakıt fiyatları");
    }

    void sampleNames()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QWidget *w = get(control);
        QVERIFY(w);
#ifndef Q_OS_WIN
        // Qt names a combo box by its current entry there and takes its label from a relation.
        if (qobject_cast<QComboBox *>(w)) {
            // Elsewhere the widget's own accessibleName property is compared instead of the
            // interface's name.
            QCOMPARE(w->accessibleName(), name);
            return;
        }
#endif
        QCOMPARE(accessibleName(w), name);
    }

    void itemsAndTabButtons()
    {
        auto *currency = get<TRadioGroup>(QStringLiteral("bsSkinRadioGroup1"));
        // button(2) is the group's third item.
        QCOMPARE(accessibleName(currency->button(2)), QStringLiteral("ABD Doları"));
        QCOMPARE(accessibleName(get<TRadioGroup>(QStringLiteral("bsSkinRadioGroup2"))->button(0)), QStringLiteral("1 hane"));

        // Tab button 3 belongs to the tab whose controls are the AkBank edits.
        QAccessibleInterface *tab = accessible(pages()->tabButton(3));
        QCOMPARE(tab->text(QAccessible::Name), QStringLiteral("AkBank"));
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QVERIFY(!tab->state().selected);
        // A screen reader's press action switches the tab.
        QVERIFY(tab->actionInterface());
        // The press action must switch the page and mark the tab selected.
        tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pages()->currentIndex(), 3);
        QVERIFY(tab->state().selected);
        pages()->setCurrentIndex(0);
    }

    // The update button reads the tab's last-update stamp as it is now.
    void updateButtonDescribedByStamp()
    {
        auto *stamp = get<QLabel>(QStringLiteral("bsSkinStdLabel175"));
        QAccessibleInterface *update = accessible(get(QStringLiteral("bsSkinSpeedButton2")));
        QCOMPARE(update->role(), QAccessible::Button);
        // The description is the stamp with whitespace simplified: "01.02.2024  Saat" becomes
        // "01.02.2024 Saat", as the next check shows.
        QCOMPARE(update->text(QAccessible::Description), stamp->text().simplified());
        const QString before = stamp->text();
        stamp->setText(QStringLiteral("Son Güncelleme Tarihi : 01.02.2024  Saat : 10:11:12"));
        QCOMPARE(update->text(QAccessible::Description), QStringLiteral("Son Güncelleme Tarihi : 01.02.2024 Saat : 10:11:12"));
        // The stamp goes back so later slots see the window's own text.
        stamp->setText(before);
    }

    void namesUniqueWithinTab()
    {
        showEveryTab();
        for (int i = 0; i < pages()->count(); ++i) {
            // Names only have to be distinct within one tab, so the set restarts for each tab.
            QSet<QString> seen;
            for (QWidget *w : userControls(pages()->sheet(i))) {
                const QString name = accessibleName(w);
                QVERIFY2(!seen.contains(name), qPrintable(QStringLiteral("tab %1: %2").arg(i).arg(name)));
                seen.insert(name);
            }
        }
        QSet<QString> tabs;
        for (int i = 0; i < pages()->count(); ++i)
            tabs.insert(accessibleName(pages()->tabButton(i)));
        // No two tab buttons share a name.
        QCOMPARE(tabs.size(), pages()->count());
    }

    // Tab from the tab's button visits the update panel, the grid row by row (sell, then
    // buy), the amount, "Hesapla", both radio groups and the result boxes, then wraps.
    void tabOrder_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("expected");
        // n("bsSkinEdit", 21) gives "bsSkinEdit21".
        const auto n = [](const char *prefix, int number) { return QLatin1String(prefix) + QString::number(number); };

        // The AkBank order starts with the update button and the first grid row, edits 21 and 22.
        QStringList akbank{n("bsSkinSpeedButton", 2), n("bsSkinEdit", 21), n("bsSkinEdit", 22)};
        // Each following row is sell then buy: r = 1 gives bsSkinEdit1 then bsSkinEdit11.
        for (int r = 1; r < 11; ++r)
            akbank << n("bsSkinEdit", r) << n("bsSkinEdit", 10 + r);
        akbank << n("bsSkinEdit", 35) << n("bsSkinSpeedButton", 3) << QStringLiteral("bsSkinRadioGroup2")
               << QStringLiteral("bsSkinRadioGroup1");
        // Then the twelve result boxes, bsSkinEdit23 to bsSkinEdit34.
        for (int i = 0; i < 12; ++i)
            akbank << n("bsSkinEdit", 23 + i);
        QTest::newRow("AkBank") << 3 << akbank;

        QStringList tcmb{QStringLiteral("tarih"), QStringLiteral("bsSkinSpeedButton1")};
        // For each currency key the "5" box (sell) comes before the "4" box (buy), so "tl5" then
        // "tl4".
        for (const char *key : {"tl", "us", "sa", "gb", "jp", "ch", "ca", "no", "au", "dk", "se"})
            tcmb << QLatin1String(key) + QLatin1Char('5') << QLatin1String(key) + QLatin1Char('4');
        tcmb << QStringLiteral("EdInput") << QStringLiteral("BtnConvert") << QStringLiteral("RGDecimals")
             << QStringLiteral("RGCurrency");
        for (const char *key : {"eur", "tl", "us", "sa", "gb", "jp", "ch", "cA", "no", "au", "dk", "se"})
            tcmb << QLatin1String(key);
        QTest::newRow("TCMB") << 0 << tcmb;
    }

    void tabOrder()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, expected);
        pages()->setCurrentIndex(tab);
        QToolButton *start = pages()->tabButton(tab);
        start->setFocus(Qt::TabFocusReason);
        // The calculator greys the result box of the chosen currency; it takes no focus.
        expected.removeIf([this](const QString &name) { return !get(name)->isEnabled(); });
        QStringList visited;
        QWidget *last = start;
        // At most 100 presses, so a focus chain that never returns to the start still ends the
        // loop.
        for (int presses = 0; presses < 100; ++presses) {
            typeKey(Qt::Key_Tab);
            QWidget *w = QApplication::focusWidget();
            // Focus back on the tab button means one full round.
            if (!w || w == start)
                break;
            // The date edit takes Tab for its day, month and year first.
            if (w == last)
                continue;
            last = w;
            // A radio item stands for its group: one Tab stop, the checked item.
            if (qobject_cast<TRadioGroup *>(w->parentWidget())) {
                // The checked item is the one Tab lands on.
                QVERIFY(static_cast<QAbstractButton *>(w)->isChecked());
                w = w->parentWidget();
            }
            visited << w->objectName();
        }
        // The loop must end by wrapping to the start, not by running out of presses or focus.
        QCOMPARE(QApplication::focusWidget(), start); // round again
        QCOMPARE(visited, expected);
        pages()->setCurrentIndex(0);
    }

    // Without a mouse: Ctrl+Tab to a tab, Tab to its buttons, Enter and Space press
    // them, the arrows choose radio items, Alt+H and F10 open the menus.
    void keyboardWalk()
    {
        pages()->tabButton(0)->setFocus(Qt::TabFocusReason);
        // Three Ctrl+Tab presses from tab 0 reach tab 3.
        for (int i = 0; i < 3; ++i)
            typeKey(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages()->currentIndex(), 3);

        // Past the tab's own button to the first control of the tab.
        auto *update = get<QAbstractButton>(QStringLiteral("bsSkinSpeedButton2"));
        // Up to three Tab presses to get past the tab's own button.
        for (int i = 0; i < 3 && QApplication::focusWidget() != update; ++i)
            typeKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), update);
        QSignalSpy updateClicks(update, &QAbstractButton::clicked);
        // Return on a focused button clicks it once.
        typeKey(Qt::Key_Return);
        QCOMPARE(updateClicks.size(), 1);
        // The run fails at once against the closed port and gives the button back.
        QTRY_VERIFY_WITH_TIMEOUT(update->isEnabled(), 20000);

        auto *calc = get<QAbstractButton>(QStringLiteral("bsSkinSpeedButton3"));
        QSignalSpy calcClicks(calc, &QAbstractButton::clicked);
        // Focus must not come back to the update button before the calculator button is reached.
        while (QApplication::focusWidget() != calc && updateClicks.size() < 100) {
            typeKey(Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != update);
        }
        typeKey(Qt::Key_Space);
        typeKey(Qt::Key_Enter, Qt::KeypadModifier);
        // Space and keypad Enter each click once, two clicks in all.
        QCOMPARE(calcClicks.size(), 2);

        auto *decimals = get<TRadioGroup>(QStringLiteral("bsSkinRadioGroup2"));
        QSignalSpy chosen(decimals, &TRadioGroup::itemClicked);
        typeKey(Qt::Key_Tab);
        // Tab into the radio group focuses its checked item.
        QCOMPARE(QApplication::focusWidget(), decimals->button(decimals->itemIndex()));
        const int before = decimals->itemIndex();
        // Left unless the first item is checked, otherwise Right, so the arrow always reaches
        // another item.
        typeKey(before > 0 ? Qt::Key_Left : Qt::Key_Right);
        QVERIFY(decimals->itemIndex() != before);
        QCOMPARE(chosen.size(), 1);
        // Return on the chosen item emits itemClicked again.
        typeKey(Qt::Key_Return); // the chosen item again: the calculator runs once more
        QCOMPARE(chosen.size(), 2);

        auto *about = get<QMenu>(QStringLiteral("Hakknda1"));
        // Alt+H opens the menu named Hakknda1.
        typeKey(Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(about->isVisible());
        QTest::keyClick(about, Qt::Key_Escape);
        QTRY_VERIFY(!about->isVisible());
        // F10 opens the first menu.
        auto *tools = get<QMenu>(QStringLiteral("Araclar1"));
        typeKey(Qt::Key_F10);
        QTRY_VERIFY(tools->isVisible());
        QTest::keyClick(tools, Qt::Key_Escape);
        QTRY_VERIFY(!tools->isVisible());
        // No key press in the walk raised a message box.
        QVERIFY(m_boxes.isEmpty());
        pages()->setCurrentIndex(0);
    }

    void supportersWindow()
    {
        // Built with the shared environment, so its page load hits the closed port and still
        // finishes.
        TForm1 form1(m_environment);
        QSignalSpy finished(&form1, &TForm1::pageFinished);
        // Controls are checked after the page has finished loading.
        QVERIFY(finished.wait(10000));
        for (QWidget *w : userControls(&form1))
            QVERIFY2(!accessibleName(w).trimmed().isEmpty(), qPrintable(describe(w)));
        auto *donate = form1.findChild<QToolButton *>(QStringLiteral("bsSkinSpeedButton1"));
        QCOMPARE(accessibleName(donate), QStringLiteral("Bağış Yap"));

        form1.show();
        form1.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form1));
        m_opened.clear();
        donate->setFocus(Qt::TabFocusReason);
        typeKey(Qt::Key_Return);
        // The donate button opens exactly one https URL through the hook instead of a browser.
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.at(0).scheme(), QStringLiteral("https"));

        // The credit labels are the window's mail button.
        for (const char *name : {"bsSkinVistaGlowLabel5", "bsSkinVistaGlowLabel1"}) {
            auto *label = form1.findChild<QLabel *>(QLatin1String(name));
            QVERIFY(label->focusPolicy() & Qt::TabFocus);
            QVERIFY(!accessible(label)->text(QAccessible::Description).isEmpty());
            label->setFocus(Qt::TabFocusReason);
            QVERIFY(label->font().underline());
            m_opened.clear();
            typeKey(Qt::Key_Return);
            typeKey(Qt::Key_Space);
            // Return and Space each open one mailto URL, two in all.
            QCOMPARE(m_opened.size(), 2);
            QCOMPARE(m_opened.at(0).scheme(), QStringLiteral("mailto"));
        }
        form1.close();
    }

    void cleanupTestCase()
    {
        // The shared window is destroyed before the application object goes away.
        m_form.reset();
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
