/*
 * Checks the layout and behaviour of TFormMain, the main window, against name tables kept here
 * apart from the code that builds it. initTestCase() builds one shared window whose folder and
 * advertisement host point at a temporary directory and a local HTTP server. The slots run in
 * declaration order on that window: stateAtStart() must see it before it is first shown and then
 * shows it, and closeIsQueried() closes it after the last slot that uses it. Object names are
 * derived from Tabs, Gold and the helper functions. get() looks controls up through the window, so
 * their sheets are built first, and data-driven slots compare each name's kind, text, geometry and
 * images.
 */
#include "core/adv/AdvFeedReader.h"
#include "gui/window/Widgets.h"
#include "gui/window/FlashingLabel.h"
#include "gui/window/FormMain.h"
#include "gui/window/ImageList.h"
#include "common/TestHttpServer.h"

#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The window's names written out here apart from the code that builds it.
struct TabNames
{
    // Tab caption, compared with the tab button's text and used as the data tag in
    // currencyTabLayout().
    const char16_t *caption;
    int base; // bsSkinEdit numbering of a bank tab; 0 for the central bank's own names
    // Suffixes for the bsSkinSpeedButton, bsSkinStdLabel and bsSkinExPanel names. Row 0's label
    // uses rowLabel1, and rows 1 to 10 use rowLabel2 + row - 1.
    int updateButton, lastUpdateLabel, ratePanel, rowLabel1, rowLabel2;
    // Suffixes for the bank tabs' bsSkinRadioGroup and bsSkinSpeedButton names, unused when base
    // is 0, and the ImageList index expected as the tab's icon.
    int currencyGroup, decimalsGroup, calcButton, tabImage;
};

// In tab order: entry t sits on page t, whose sheet is named bsSkinTabSheet(t + 1).
const TabNames Tabs[] = {
    {u"TCMB", 0, 1, 12, 1, 1, 2, 0, 0, 0, 24},
    {u"Serbest Piyasa", 246, 16, 108, 25, 107, 97, 15, 16, 17, 25},
    {u"ŞekerBank", 211, 14, 96, 22, 95, 85, 13, 14, 15, 16},
    {u"AkBank", 1, 2, 175, 4, 23, 13, 1, 2, 3, 21},
    {u"İşBankası", 36, 4, 24, 7, 35, 25, 3, 4, 5, 17},
    {u"Garanti", 71, 6, 36, 10, 47, 37, 5, 6, 7, 15},
    {u"YapıKredi", 106, 8, 48, 13, 59, 49, 7, 8, 9, 23},
    {u"Ziraat", 281, 18, 60, 28, 119, 109, 17, 18, 19, 18},
    {u"TEB", 141, 10, 72, 16, 71, 61, 9, 10, 11, 19},
    {u"HalkBank", 316, 20, 120, 31, 131, 121, 19, 20, 21, 20},
    {u"VakıfBank", 176, 12, 84, 19, 83, 73, 11, 12, 13, 27},
    {u"FinansBank", 351, 22, 132, 34, 143, 133, 21, 22, 23, 22},
};

// The leftImage expected on both boxes of rate row r; gold boxes expect -1 instead.
const int RowFlags[11] = {10, 0, 2, 3, 4, 6, 5, 7, 8, 9, 11};
// The leftImage of result box i. Entries 1 to 11 repeat RowFlags, with one extra entry at index 0.
const int ResultFlags[12] = {1, 10, 0, 2, 3, 4, 6, 5, 7, 8, 9, 11};
// Row label texts, top to bottom, compared exactly.
const char *const RowTexts[11] = {"1 EURO", "1 AMERİKAN DOLARI", "1 SUUDİ ARABİSTAN RİYALI", "1 İNGİLİZ STERLİNİ",
                                  "1 JAPON YENİ", "1 İSVİÇRE FRANGI", "1 KANADA DOLARI", "1 NORVEÇ KRONU",
                                  "1 AVUSTURALYA DOLARI", "1 DANİMARKA KRONU", "1 İSVEÇ KRONU"};
// Texts of the currency group's twelve buttons; item i lines up with result box i.
const char *const CurrencyItems[12] = {"TÜRK LİRASI", "EURO", "AMERİKAN DOLARI", "SUUDİ ARABİSTAN RİYALI",
                                       "İNGİLİZ STERLİNİ", "JAPON YENİ", "İSVİÇRE FRANGI", "KANADA DOLARI",
                                       "NORVEÇ KRONU", "AVUSTURALYA DOLARI", "DANİMARKA KRONU", "İSVEÇ KRONU"};

// Appends a decimal number to a Latin-1 prefix: n("bsSkinEdit", 266) gives "bsSkinEdit266".
QString n(const char *prefix, int number)
{
    return QLatin1String(prefix) + QString::number(number);
}

// Leading spaces then UTF-8 text, the way panel titles are padded; UTF-8 decoding keeps the
// Turkish letters intact.
QString blanks(int count, const char *text)
{
    return QString(count, QLatin1Char(' ')) + QString::fromUtf8(text);
}

// Tab indices start at 0 and sheet names at 1: tab 0 is bsSkinTabSheet1, tab 13 is
// bsSkinTabSheet14.
QString sheetName(int tab) { return n("bsSkinTabSheet", tab + 1); }

