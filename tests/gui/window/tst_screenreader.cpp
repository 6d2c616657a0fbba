#include "common/SamplePages.h"
#include "common/TestHttpServer.h"
#include "gui/model/FuelModel.h"
#include "gui/supporters/SupportersWindow.h"
#include "gui/window/ControlTables.h"
#include "gui/window/FormMain.h"
#include "gui/window/Program.h"
#include "gui/window/Widgets.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <private/qguiapplication_p.h>

// What a screen reader gets from the main window: the figure boxes' values and
// trends, the announcements of a run, the tab keys, the city box, the supporters
// window; read through the interfaces Qt hands to assistive technology.
namespace {

struct Heard
{
    QPointer<QObject> object;
    QAccessible::Event type;
    QString name;
    QAccessible::Role role;
};
QList<Heard> g_heard;

void recordEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    g_heard.append({event->object(), event->type(), iface ? iface->text(QAccessible::Name) : QString(),
                    iface ? iface->role() : QAccessible::NoRole});
}

QAccessibleInterface *accessible(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o);
}

// Every row the same in both updates but the first three: the euro rises, the
// dollar falls, the riyal stays.
SamplePages::Quotes quotes(const char *euroBuy, const char *euroSell, const char *usdBuy, const char *usdSell)
{
    SamplePages::Quotes q;
    for (const char *key : {"GBP", "JPY", "CHF", "CAD", "NOK", "AUD", "DKK", "SEK"})
        q.insert(QLatin1String(key), {"1.2500", "1.2600"});
    q.insert(QStringLiteral("EURO"), {euroBuy, euroSell});
    q.insert(QStringLiteral("USD"), {usdBuy, usdSell});
    q.insert(QStringLiteral("SAR"), {"0.4015", "0.4072"});
    return q;
}

const QByteArray SupportersPage = "<html><body><p>Ayşe Yılmaz</p><p>Mehmet Öztürk</p><p>Can Işık</p></body></html>";

} // namespace

class ScreenReaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    TestHttpServer m_server;
    WindowEnvironment m_environment;
    std::unique_ptr<TFormMain> m_form;
    QStringList m_boxes;
    QList<QUrl> m_opened;

    template<class T = QWidget>
    T *get(const char *name) const
    {
        return qobject_cast<T *>(m_form->findControl(QString::fromLatin1(name)));
    }
    TPageControl *pages() const { return get<TPageControl>("bsSkinPageControl1"); }

    QList<Heard> heardFrom(const QString &objectName) const
    {
        QList<Heard> from;
        for (const Heard &h : g_heard) {
            if (h.object && h.object->objectName() == objectName)
                from.append(h);
        }
        return from;
    }

    // AkBank's page, and Garanti's, from which it takes the riyal.
    void serveAkBank(const SamplePages::Quotes &q)
    {
        m_server.setPage("/banka/akbank", SamplePages::BankPage(q));
        m_server.setPage("/banka/garanti", SamplePages::BankPage(q));
    }

    // The AkBank update by keyboard, as a user starts it; returns once the run has ended.
    void updateAkBank()
    {
        g_heard.clear();
        pages()->setCurrentIndex(3);
        auto *update = get<QAbstractButton>("bsSkinSpeedButton2");
        update->setFocus(Qt::TabFocusReason);
        QTest::keyClick(update, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(update->isEnabled(), 20000);
        waitForEndNote();
    }

    // The end of a run is announced a little after the run; this waits for it.
    void waitForEndNote()
    {
        const auto noted = [this] {
            const QList<Heard> heard = heardFrom(QStringLiteral("duyuru"));
            return std::any_of(heard.cbegin(), heard.cend(), [](const Heard &h) { return h.type == QAccessible::ObjectShow; });
        };
        QTRY_VERIFY(noted());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        InstallTurkishTexts();
        m_server.setPage("/destekleyenler.html", SupportersPage);
        m_environment = WindowEnvironment(Environment::AllAt(m_server.hostPort()));
        m_environment.temporaryFolder = m_temp.path();
        m_environment.showMessage = [this](QWidget *, const QString &, const QString &text, QMessageBox::Icon) {
            m_boxes.append(text);
        };
        m_environment.openUrl = [this](const QUrl &url) { m_opened.append(url); };
        // Events reach the handler only while accessibility is on, as with a screen reader.
        QAccessible::installUpdateHandler(&recordEvent);
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());

        m_form = std::make_unique<TFormMain>(m_environment);
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

    // The boxes before any update, after a first one, and after one where the euro
    // rose, the dollar fell and the riyal stayed: what is read, not what is painted.
    void figureBoxes()
    {
        const QList<const char *> boxes{"bsSkinEdit21", "bsSkinEdit22", "bsSkinEdit1", "bsSkinEdit11", "bsSkinEdit2", "bsSkinEdit12"};
        for (const char *name : boxes) {
            QAccessibleInterface *box = accessible(get(name));
            QCOMPARE(box->role(), QAccessible::EditableText);
            QVERIFY(box->state().readOnly);
            QVERIFY(box->state().focusable);
            // No store yet: the boxes show zeros, and no trend before the first update.
            QCOMPARE(get<QLineEdit>(name)->text(), QStringLiteral("0.0000  TL"));
            QCOMPARE(box->text(QAccessible::Value), QStringLiteral("0,0000 lira"));
            QCOMPARE(box->text(QAccessible::Description), QString());
        }

        const auto toldTrend = [this](const char *name) {
            return std::any_of(g_heard.cbegin(), g_heard.cend(), [&](const Heard &h) {
                return h.object == get(name) && h.type == QAccessible::DescriptionChanged;
            });
        };
        serveAkBank(quotes("2.0512", "2.0698", "1.5123", "1.5196"));
        g_heard.clear();
        updateAkBank();
        // A first figure has nothing to have risen or fallen from: no trend word.
        for (const char *name : boxes) {
            QCOMPARE(accessible(get(name))->text(QAccessible::Description), QString());
            QVERIFY2(!toldTrend(name), name);
        }

        serveAkBank(quotes("2.1000", "2.1200", "1.4900", "1.4950"));
        g_heard.clear();
        updateAkBank();
        // The first trend of every box is news to a screen reader.
        for (const char *name : boxes)
            QVERIFY2(toldTrend(name), name);
        const struct
        {
            const char *box;
            const char *shown;
            const char *value;
            const char *trend;
        } after[] = {
            {"bsSkinEdit21", "2.1200  TL", "2,1200 lira", "yükseldi"}, {"bsSkinEdit22", "2.1000  TL", "2,1000 lira", "yükseldi"},
            {"bsSkinEdit1", "1.4950  TL", "1,4950 lira", "düştü"},     {"bsSkinEdit11", "1.4900  TL", "1,4900 lira", "düştü"},
            {"bsSkinEdit2", "0.4072  TL", "0,4072 lira", "değişmedi"}, {"bsSkinEdit12", "0.4015  TL", "0,4015 lira", "değişmedi"},
        };
        for (const auto &row : after) {
            auto *edit = get<QLineEdit>(row.box);
            QAccessibleInterface *box = accessible(edit);
            QCOMPARE(edit->text(), QString::fromUtf8(row.shown)); // what is painted stays
            QCOMPARE(box->text(QAccessible::Value), QString::fromUtf8(row.value));
            QCOMPARE(box->text(QAccessible::Description), QString::fromUtf8(row.trend));
            // A screen reader reading the box's text hears the value too, not the painted figure.
            QAccessibleTextInterface *text = box->textInterface();
            QVERIFY(text);
            QCOMPARE(text->text(0, text->characterCount()), QString::fromUtf8(row.value));
        }
        QCOMPARE(accessible(get("bsSkinEdit21"))->text(QAccessible::Name), QStringLiteral("AkBank Euro satış"));

        // The calculator's result boxes likewise: one lira in each currency at the
        // buy figures above (the yen is quoted per 100 on this page).
        const struct
        {
            const char *shown;
            const char *said;
        } results[] = {
            {"1  TLR", "1 lira"},
            {"0.4762  EUR", "0,4762 euro"},
            {"0.6711  USD", "0,6711 ABD doları"},
            {"2.4907  SAR", "2,4907 Suudi Arabistan riyali"},
            {"0.8  GBP", "0,8 İngiliz sterlini"},
            {"80  JPY", "80 Japon yeni"},
            {"0.8  CHF", "0,8 İsviçre frangı"},
            {"0.8  CAD", "0,8 Kanada doları"},
            {"0.8  NOK", "0,8 Norveç kronu"},
            {"0.8  AUD", "0,8 Avustralya doları"},
            {"0.8  DKK", "0,8 Danimarka kronu"},
            {"0.8  SEK", "0,8 İsveç kronu"},
        };
        static_assert(std::size(results) == CalcCurrencyCount);
        for (int i = 0; i < CalcCurrencyCount; ++i) {
            auto *result = get<QLineEdit>(qPrintable(CurrencyTabTable()[3].resultBoxes[std::size_t(i)]));
            QCOMPARE(result->text(), QString::fromUtf8(results[i].shown));
            QCOMPARE(accessible(result)->text(QAccessible::Value), QString::fromUtf8(results[i].said));
        }

        // The amount box is typed into: Qt's own edit interface, its text as typed.
        QAccessibleInterface *amount = accessible(get("bsSkinEdit35"));
        QVERIFY(!amount->state().readOnly);
        QCOMPARE(amount->text(QAccessible::Value), get<QLineEdit>("bsSkinEdit35")->text());
    }

    // Start, end and failure are said wherever the focus is, and the focus the run
    // took from the button comes back to it.
    void runAnnouncements_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("risen, fallen, unchanged")
            << 200 << QStringLiteral("AkBank güncellendi: 1 yükseldi, 1 düştü, 9 değişmedi.");
        QTest::newRow("server error") << 500 << QStringLiteral("sunucu hata verdi (HTTP 500).");
    }

    void runAnnouncements()
    {
        QFETCH(int, status);
        QFETCH(QString, said);
        if (status == 200) {
            serveAkBank(quotes("2.0512", "2.0698", "1.5123", "1.5196"));
            updateAkBank();
            serveAkBank(quotes("2.1000", "2.1200", "1.4900", "1.4950"));
        } else {
            m_server.setPage("/banka/akbank", "hata", status);
        }
        g_heard.clear();
        pages()->setCurrentIndex(3);
        auto *update = get<QAbstractButton>("bsSkinSpeedButton2");
        auto *busy = get("bsSkinPanel43");
        update->setFocus(Qt::TabFocusReason);
        QTest::keyClick(update, Qt::Key_Return);
        // Not thrown to the first rate box: the busy panel holds it and says what goes on.
        QVERIFY(!update->isEnabled());
        QCOMPARE(QApplication::focusWidget(), busy);
        QAccessibleInterface *panel = accessible(busy);
        QCOMPARE(panel->role(), QAccessible::Notification);
        QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("Güncelleniyor, lütfen bekleyiniz"));
        const QList<Heard> start = heardFrom(busy->objectName());
        QVERIFY(std::any_of(start.cbegin(), start.cend(), [](const Heard &h) { return h.type == QAccessible::Alert; }));

        QTRY_VERIFY_WITH_TIMEOUT(update->isEnabled(), 20000);
        QCOMPARE(QApplication::focusWidget(), update);
        // The end: a notification that appears (AT-SPI's showing change) and an alert,
        // a little after the focus is back.
        waitForEndNote();
        const QList<Heard> end = heardFrom(QStringLiteral("duyuru"));
        QStringList shown;
        bool alerted = false;
        for (const Heard &h : end) {
            QCOMPARE(h.role, QAccessible::Notification);
            if (h.type == QAccessible::ObjectShow)
                shown.append(h.name);
            alerted = alerted || h.type == QAccessible::Alert;
        }
        QVERIFY(alerted);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QLatin1String("AkBank")) && shown.first().endsWith(said), qPrintable(shown.first()));
        // The button read again after the run carries the failure too.
        const QString described = accessible(update)->text(QAccessible::Description);
        QCOMPARE(described.contains(said), status != 200);
        QVERIFY(m_boxes.isEmpty());
    }

    // The tab keys change the tab and take the focus along: onto the new tab's
    // button from a button, onto the sheet's first control from a sheet.
    void tabKeys_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("fromSheet");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("focus"); // empty: the new tab's button
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+Tab") << 0 << false << int(Qt::Key_Tab) << ctrl << 1 << QString();
        QTest::newRow("Ctrl+Shift+Tab") << 1 << false << int(Qt::Key_Backtab) << ctrlShift << 0 << QString();
        QTest::newRow("Ctrl+Shift+Tab, plain Tab") << 1 << false << int(Qt::Key_Tab) << ctrlShift << 0 << QString();
        QTest::newRow("Ctrl+PageUp wraps") << 0 << false << int(Qt::Key_PageUp) << ctrl << 13 << QString();
        QTest::newRow("Ctrl+PageDown wraps") << 13 << false << int(Qt::Key_PageDown) << ctrl << 0 << QString();
        QTest::newRow("Right into the second row") << 6 << false << int(Qt::Key_Right) << 0 << 7 << QString();
        QTest::newRow("Left into the first row") << 7 << false << int(Qt::Key_Left) << 0 << 6 << QString();
        QTest::newRow("Right past the last") << 13 << false << int(Qt::Key_Right) << 0 << 0 << QString();
        QTest::newRow("into TCMB: the date") << 1 << true << int(Qt::Key_PageUp) << ctrl << 0 << QStringLiteral("tarih");
        QTest::newRow("into Serbest: its button")
            << 0 << true << int(Qt::Key_Tab) << ctrl << 1 << QStringLiteral("bsSkinSpeedButton16");
        QTest::newRow("into gold") << 11 << true << int(Qt::Key_Tab) << ctrl << 12 << QStringLiteral("bsSkinSpeedButton24");
        QTest::newRow("into fuel: the city") << 0 << true << int(Qt::Key_Backtab) << ctrlShift << 13
                                             << QStringLiteral("bsSkinComboBox1");
    }

    void tabKeys()
    {
        QFETCH(int, from);
        QFETCH(bool, fromSheet);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        QFETCH(QString, focus);
        pages()->setCurrentIndex(from);
        QWidget *start = pages()->tabButton(from);
        if (fromSheet) {
            // The last control of the sheet in keyboard order, far from its start.
            start = pages()->tabButton(from)->previousInFocusChain();
            while (!pages()->sheet(from)->isAncestorOf(start) || !(start->focusPolicy() & Qt::TabFocus) || !start->isEnabled())
                start = start->previousInFocusChain();
        }
        start->setFocus(Qt::TabFocusReason);
        g_heard.clear();
        QTest::keyClick(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pages()->currentIndex(), to);
        // From within a sheet the new tab is said; on the tabs its button says it.
        const QList<Heard> said = heardFrom(QStringLiteral("duyuru"));
        const QString tabSaid = pages()->tabButton(to)->text() + QStringLiteral(" sayfası, %1 / 14").arg(to + 1);
        QCOMPARE(std::count_if(said.cbegin(), said.cend(), [&](const Heard &h) {
                     return h.type == QAccessible::ObjectShow && h.name == tabSaid;
                 }),
                 fromSheet ? 1 : 0);
        QWidget *expected = focus.isEmpty() ? pages()->tabButton(to) : get(qPrintable(focus));
        QCOMPARE(QApplication::focusWidget(), expected);
        QVERIFY(accessible(pages()->tabButton(to))->state().selected);
        pages()->setCurrentIndex(0);
    }

    void tabPositions()
    {
        QCOMPARE(accessible(pages()->tabButton(0))->text(QAccessible::Description), QStringLiteral("1 / 14"));
        QCOMPARE(accessible(pages()->tabButton(3))->text(QAccessible::Description), QStringLiteral("4 / 14"));
        QCOMPARE(accessible(pages()->tabButton(13))->text(QAccessible::Description), QStringLiteral("14 / 14"));
        // The sheets' stack is passed over, not said as a "layered pane" at every entry.
        const auto *stack = pages()->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(stack);
        QCOMPARE(accessible(const_cast<QStackedWidget *>(stack))->role(), QAccessible::Client);
    }

    // Qt names a combo box by its entry on Linux; the name "Şehir" comes from its label.
    void cityBox()
    {
        auto *cities = get<QComboBox>("bsSkinComboBox1");
        auto *list = get<QTreeWidget>("lv");
        QAccessibleInterface *box = accessible(cities);
        const auto labels = box->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Şehir"));
        QCOMPARE(accessible(list)->text(QAccessible::Name), QStringLiteral("Akaryakıt fiyatları"));

        // Prices of the city shown; another city chosen by the arrows clears them and says so.
        pages()->setCurrentIndex(FuelSheet);
        m_form->fuelModel().setRows({{QStringLiteral("Kurşunsuz Benzin"), QStringLiteral("43,12")}});
        QCOMPARE(list->topLevelItemCount(), 1);
        const QString before = cities->currentText();
        cities->setFocus(Qt::TabFocusReason);
        g_heard.clear();
        QTest::keyClick(cities, Qt::Key_Down);
        const QString now = cities->currentText();
        QVERIFY(now != before);
        QCOMPARE(list->topLevelItemCount(), 0);
        QCOMPARE(accessible(list)->text(QAccessible::Description), now + QStringLiteral(" fiyatları için Güncelle'ye basın."));
        const QList<Heard> said = heardFrom(QStringLiteral("duyuru"));
        QVERIFY(std::any_of(said.cbegin(), said.cend(), [&](const Heard &h) {
            return h.type == QAccessible::ObjectShow && h.name.startsWith(QLatin1String("Fiyat listesi temizlendi.")) && h.name.contains(now);
        }));
        // Arrowing on through the cities with nothing more cleared says nothing at
        // once, and the city reached once the arrows rest.
        QTRY_VERIFY(!heardFrom(QStringLiteral("duyuru")).isEmpty() && cities->accessibleDescription() == now);
        QTest::qWait(400);
        g_heard.clear();
        QTest::keyClick(cities, Qt::Key_Down);
        QTest::keyClick(cities, Qt::Key_Down);
        QVERIFY(heardFrom(QStringLiteral("duyuru")).isEmpty());
        const auto citySaid = [this] {
            const QList<Heard> heard = heardFrom(QStringLiteral("duyuru"));
            return std::count_if(heard.cbegin(), heard.cend(), [](const Heard &h) { return h.type == QAccessible::ObjectShow; });
        };
        QTRY_COMPARE(citySaid(), 1);
        QTest::qWait(400);
        QCOMPARE(citySaid(), 1);
        QCOMPARE(heardFrom(QStringLiteral("duyuru")).constLast().name, cities->currentText());
        QCOMPARE(cities->accessibleDescription(), cities->currentText());
        // The label's Alt+Ş comes back to the box from elsewhere on the sheet.
        list->setFocus(Qt::TabFocusReason);
        QTest::sendKeyEvent(QTest::Press, list, Qt::Key(0x015E), QStringLiteral("Ş"), Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Release, list, Qt::Key(0x015E), QStringLiteral("Ş"), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), cities);

        // An update names the city the list now shows, and says how many rows came.
        QFile feed(QStringLiteral(TARVENA_TEST_DATA "/feeds/benzin_unordered.xml"));
        QVERIFY(feed.open(QIODevice::ReadOnly));
        m_server.setPage("/feed/benzin.php", feed.readAll());
        g_heard.clear();
        get<QAbstractButton>("bsSkinSpeedButton25")->click();
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(accessible(list)->text(QAccessible::Description), cities->currentText() + QStringLiteral(" fiyatları"));
        const QList<Heard> came = heardFrom(QStringLiteral("duyuru"));
        QVERIFY(std::any_of(came.cbegin(), came.cend(), [&](const Heard &h) {
            return h.type == QAccessible::ObjectShow && h.name == cities->currentText() + QStringLiteral(" fiyatları: 3 satır.");
        }));
        QVERIFY(m_boxes.isEmpty());
        pages()->setCurrentIndex(0);
    }

    // Shift+F10 and the Menu key open the box's menu in Turkish.
    void contextMenuKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }

    void contextMenuKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        pages()->setCurrentIndex(3);
        QWidget *box = get("bsSkinEdit21");
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList texts;
        QString firstEnabled;
        for (const QAction *action : menu->actions()) {
            texts.append(action->text());
            if (firstEnabled.isEmpty() && action->isEnabled() && !action->isSeparator())
                firstEnabled = action->text();
        }
        QVERIFY2(texts.first().startsWith(QLatin1String("&Kopyala")), qPrintable(texts.join(u'|')));
        // On X11 the Menu key's release reaches the open menu.
        if (key == Qt::Key_Menu)
            QTest::keyRelease(menu, Qt::Key_Menu);
        // Opened by a key, it starts on its first item that can be chosen (Kopyala
        // needs a selection), which a screen reader says.
        QTRY_VERIFY(menu->activeAction());
        const QString active = menu->activeAction()->text();
        menu->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(active, firstEnabled);
        pages()->setCurrentIndex(0);
    }

    // Alt+M reaches the amount from anywhere on the sheet, its text selected after the
    // focus is told; a calculation is said once, however quickly the next came.
    void calculator()
    {
        const CurrencyTabControls &tab = CurrencyTabTable()[0];
        pages()->setCurrentIndex(0);
        auto *amount = get<QLineEdit>(qPrintable(tab.amountEdit));
        auto *calc = get<QAbstractButton>(qPrintable(tab.calcButton));
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        calc->setFocus(Qt::TabFocusReason);
        QTest::keyClick(calc, Qt::Key_M, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), amount);
        QVERIFY(!amount->hasSelectedText());
        QTRY_COMPARE(amount->selectedText(), amount->text());

        QTest::keyClicks(amount, QStringLiteral("5"));
        g_heard.clear();
        QTest::keyClick(amount, Qt::Key_Return);
        calc->click();
        const auto said = [this] {
            QStringList texts;
            for (const Heard &h : heardFrom(QStringLiteral("duyuru"))) {
                if (h.type == QAccessible::ObjectShow)
                    texts.append(h.name);
            }
            return texts;
        };
        QVERIFY(said().isEmpty());
        QTRY_COMPARE(said().size(), 1);
        QTest::qWait(400);
        QCOMPARE(said().size(), 1);
        QVERIFY2(said().constFirst().startsWith(QStringLiteral("12 sonuç hesaplandı: 5 lira; ")), qPrintable(said().constFirst()));
        amount->setText(QStringLiteral("1"));
    }

    // A ring of the program's blue around whichever control has the focus, the inner
    // edit of a date box standing for its box.
    void focusOutline_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("page");
        QTest::newRow("rate box") << QStringLiteral("bsSkinEdit1") << 3;
        QTest::newRow("update button") << QStringLiteral("bsSkinSpeedButton2") << 3;
        QTest::newRow("date") << QStringLiteral("tarih") << 0;
        QTest::newRow("city") << QStringLiteral("bsSkinComboBox1") << int(FuelSheet);
        QTest::newRow("fuel list") << QStringLiteral("lv") << int(FuelSheet);
    }

    void focusOutline()
    {
        QFETCH(QString, control);
        QFETCH(int, page);
        pages()->setCurrentIndex(page);
        QWidget *w = get(qPrintable(control));
        w->setFocus(Qt::TabFocusReason);
        TFocusOutline *outline = TFocusOutline::install();
        QCOMPARE(outline->target(), w);
        QWidget *ring = outline->ring();
        QVERIFY(ring && ring->isVisible());
        const int width = TFocusOutline::Width;
        QVERIFY(width >= 2);
        const QRect global(ring->mapToGlobal(QPoint(0, 0)), ring->size());
        QCOMPARE(global, QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).adjusted(-width, -width, width, width));
        // Drawn, in the program's blue, just outside the control and not over it.
        const QColor blue(0x1e, 0x5a, 0xc8);
        const QImage picture = m_form->grab().toImage();
        const qreal ratio = picture.devicePixelRatio();
        const QPoint edge = ring->mapTo(m_form.get(), QPoint(0, ring->height() / 2));
        QCOMPARE(picture.pixelColor(edge * ratio), blue);
        QCOMPARE(picture.pixelColor((edge + QPoint(width - 1, 0)) * ratio), blue);
        QVERIFY(picture.pixelColor((edge + QPoint(width, 0)) * ratio) != blue);
        // Nothing a screen reader meets in the window's tree.
        QAccessibleInterface *host = accessible(ring->parentWidget());
        for (int i = 0; i < host->childCount(); ++i)
            QVERIFY(host->child(i)->object() != ring);
        // It follows the focus to the tab's button.
        pages()->tabButton(page)->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(outline->target(), pages()->tabButton(page));
        QVERIFY(outline->ring()->isVisible());
        pages()->setCurrentIndex(0);
    }

    // The page reads line by line with a caret; the credit lines are links.
    void supportersWindow()
    {
        TForm1 form1(m_environment);
        QSignalSpy finished(&form1, &TForm1::pageFinished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), true);
        form1.show();
        form1.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form1));

        auto *page = form1.findChild<QTextBrowser *>(QStringLiteral("EmbeddedWB1"));
        page->setFocus(Qt::TabFocusReason);
        QAccessibleTextInterface *text = accessible(page)->textInterface();
        QVERIFY(text);
        QStringList lines;
        for (int i = 0; i < 3; ++i) {
            int start = 0;
            int end = 0;
            lines.append(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed());
            QTest::keyClick(page, Qt::Key_Down);
        }
        QCOMPARE(lines, (QStringList{QStringLiteral("Ayşe Yılmaz"), QStringLiteral("Mehmet Öztürk"), QStringLiteral("Can Işık")}));

        for (const char *name : {"bsSkinVistaGlowLabel5", "bsSkinVistaGlowLabel1"}) {
            QAccessibleInterface *link = accessible(form1.findChild<QLabel *>(QLatin1String(name)));
            QCOMPARE(link->role(), QAccessible::Link);
            QVERIFY(link->state().linked);
            QVERIFY(link->state().focusable);
            QVERIFY(link->actionInterface());
            QVERIFY(link->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            m_opened.clear();
            link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(m_opened.size(), 1);
            QCOMPARE(m_opened.first().scheme(), QStringLiteral("mailto"));
        }
        form1.close();
    }

    void cleanupTestCase()
    {
        m_form.reset();
        QAccessible::installUpdateHandler(nullptr);
    }
};

QTEST_MAIN(ScreenReaderTest)
#include "tst_screenreader.moc"