// For base 0 the name is a fixed key plus 5, e.g. row 1 gives "us5". Otherwise row 0 is base + 20
// and row r is base + r - 1: with base 246, row 0 gives bsSkinEdit266 and row 3 gives
// bsSkinEdit248.
QString sellBox(const TabNames &t, int row)
{
    static const char *const keys[11] = {"tl", "us", "sa", "gb", "jp", "ch", "ca", "no", "au", "dk", "se"};
    if (t.base == 0)
        return QLatin1String(keys[row]) + QLatin1Char('5');
    return n("bsSkinEdit", row == 0 ? t.base + 20 : t.base + row - 1);
}

// For base 0 the sell name's trailing 5 becomes 4 ("us5" to "us4"). Otherwise row 0 is base + 21
// and row r is base + 9 + r: with base 246, row 0 gives bsSkinEdit267 and row 3 gives
// bsSkinEdit258.
QString buyBox(const TabNames &t, int row)
{
    if (t.base == 0)
        return sellBox(t, row).chopped(1) + QLatin1Char('4');
    return n("bsSkinEdit", row == 0 ? t.base + 21 : t.base + 10 + row - 1);
}

// Bank tabs number their twelve result boxes from base + 22: with base 246, index 0 is
// bsSkinEdit268 and index 11 is bsSkinEdit279.
QString resultBox(const TabNames &t, int index)
{
    static const char *const names[12] = {"eur", "tl", "us", "sa", "gb", "jp", "ch", "cA", "no", "au", "dk", "se"};
    return t.base == 0 ? QLatin1String(names[index]) : n("bsSkinEdit", t.base + 22 + index);
}

QString rowLabel(const TabNames &t, int row) { return n("bsSkinStdLabel", row == 0 ? t.rowLabel1 : t.rowLabel2 + row - 1); }
QString currencyGroup(const TabNames &t) { return t.base == 0 ? QStringLiteral("RGCurrency") : n("bsSkinRadioGroup", t.currencyGroup); }
QString decimalsGroup(const TabNames &t) { return t.base == 0 ? QStringLiteral("RGDecimals") : n("bsSkinRadioGroup", t.decimalsGroup); }
// Follows the result boxes: with base 246 the amount edit is bsSkinEdit280.
QString amountEdit(const TabNames &t) { return t.base == 0 ? QStringLiteral("EdInput") : n("bsSkinEdit", t.base + 34); }
QString calcButton(const TabNames &t) { return t.base == 0 ? QStringLiteral("BtnConvert") : n("bsSkinSpeedButton", t.calcButton); }

// A gold row: label suffix, label text, and the bsSkinEdit suffixes of its two boxes.
struct GoldNames
{
    int label;
    const char *text;
    int sell, buy;
};
// In row order, top to bottom: figureBoxes_data() places entry r at y 47 + 22 * r.
const GoldNames Gold[11] = {
    {155, "ATA CUMHURİYET", 406, 407}, {145, "ÇEYREK ALTIN", 386, 396}, {146, "GREMSE ALTIN", 387, 397},
    {150, "GRAM ALTIN (HAS)", 388, 398}, {149, "HAMİT ALTIN", 389, 399}, {151, "REŞAT ALTIN", 390, 400},
    {147, "TAM ALTIN", 391, 401}, {153, "YARIM ALTIN", 392, 402}, {152, "14 AYAR ALTIN", 393, 403},
    {154, "18 AYAR ALTIN", 394, 404}, {148, "22 AYAR BİLEZİK", 395, 405},
};

// The text a control shows, whatever its kind.
QString shownText(const QObject *o)
{
    // Each kind keeps its text under a different getter. Anything not listed gives a null string,
    // which namedControls() only meets on rows that assert no text.
    if (auto *w = qobject_cast<const QLabel *>(o))
        return w->text();
    if (auto *w = qobject_cast<const QAbstractButton *>(o))
        return w->text();
    if (auto *w = qobject_cast<const QLineEdit *>(o))
        return w->text();
    if (auto *w = qobject_cast<const QGroupBox *>(o))
        return w->title();
    if (auto *w = qobject_cast<const QAction *>(o))
        return w->text();
    if (auto *w = qobject_cast<const QMenu *>(o))
        return w->title();
    return {};
}

QRect inSheet(const QWidget *w, const QWidget *sheet)
{
    // Maps through any nested panels, so a control's place is compared in the sheet's coordinates
    // rather than its direct parent's.
    return QRect(w->mapTo(sheet, QPoint(0, 0)), w->size());
}

} // namespace

class FormMainTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    // Local HTTP server standing in for the advertisement host.
    std::unique_ptr<TestHttpServer> m_server;
    // The one window shared by the slots; minimizeToTray() and the last few slots build their own
    // objects.
    std::unique_ptr<TFormMain> m_form;

    // Through the window's look-up, which builds the sheet holding the control.
    template<class T = QWidget>
    T *get(const QString &name) const
    {
        // Null when no control has the name or it is not a T.
        return qobject_cast<T *>(m_form->findControl(name));
    }

private slots:
    void initTestCase()
    {
        // Neither the user's rate store nor the real advertisement host.
        QVERIFY(m_temp.isValid());
        m_server = std::make_unique<TestHttpServer>();
        WindowEnvironment environment;
        environment.temporaryFolder = m_temp.path();
        environment.adHost = m_server->hostPort();
        // Built once here, so all later slots see the state earlier slots left behind.
        m_form = std::make_unique<TFormMain>(environment);
    }

    // Before the window is first shown, as the program starts.
    void stateAtStart()
    {
        QVERIFY(!m_form->isVisible());
        // The busy panel and the link text start hidden and empty, and the first tab is current.
        QVERIFY(get("bsSkinPanel43")->isHidden());
        QCOMPARE(get<QLabel>("bsSkinLinkLabel1")->text(), QString());
        QCOMPARE(get<TPageControl>("bsSkinPageControl1")->currentIndex(), 0);
        QCOMPARE(get<QDateEdit>("tarih")->date(), QDate::currentDate());
        // No image box starts with a right-hand image.
        const QList<TImageEdit *> boxes = m_form->findChildren<TImageEdit *>();
        for (const TImageEdit *box : boxes)
            QVERIFY2(box->rightImage() == -1, qPrintable(box->objectName()));

        // Every later slot that checks visibility or clicks relies on this show.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    void window()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Tarvena"));
        // Minimum and maximum equal the size, so the window cannot be resized.
        QCOMPARE(m_form->size(), QSize(782, 562));
        QCOMPARE(m_form->minimumSize(), QSize(782, 562));
        QCOMPARE(m_form->maximumSize(), QSize(782, 562));
        QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(m_form->font().pixelSize(), 12);
        QCOMPARE(m_form->font().family(), QStringLiteral("Arial"));
        QVERIFY(!m_form->windowIcon().isNull());
        // The window icon yields a pixmap of exactly 16, 32 and 48 pixels.
        for (int side : {16, 32, 48})
            QCOMPARE(m_form->windowIcon().pixmap(side).size(), QSize(side, side));
    }

    void namedControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("text"); // null: not asserted (the restore and the workers write it)

        // The row's data tag is the object name itself.
        auto row = [](const QString &name, const char *kind, const QString &text = QString()) {
            QTest::newRow(qPrintable(name)) << name << QByteArray(kind) << text;
        };
        // Each of the 12 tabs adds 53 rows: sheet, update button, date label and panel, 33 row
        // items, two groups, the amount edit, the calculate button and 12 result boxes.
        for (int t = 0; t < 12; ++t) {
            const TabNames &tab = Tabs[t];
            row(sheetName(t), "QWidget");
            row(n("bsSkinSpeedButton", tab.updateButton), "QAbstractButton", QStringLiteral("Güncelle"));
            row(n("bsSkinStdLabel", tab.lastUpdateLabel), "QLabel");
            row(n("bsSkinExPanel", tab.ratePanel), "QGroupBox", blanks(58, "GÜNCEL KURLAR"));
            for (int r = 0; r < 11; ++r) {
                row(rowLabel(tab, r), "QLabel", QString::fromUtf8(RowTexts[r]));
                row(sellBox(tab, r), "TImageEdit");
                row(buyBox(tab, r), "TImageEdit");
            }
            row(currencyGroup(tab), "TRadioGroup", QStringLiteral("ÇAPRAZ KUR HESAPLAMA"));
            row(decimalsGroup(tab), "TRadioGroup", QStringLiteral("KURUŞ HANESİ"));
            row(amountEdit(tab), "QLineEdit", QStringLiteral("1"));
            row(calcButton(tab), "QAbstractButton", QStringLiteral("Hesapla"));
            for (int i = 0; i < 12; ++i)
                row(resultBox(tab, i), "TImageEdit");
        }
        // Page 12, the gold tab, named bsSkinTabSheet13.
        row(sheetName(12), "QWidget");
        row(QStringLiteral("bsSkinSpeedButton24"), "QAbstractButton", QStringLiteral("Güncelle"));
        row(QStringLiteral("bsSkinStdLabel144"), "QLabel");
        row(QStringLiteral("bsSkinExPanel37"), "QGroupBox", blanks(47, "PAREKENDE ALTIN FİYATLARI"));
        for (const GoldNames &g : Gold) {
            row(n("bsSkinStdLabel", g.label), "QLabel", QString::fromUtf8(g.text));
            row(n("bsSkinEdit", g.sell), "TImageEdit");
            row(n("bsSkinEdit", g.buy), "TImageEdit");
        }
        // Page 13 and the controls outside the tab sheets follow.
        row(sheetName(13), "QWidget");
        row(QStringLiteral("bsSkinComboBox1"), "QComboBox");
        row(QStringLiteral("bsSkinSpeedButton25"), "QAbstractButton", QStringLiteral("Güncelle"));
        row(QStringLiteral("lv"), "QTreeWidget");
        row(QStringLiteral("tarih"), "QDateEdit");
        row(QStringLiteral("bsSkinPageControl1"), "TPageControl");
        row(QStringLiteral("bsSkinPanel46"), "QWidget");
        row(QStringLiteral("ShockwaveFlash1"), "QWidget");
        row(QStringLiteral("bsSkinPanel42"), "QWidget");
        row(QStringLiteral("bsSkinLinkLabel1"), "QLabel");
        row(QStringLiteral("bsSkinPanel43"), "QFrame");
        row(QStringLiteral("FlashingLabel1"), "TFlashingLabel", QStringLiteral("Güncelleniyor"));
        row(QStringLiteral("bsSkinStdLabel156"), "QLabel", QStringLiteral("LÜTFEN BEKLEYİNİZ"));
        row(QStringLiteral("bsSkinMainMenu1"), "QMenuBar");
        row(QStringLiteral("Araclar1"), "QMenu", QStringLiteral("&Araçlar"));
        row(QStringLiteral("Gecmis1"), "QAction", QStringLiteral("  Geçmiş\tCtrl+H"));
        row(QStringLiteral("Alarmlar1"), "QAction", QStringLiteral("  Alarmlar\tCtrl+L"));
        row(QStringLiteral("Hakknda1"), "QMenu", QStringLiteral("Hakkında"));
        row(QStringLiteral("eMailGnder1"), "QAction", QStringLiteral("  eMail Gönder"));
        row(QStringLiteral("WebSayfas1"), "QAction", QStringLiteral("  Web Sayfası"));
        row(QStringLiteral("Destekleyenler1"), "QAction", QStringLiteral("  Destekleyenler"));
        row(QStringLiteral("bsTrayIcon1"), "QSystemTrayIcon");
    }

    // Each name is held by exactly one object, of the right kind, showing the right text.
    void namedControls()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, kind);
        QFETCH(QString, text);
        // Looked up through the window first so that the sheet holding the control exists before
        // findChildren() searches for it.
        QVERIFY(m_form->findControl(name));
        const QList<QObject *> found = m_form->findChildren<QObject *>(name);
        // A duplicated name fails here even when the first object found is right.
        QCOMPARE(found.size(), 1);
        // Compared by class name, so TImageEdit and other local classes count; on failure the
        // actual class name is printed.
        QVERIFY2(found.first()->inherits(kind.constData()), found.first()->metaObject()->className());
        if (!text.isNull())
            QCOMPARE(shownText(found.first()), text);
    }

    // All 286 rate and gold boxes: read-only, right-aligned, flag of their row, in the grid's place.
    void figureBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("leftImage");
        for (int t = 0; t < 12; ++t) {
            const QString panel = n("bsSkinExPanel", Tabs[t].ratePanel);
            for (int r = 0; r < 11; ++r) {
                // Rows are 22 pixels apart, from y 47 for row 0 to y 267 for row 10.
                const int top = 47 + 22 * r;
                // Sell box at x 171 and buy box at x 307, both 129 wide, leaving a 7-pixel gap at
                // x 300.
                QTest::newRow(qPrintable(sellBox(Tabs[t], r))) << sellBox(Tabs[t], r) << panel << QRect(171, top, 129, 18) << RowFlags[r];
                QTest::newRow(qPrintable(buyBox(Tabs[t], r))) << buyBox(Tabs[t], r) << panel << QRect(307, top, 129, 18) << RowFlags[r];
            }
        }
        for (int r = 0; r < 11; ++r) {
            const int top = 47 + 22 * r;
            const QString panel = QStringLiteral("bsSkinExPanel37");
            // Gold boxes use the same grid but show no flag.
            QTest::newRow(qPrintable(n("bsSkinEdit", Gold[r].sell))) << n("bsSkinEdit", Gold[r].sell) << panel << QRect(171, top, 129, 18) << -1;
            QTest::newRow(qPrintable(n("bsSkinEdit", Gold[r].buy))) << n("bsSkinEdit", Gold[r].buy) << panel << QRect(307, top, 129, 18) << -1;
        }
    }

    void figureBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QString, panel);
        QFETCH(QRect, geometry);
        QFETCH(int, leftImage);
        auto *box = get<TImageEdit>(name);
        QVERIFY(box);
        // Geometry is relative to this parent panel.
        QCOMPARE(box->parentWidget()->objectName(), panel);
        QCOMPARE(box->geometry(), geometry);
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(box->leftImage(), leftImage);
    }

    void rowLabelsBesideBoxes()
    {
        for (const TabNames &tab : Tabs) {
            for (int r = 0; r < 11; ++r) {
                const QLabel *label = get<QLabel>(rowLabel(tab, r));
                // Labels sit 5 pixels below their row's top on row 0 and 3 pixels below on the
                // others: row 0 at y 52, row 1 at y 72.
                QCOMPARE(label->pos(), QPoint(8, 47 + 22 * r + (r == 0 ? 5 : 3)));
                // The label shares the sell box's parent, so both positions use the same origin.
                QCOMPARE(label->parentWidget(), get(sellBox(tab, r))->parentWidget());
            }
        }
    }

    void currencyTabLayout_data()
    {
        QTest::addColumn<int>("tab");
        for (int t = 0; t < 12; ++t)
            QTest::newRow(qPrintable(QString::fromUtf16(Tabs[t].caption))) << t;
    }

    void currencyTabLayout()
    {
        QFETCH(int, tab);
        const TabNames &t = Tabs[tab];
        const QWidget *sheet = get(sheetName(tab));
        get<TPageControl>("bsSkinPageControl1")->setCurrentIndex(tab); // laid out when first shown

        const auto *update = get<QAbstractButton>(n("bsSkinSpeedButton", t.updateButton));
        const auto *updatePanel = qobject_cast<QGroupBox *>(update->parentWidget());
        QVERIFY(updatePanel);
        QCOMPARE(updatePanel->title(), blanks(55, "GÜNCELLEME TARİHİ"));
        QCOMPARE(inSheet(updatePanel, sheet), QRect(8, 22, 447, 40));
        // On the central bank tab the same panel also holds the date edit at x 3 to 90, so the
        // button starts at 95 there and at 7 elsewhere.
        const int buttonLeft = tab == 0 ? 95 : 7;
        QCOMPARE(update->geometry(), QRect(buttonLeft, 16, 56, 20));
        const auto *stamp = get<QLabel>(n("bsSkinStdLabel", t.lastUpdateLabel));
        QCOMPARE(stamp->parentWidget(), updatePanel);
        QCOMPARE(stamp->pos(), QPoint(tab == 0 ? 174 : 110, 19));
        QVERIFY(stamp->font().bold());
        QCOMPARE(stamp->font().pixelSize(), 12);

        // Starts at y 64, just under the 40-high update panel that starts at y 22.
        QCOMPARE(inSheet(get(n("bsSkinExPanel", t.ratePanel)), sheet), QRect(8, 64, 447, 297));

        const auto *amount = get<QLineEdit>(amountEdit(t));
        const auto *amountPanel = qobject_cast<QGroupBox *>(amount->parentWidget());
        QVERIFY(amountPanel);
        QCOMPARE(amountPanel->title(), blanks(20, "&MİKTAR"));
        // Right of the 447-wide rate panel: 8 + 447 + 9 gives x 464.
        QCOMPARE(inSheet(amountPanel, sheet), QRect(464, 22, 169, 40));
        QCOMPARE(amount->geometry(), QRect(2, 16, 89, 18));
        QCOMPARE(get(calcButton(t))->geometry(), QRect(96, 16, 57, 20));
        QCOMPARE(get(calcButton(t))->parentWidget(), amountPanel);

        // Both groups as designed, with the restore's choice: the fourth decimal count, the first currency.
        const auto *decimals = get<TRadioGroup>(decimalsGroup(t));
        QCOMPARE(inSheet(decimals, sheet), QRect(635, 22, 137, 40));
        QCOMPARE(decimals->count(), 4);
        QCOMPARE(decimals->columns(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(decimals->button(i)->text(), QString::number(i + 1));
        QCOMPARE(decimals->itemIndex(), 3);

        const auto *currency = get<TRadioGroup>(currencyGroup(t));
        // Its right edge, 464 + 308 = 772, lines up with the decimals group's, 635 + 137.
        QCOMPARE(inSheet(currency, sheet), QRect(464, 64, 308, 297));
        QCOMPARE(currency->count(), 12);
        QCOMPARE(currency->itemIndex(), 0);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(currency->button(i)->text(), QString::fromUtf8(CurrencyItems[i]));
            const auto *box = get<TImageEdit>(resultBox(t, i));
            // Result boxes are children of the sheet, not of the group, and overlay the group at x
            // 635.
            QCOMPARE(box->parentWidget(), sheet);
            // Boxes are 23 pixels apart: index 0 at y 79, index 11 at y 332.
            QCOMPARE(box->geometry(), QRect(635, 79 + 23 * i, 127, 18));
            QVERIFY(box->isReadOnly());
            QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
            QCOMPARE(box->leftImage(), ResultFlags[i]);
            // Level with its item, and not hiding the item's text.
            const QRect item = inSheet(currency->button(i), sheet);
            // Box and button centres may differ by at most 3 pixels.
            QVERIFY2(qAbs(item.center().y() - box->geometry().center().y()) <= 3, qPrintable(box->objectName()));
            QVERIFY(item.right() < box->x());
            // The button is wide enough for its own text, so the box does not clip the caption.
            QVERIFY(currency->button(i)->sizeHint().width() <= item.width());
        }
    }

    void centralBankDate()
    {
        auto *date = get<QDateEdit>("tarih");
        QCOMPARE(date->date(), QDate::currentDate());
        QVERIFY(date->calendarPopup());
        // The calendar as the user gets it: opened by a click on the edit's arrow.
        get<TPageControl>("bsSkinPageControl1")->setCurrentIndex(0);
        QVERIFY(date->isVisible());
        // Four pixels in from the right edge, at half the height.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 4, date->height() / 2));
        QTRY_VERIFY(date->calendarWidget()->isVisible());
        QCOMPARE(date->calendarWidget()->firstDayOfWeek(), Qt::Monday);
        QTest::keyClick(date->calendarWidget(), Qt::Key_Escape);
        // QTRY_VERIFY waits for the popup to close after Escape.
        QTRY_VERIFY(!date->calendarWidget()->isVisible());
        QCOMPARE(date->geometry(), QRect(3, 16, 87, 18));
        // Shares the panel of the central bank's update button.
        QCOMPARE(date->parentWidget(), get("bsSkinSpeedButton1")->parentWidget());
    }

    void goldTab()
    {
        const QWidget *sheet = get(sheetName(12));
        // Gold panels start at x 160 instead of the bank tabs' 8.
        QCOMPARE(inSheet(get("bsSkinExPanel37"), sheet), QRect(160, 64, 447, 297));
        const QWidget *update = get("bsSkinSpeedButton24");
        QCOMPARE(inSheet(update->parentWidget(), sheet), QRect(160, 22, 447, 40));
        QCOMPARE(update->geometry(), QRect(7, 16, 56, 20));
        QCOMPARE(get("bsSkinStdLabel144")->pos(), QPoint(110, 19));
        // Gold rates have no conversion, so the sheet holds no radio groups.
        QVERIFY(sheet->findChildren<TRadioGroup *>().isEmpty());
    }

    void fuelTab()
    {
        const QWidget *sheet = get(sheetName(13));
        get<TPageControl>("bsSkinPageControl1")->setCurrentIndex(13);
        auto *cities = get<QComboBox>("bsSkinComboBox1");
        QCOMPARE(cities->count(), 81);
        // Index 40 of the 81 entries is selected first.
        QCOMPARE(cities->currentIndex(), 40);
        QCOMPARE(cities->currentText(), QStringLiteral("İstanbul Avrupa"));
        // The first entry's trailing space is kept as written.
        QCOMPARE(cities->itemText(0), QStringLiteral("Adana "));
        QCOMPARE(cities->maxVisibleItems(), 8);
        QVERIFY(!cities->isEditable());
        QCOMPARE(cities->font().pixelSize(), 21);
        // The panel holds the box's label at its left, centred where it was without it.
        QCOMPARE(inSheet(cities->parentWidget(), sheet), QRect(189, 11, 383, 34));
        auto *label = get<QLabel>("lblSehir");
        QCOMPARE(label->parentWidget(), cities->parentWidget());
        QCOMPARE(label->buddy(), cities);
        // Left to right: label at 4 to 74, box at 86 to 287, button at 294 to 375, inside the
        // 383-wide panel.
        QCOMPARE(label->geometry(), QRect(4, 4, 70, 26));
        QCOMPARE(cities->pos(), QPoint(86, 4));
        QCOMPARE(cities->width(), 201);
        QCOMPARE(get("bsSkinSpeedButton25")->geometry(), QRect(294, 4, 81, 26));

        auto *lv = get<QTreeWidget>("lv");
        QCOMPARE(lv->columnCount(), 2);
        QCOMPARE(lv->headerItem()->text(0), QStringLiteral("Cinsi"));
        QCOMPARE(lv->headerItem()->text(1), QStringLiteral("Fiyat  (Litre)"));
        QCOMPARE(lv->columnWidth(0), 450);
        QCOMPARE(lv->columnWidth(1), 294);
        QCOMPARE(lv->topLevelItemCount(), 0);
        QCOMPARE(lv->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(lv->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(!lv->rootIsDecorated());
        QVERIFY(lv->isSortingEnabled());
        QCOMPARE(lv->header()->sortIndicatorSection(), 0);
        QCOMPARE(lv->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(inSheet(lv->parentWidget(), sheet), QRect(16, 56, 747, 305));
        // The list fills its frame's contents.
        QCOMPARE(lv->geometry(), lv->parentWidget()->contentsRect());
    }

    void windowRegions()
    {
        // Rectangle in the window's own coordinates.
        auto at = [this](const char *name) {
            const QWidget *w = get(QLatin1String(name));
            return QRect(w->mapTo(m_form.get(), QPoint(0, 0)), w->size());
        };
        QCOMPARE(get<QMenuBar>("bsSkinMainMenu1")->height(), 22);
        // Top to bottom: 22-pixel menu bar, tabs to y 467, 75-pixel panel to 542, 20-pixel link
        // bar to 562, the window's full height.
        QCOMPARE(at("bsSkinPageControl1"), QRect(0, 22, 782, 445));
        QCOMPARE(at("bsSkinPanel46"), QRect(0, 467, 782, 75));
        QCOMPARE(at("ShockwaveFlash1"), QRect(0, 467, 782, 75));
        QCOMPARE(at("bsSkinPanel42"), QRect(0, 542, 782, 20));
        QCOMPARE(at("bsSkinLinkLabel1"), QRect(0, 542, 782, 20));
        // Same 337 by 57 size as the panel in the flashing label tests.
        QCOMPARE(at("bsSkinPanel43"), QRect(235, 240, 337, 57));
        QCOMPARE(get<QLabel>("bsSkinLinkLabel1")->alignment(), Qt::AlignCenter);

        // The busy panel floats over the tabs when a worker shows it.
        const QWidget *busy = get("bsSkinPanel43");
        // Only widget children count; children() lists widgets in stacking order, so a later index
        // means drawn on top.
        const QWidgetList siblings = [&] {
            QWidgetList list;
            for (QObject *o : busy->parentWidget()->children())
                if (o->isWidgetType())
                    list.append(static_cast<QWidget *>(o));
            return list;
        }();
        QVERIFY(siblings.indexOf(const_cast<QWidget *>(busy)) > siblings.indexOf(get("bsSkinPageControl1")));
        const auto *flashing = get<TFlashingLabel>("FlashingLabel1");
        QCOMPARE(flashing->geometry(), QRect(0, 0, 337, 38));
        QCOMPARE(flashing->font().pixelSize(), 33);
        QCOMPARE(flashing->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(flashing->alignment(), Qt::AlignCenter);
        const auto *wait = get<QLabel>("bsSkinStdLabel156");
        QCOMPARE(wait->geometry(), QRect(0, 42, 337, 15));
        QVERIFY(wait->font().bold());
    }

    void tabs()
    {
        auto *pages = get<TPageControl>("bsSkinPageControl1");
        QCOMPARE(pages->count(), 14);
        QStringList captions;
        for (const TabNames &t : Tabs)
            captions << QString::fromUtf16(t.caption);
        captions << QStringLiteral("Altın") << QStringLiteral("Benzin - Petrol");
        for (int i = 0; i < 14; ++i) {
            // Two rows of seven 111 by 35 buttons: tab i is at ((i % 7) * 111, (i / 7) * 35), so
            // tab 12 is at (555, 35).
            QToolButton *tab = pages->tabButton(i);
            QCOMPARE(tab->text(), captions.at(i));
            QCOMPARE(tab->size(), QSize(111, 35));
            QCOMPARE(tab->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QCOMPARE(tab->pos(), QPoint((i % 7) * 111, (i / 7) * 35));
            QCOMPARE(pages->sheet(i)->objectName(), sheetName(i));
            const int image = i < 12 ? Tabs[i].tabImage : (i == 12 ? 34 : 33);
            // Icons are compared pixel by pixel with the image list entries.
            QCOMPARE(tab->icon().pixmap(16).toImage(), ImageList::pixmap(image).toImage());
        }

        QSignalSpy changed(pages, &TPageControl::currentChanged);
        // The first currentChanged, from page 0 to page 12.
        QTest::mouseClick(pages->tabButton(12), Qt::LeftButton);
        QCOMPARE(pages->currentIndex(), 12);
        QVERIFY(get(sheetName(12))->isVisible());
        QVERIFY(!get(sheetName(0))->isVisible());
        // Keyboard: the tab bar is one stop of the Tab chain, like a radio group; Space and
        // the arrow keys switch tabs, Ctrl+Tab and Ctrl+Shift+Tab step through them.
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        pages->tabButton(3)->setFocus(Qt::TabFocusReason);
        QVERIFY(pages->tabButton(3)->focusPolicy() & Qt::TabFocus);
        // With focus on tab 3, that tab is the Tab-chain stop, and tab 12, though current, is not.
        QVERIFY(!(pages->tabButton(12)->focusPolicy() & Qt::TabFocus));
        QTest::keyClick(pages->tabButton(3), Qt::Key_Space);
        QCOMPARE(pages->currentIndex(), 3);
        // Two changes: the click to 12 and Space to 3.
        QCOMPARE(changed.size(), 2);
        QTest::keyClick(pages->tabButton(3), Qt::Key_Right);
        QCOMPARE(pages->currentIndex(), 4);
        QTest::keyClick(pages->tabButton(4), Qt::Key_Down);
        // Down moves one row of seven: from 4 to 11.
        QCOMPARE(pages->currentIndex(), 11);
        // Ctrl+Tab is sent to the window, not the tab bar, and still steps to the next tab.
        QTest::keyClick(m_form.get(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 12);
        QTest::keyClick(m_form.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pages->currentIndex(), 11);
        pages->setCurrentIndex(0);
        // Selecting a page in code updates the checked tab button too.
        QVERIFY(pages->tabButton(0)->isChecked());
        QVERIFY(!pages->tabButton(3)->isChecked());
    }

    void menu()
    {
        const auto *about = get<QMenu>("Hakknda1");
        const QList<QAction *> actions = about->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->objectName(), QStringLiteral("eMailGnder1"));
        QCOMPARE(actions.at(1)->objectName(), QStringLiteral("WebSayfas1"));
        QCOMPARE(actions.at(2)->objectName(), QStringLiteral("Destekleyenler1"));
        for (const QAction *action : actions)
            QVERIFY(!action->icon().isNull());
        // "Araçlar" stands just left of "Hakkında".
        const auto *tools = get<QMenu>("Araclar1");
        QCOMPARE(tools->title(), QStringLiteral("&Araçlar")); // Alt+A
        // The menu bar holds exactly these two menus, in this order.
        QCOMPARE(get<QMenuBar>("bsSkinMainMenu1")->actions(), (QList<QAction *>{tools->menuAction(), about->menuAction()}));
        const QAction *compare = tools->actions().value(0);
        QVERIFY(compare);
        QCOMPARE(compare->objectName(), QStringLiteral("Karsilastirma1"));
        // The shortcut in the text too, where a screen reader reads it.
        QCOMPARE(compare->text(), QStringLiteral("  Karşılaştırma\tCtrl+K"));
        QCOMPARE(compare->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
        // The icon's first size is 16 by 16.
        QCOMPARE(compare->icon().availableSizes().value(0), QSize(16, 16));
        const QAction *history = tools->actions().value(1);
        QVERIFY(history);
        QCOMPARE(history->objectName(), QStringLiteral("Gecmis1"));
        QCOMPARE(history->text(), QStringLiteral("  Geçmiş\tCtrl+H"));
        QCOMPARE(history->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        QCOMPARE(history->icon().availableSizes().value(0), QSize(16, 16));
        const QAction *alarms = tools->actions().value(2);
        QVERIFY(alarms);
        QCOMPARE(alarms->objectName(), QStringLiteral("Alarmlar1"));
        QCOMPARE(alarms->text(), QStringLiteral("  Alarmlar\tCtrl+L"));
        QCOMPARE(alarms->icon().availableSizes().value(0), QSize(16, 16));
    }

    void trayIcon()
    {
        auto *tray = get<QSystemTrayIcon>("bsTrayIcon1");
        QCOMPARE(tray->toolTip(), QStringLiteral("Tarvena"));
        QVERIFY(!tray->icon().isNull());
        // The tray icon stays hidden while the window is shown.
        QVERIFY(!tray->isVisible());
    }

    // Minimized with a tray, the window gives way to the tray icon, whose activation
    // brings it back; without a tray the plain minimize stays.
    void minimizeToTray_data()
    {
        QTest::addColumn<bool>("trayAvailable");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }
    void minimizeToTray()
    {
        QFETCH(bool, trayAvailable);
        WindowEnvironment environment;
        environment.temporaryFolder = m_temp.path();
        environment.adHost = m_server->hostPort();
        // The tray's presence is decided by the test instead of the desktop.
        environment.trayAvailable = [trayAvailable] { return trayAvailable; };
        // A form of its own, so the shared window is left unminimized; it is destroyed when the
        // slot returns.
        TFormMain form(environment);
        auto *tray = form.findChild<QSystemTrayIcon *>(QStringLiteral("bsTrayIcon1"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        form.showMinimized();
        QVERIFY(form.isMinimized());
        // The window hides on the next pass of the event loop: let one go by.
        QEventLoop pass;
        QTimer::singleShot(0, &pass, &QEventLoop::quit);
        pass.exec();
        QCOMPARE(form.isVisible(), !trayAvailable);
        QCOMPARE(tray->isVisible(), trayAvailable);
        if (!trayAvailable)
            return;

        // The activation is emitted directly, as the tray would on a click.
        emit tray->activated(QSystemTrayIcon::Trigger);
        QVERIFY(form.isVisible());
        QVERIFY(!form.isMinimized());
        // Restoring the window hides the tray icon again.
        QVERIFY(!tray->isVisible());
    }

    void closeIsQueried()
    {
        QSignalSpy queried(m_form.get(), &TFormMain::closeQueried);
        // close() returns true, so the close was accepted, with closeQueried emitted exactly once.
        QVERIFY(m_form->close());
        QCOMPARE(queried.size(), 1);
        QVERIFY(!m_form->isVisible());
    }

    void radioGroupSelection()
    {
        // A group of its own with three items.
        TRadioGroup group(QStringLiteral("G"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 1);
        group.resize(120, 90);
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        QSignalSpy clicked(&group, &TRadioGroup::itemClicked);
        // The group starts with nothing selected.
        QCOMPARE(group.itemIndex(), -1);
        group.setItemIndex(2);
        QCOMPARE(group.itemIndex(), 2);
        group.setItemIndex(-1);
        QCOMPARE(group.itemIndex(), -1);
        group.setItemIndex(7); // out of range clears as well
        QCOMPARE(group.itemIndex(), -1);
        // Changes made in code emit no itemClicked.
        QCOMPARE(clicked.size(), 0);

        QTest::mouseClick(group.button(1), Qt::LeftButton);
        QCOMPARE(group.itemIndex(), 1);
        QCOMPARE(clicked.size(), 1);
        // A click emits itemClicked once, with the clicked index as its argument.
        QCOMPARE(clicked.at(0).at(0).toInt(), 1);
        group.setItemIndex(0); // exclusive after a clear, and silent
        QVERIFY(!group.button(1)->isChecked());
        QCOMPARE(clicked.size(), 1);
    }

    void imageEdit()
    {
        TImageEdit edit;
        QCOMPARE(edit.textMargins(), QMargins());
        edit.setLeftImage(10);
        // Each image reserves at least 16 pixels on its side of the text.
        QVERIFY(edit.textMargins().left() >= 16);
        edit.setRightImage(ImageList::Rose);
        QVERIFY(edit.textMargins().right() >= 16);
        edit.setRightImage(-1);
        QCOMPARE(edit.textMargins().right(), 0);
        edit.setLeftImage(99); // not an image: nothing shown, no room kept
        QCOMPARE(edit.textMargins().left(), 0);
    }

    void imageList()
    {
        QSet<qint64> logos; // distinct pictures
        for (int i = 0; i < ImageList::Count; ++i) {
            const QPixmap p = ImageList::pixmap(i);
            QVERIFY2(!p.isNull(), qPrintable(QString::number(i)));
            QCOMPARE(p.size(), QSize(16, 16));
            QVERIFY(p.hasAlphaChannel());
            QVERIFY(!ImageList::icon(i).isNull());
            // Exactly the twelve tabImage values of Tabs; their pixel hashes must all differ.
            if ((i >= 15 && i <= 25) || i == 27)
            {
                const QImage image = p.toImage();
                logos.insert(qint64(qHashBits(image.constBits(), size_t(image.sizeInBytes()))));
            }
        }
        QCOMPARE(logos.size(), 12);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ImageList::pixmap(29 + i).toImage(), ImageList::pixmap(12 + i).toImage());
        // Flags keep their proportions, centred on a transparent square.
        const QImage us = ImageList::pixmap(0).toImage();
        // Top centre transparent, centre opaque: the flag is letterboxed inside the 16 by 16
        // square.
        QCOMPARE(qAlpha(us.pixel(8, 0)), 0);
        QCOMPARE(qAlpha(us.pixel(8, 8)), 255);
        // Indices below 0 or from Count upwards give null images.
        QVERIFY(ImageList::pixmap(-1).isNull());
        QVERIFY(ImageList::pixmap(ImageList::Count).isNull());
        QVERIFY(ImageList::icon(ImageList::Count).isNull());
    }

    void cleanupTestCase()
    {
        // Destroys the shared window at the end of the run rather than when the test object goes.
        m_form.reset();
    }
};

QTEST_MAIN(FormMainTest)
#include "tst_formmain.moc"
