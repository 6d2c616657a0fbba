#include "gui/window/FormMain.h"

#include "gui/window/Accessibility.h"
#include "gui/window/AutoUpdateMenu.h"
#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/window/FlashingLabel.h"
#include "gui/window/ImageList.h"
#include "gui/window/Pictures.h"
#include "gui/access/FocusFirst.h"
#include "core/fuel/Cities.h"
#include "core/sources/Sources.h"

#include <QKeyEvent>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int ClientWidth = 782;
constexpr int ClientHeight = 562;
constexpr int MenuHeight = 22;
constexpr int PagesHeight = 445;
constexpr int TickerHeight = 75;
constexpr int LinkBarHeight = 20;

constexpr int BoxHeight = 18;
constexpr int RateBoxWidth = 129;
constexpr int SellLeft = 171;
constexpr int BuyLeft = 307;

QString blanks(int count, const char16_t *text)
{
    return QString(count, QLatin1Char(' ')) + QString::fromUtf16(text);
}

QFont pixelFont(const QWidget *from, int pixels, bool bold)
{
    QFont font = from->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

template<class W>
W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QGroupBox *captionedPanel(QWidget *parent, const QString &caption, const QRect &geometry)
{
    auto *panel = new TCaptionPanel(caption, parent);
    panel->setGeometry(geometry);
    return panel;
}

// A row label reaching to the first box: laid out by a fixed size rather than by
// measuring its text, which costs more than the rest of the row.
QLabel *rowLabel(QWidget *parent, const QString &name, const QString &text, QPoint at)
{
    auto *l = named(new QLabel(text, parent), name);
    l->setGeometry(at.x(), at.y(), SellLeft - 4 - at.x(), 16);
    return l;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *b = named(new QPushButton(text, parent), name);
    b->setGeometry(geometry);
    return b;
}

// Read-only figure box: rates, gold prices and calculator results.
TImageEdit *figureBox(QWidget *parent, const QString &name, const QRect &geometry, int leftImage)
{
    auto *box = named(new TImageEdit(parent), name);
    box->setGeometry(geometry);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Black on white also under a dark desktop theme; the calculator's greyed base
    // box must still look greyed.
    QPalette palette = box->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::Base, Qt::white);
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xee, 0xee, 0xee));
    box->setPalette(palette);
    box->setLeftImage(leftImage);
    return box;
}

// The update panel's button and last-update label, shared by the currency and gold tabs.
// The label starts empty and grows to the right from its left edge, so it is given the
// rest of the panel's width.
void fillUpdatePanel(QGroupBox *panel, const QString &buttonName, const QString &labelName, int buttonLeft, int labelLeft)
{
    button(panel, buttonName, QStringLiteral("Güncelle"), QRect(buttonLeft, 16, 56, 20));
    auto *stamp = named(new TFitLabel(panel), labelName);
    stamp->setFont(pixelFont(panel, 12, true));
    stamp->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    stamp->setGeometry(labelLeft, 19, panel->width() - labelLeft - 4, 16);
}

// Header row of three captions over the two columns of boxes, then eleven rows
// of a label and a sell and a buy box.
struct GridRowNames
{
    QString label;
    QString text;
    QString sellBox;
    QString buyBox;
    int image;
};

void fillGrid(QGroupBox *panel, const std::array<QString, 3> &headers, const std::array<GridRowNames, RateRows> &rows)
{
    const QFont headerFont = pixelFont(panel, 12, true);
    const std::array<QRect, 3> headerCells{QRect(8, 20, 156, 24), QRect(SellLeft, 20, RateBoxWidth, 24),
                                           QRect(BuyLeft, 20, RateBoxWidth, 24)};
    for (size_t i = 0; i < headers.size(); ++i) {
        auto *cell = new QLabel(headers[i], panel);
        cell->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
        cell->setAlignment(Qt::AlignCenter);
        cell->setFont(headerFont);
        cell->setGeometry(headerCells[i]);
    }
    for (int r = 0; r < RateRows; ++r) {
        const GridRowNames &row = rows[size_t(r)];
        const int top = 47 + 22 * r;
        rowLabel(panel, row.label, row.text, QPoint(8, top + (r == 0 ? 5 : 3)));
        figureBox(panel, row.sellBox, QRect(SellLeft, top, RateBoxWidth, BoxHeight), row.image);
        figureBox(panel, row.buyBox, QRect(BuyLeft, top, RateBoxWidth, BoxHeight), row.image);
    }
}

// The date edit's calendar costs more to make than the rest of its sheet: it is
// made, weeks from Monday, when the user first reaches for it by mouse or key.
class CalendarSetup final : public QObject
{
public:
    explicit CalendarSetup(QDateEdit *edit)
        : QObject(edit)
    {
        edit->installEventFilter(this);
    }

protected:
    static bool opensPopup(const QKeyEvent &key)
    {
        return key.key() == Qt::Key_F4 || ((key.key() == Qt::Key_Down || key.key() == Qt::Key_Up) && (key.modifiers() & Qt::AltModifier));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Set up as the popup opens, not at the first key: made earlier, its hidden
        // table takes a screen reader's focus away from the date (Tab moves between
        // the date's parts, so Tab is such a first key).
        if (event->type() == QEvent::MouseButtonPress || (event->type() == QEvent::KeyPress && opensPopup(*static_cast<QKeyEvent *>(event)))) {
            auto *edit = static_cast<QDateEdit *>(watched);
            edit->removeEventFilter(this);
            edit->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
            edit->calendarWidget()->setMinimumSize(200, 150);
            deleteLater();
        }
        return false;
    }
};

// The amount panel's letter (Alt+M) always leads to the amount, not to the button
// last used in the panel as a group box's letter would.
class AmountEntry final : public QObject
{
public:
    AmountEntry(QGroupBox *panel, QLineEdit *amount)
        : QObject(amount)
        , m_amount(amount)
    {
        panel->installEventFilter(this);
        TellFocusBeforeSelection(amount);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        if (m_amount->hasFocus())
            m_amount->selectAll();
        else
            m_amount->setFocus(Qt::ShortcutFocusReason);
        return true;
    }

private:
    QLineEdit *m_amount;
};

void buildCurrencyTab(QWidget *sheet, const CurrencyTabControls &tab, bool withDate)
{
    auto *updatePanel = captionedPanel(sheet, blanks(55, u"GÜNCELLEME TARİHİ"), QRect(8, 22, 447, 40));
    if (withDate) {
        auto *date = named(new QDateEdit(QDate::currentDate(), updatePanel), QStringLiteral("tarih"));
        date->setGeometry(3, 16, 87, BoxHeight);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setCalendarPopup(true);
        new CalendarSetup(date);
        fillUpdatePanel(updatePanel, tab.updateButton, tab.lastUpdateLabel, 95, 174);
    } else {
        fillUpdatePanel(updatePanel, tab.updateButton, tab.lastUpdateLabel, 7, 110);
    }

    auto *ratePanel = captionedPanel(sheet, blanks(58, u"GÜNCEL KURLAR"), QRect(8, 64, 447, 297));
    ratePanel->setObjectName(tab.ratePanel);
    std::array<GridRowNames, RateRows> rows;
    for (size_t r = 0; r < rows.size(); ++r) {
        rows[r] = {tab.rowLabels[r], RateGridRows()[r].text, tab.sellBoxes[r], tab.buyBoxes[r], RateGridRows()[r].image};
    }
    fillGrid(ratePanel, {QStringLiteral("DÖVİZ CİNSİ"), QStringLiteral("SATIŞ"), QStringLiteral("ALIŞ")}, rows);

    auto *amountPanel = captionedPanel(sheet, blanks(20, u"&MİKTAR"), QRect(464, 22, 169, 40));
    auto *amount = named(new TImageEdit(amountPanel), tab.amountEdit);
    amount->setGeometry(2, 16, 89, BoxHeight);
    amount->setText(QStringLiteral("1"));
    new AmountEntry(amountPanel, amount);
    button(amountPanel, tab.calcButton, QStringLiteral("Hesapla"), QRect(96, 16, 57, 20));

    auto *decimals = named(new TRadioGroup(QStringLiteral("KURUŞ HANESİ"),
                                           {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
                                           4, sheet),
                           tab.decimalsGroup);
    decimals->setGeometry(635, 22, 137, 40);

    auto *currency = named(new TRadioGroup(QStringLiteral("ÇAPRAZ KUR HESAPLAMA"), CurrencyGroupItems(), 1, sheet),
                           tab.currencyGroup);
    currency->setGeometry(464, 64, 308, 297);
    // The longest item ("SUUDİ ARABİSTAN RİYALI") must end before the result boxes.
    currency->setFont(pixelFont(sheet, 11, false));
    currency->setMaximumItemWidth(635 - 464 - 4 - 2);

    // Created after the group so they lie over its right part, each level with its item.
    for (int i = 0; i < CalcCurrencyCount; ++i) {
        figureBox(sheet, tab.resultBoxes[size_t(i)], QRect(635, 79 + 23 * i, 127, BoxHeight),
                  ResultBoxImages[size_t(i)]);
    }
}

void buildGoldTab(QWidget *sheet)
{
    auto *updatePanel = captionedPanel(sheet, blanks(55, u"GÜNCELLEME TARİHİ"), QRect(160, 22, 447, 40));
    const SourceControls &gold = ControlsOf(Sources::Gold);
    fillUpdatePanel(updatePanel, gold.updateButton, gold.stampLabel, 7, 110);

    auto *pricePanel = captionedPanel(sheet, blanks(47, u"PAREKENDE ALTIN FİYATLARI"), QRect(160, 64, 447, 297));
    pricePanel->setObjectName(gold.ratePanel);
    std::array<GridRowNames, RateRows> rows;
    for (size_t r = 0; r < rows.size(); ++r) {
        const GoldRow &row = GoldRows()[r];
        rows[r] = {row.label, row.text, row.sellBox, row.buyBox, -1};
    }
    fillGrid(pricePanel, {QStringLiteral("ALTIN CİNSİ"), QStringLiteral("SATIŞ"), QStringLiteral("ALIŞ")}, rows);
}

void buildFuelTab(QWidget *sheet)
{
    auto *cityPanel = new QFrame(sheet);
    cityPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    cityPanel->setGeometry(189, 11, 383, 34); // widened to the left for the label, centred as before

    const FuelControls &names = FuelSheetControls();
    // The label names the box for screen readers (as its sibling and buddy) and gives it Alt+Ş.
    auto *cityLabel = named(new QLabel(QStringLiteral("&Şehir:"), cityPanel), names.cityLabel);
    cityLabel->setFont(pixelFont(cityPanel, 14, true));
    cityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cityLabel->setGeometry(4, 4, 70, 26);
    auto *cities = named(new QComboBox(cityPanel), names.cities);
    cityLabel->setBuddy(cities);
    cities->setFont(pixelFont(cityPanel, 21, false));
    cities->setEditable(false);
    cities->setMaxVisibleItems(8);
    QStringList entries;
    entries.reserve(qsizetype(Cities().size()));
    for (const City &city : Cities())
        entries.append(city.text.toString());
    cities->addItems(entries);
    cities->setCurrentIndex(DefaultCityEntry);
    cities->setGeometry(86, 4, 201, 28);
    button(cityPanel, names.updateButton, QStringLiteral("Güncelle"), QRect(294, 4, 81, 26));

    auto *listFrame = new QFrame(sheet);
    listFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    listFrame->setGeometry(16, 56, 747, 305);
    auto *layout = new QVBoxLayout(listFrame);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *lv = named(new QTreeWidget(listFrame), names.list);
    layout->addWidget(lv);
    lv->setColumnCount(2);
    lv->setHeaderLabels({QStringLiteral("Cinsi"), QStringLiteral("Fiyat  (Litre)")});
    lv->setFrameShape(QFrame::NoFrame); // the panel around it is the frame
    lv->setRootIsDecorated(false);
    lv->setItemsExpandable(false);
    lv->setUniformRowHeights(true);
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setAllColumnsShowFocus(true);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d4d4d4; border-bottom: 1px solid #d4d4d4; }"));
    QHeaderView *header = lv->header();
    header->setStretchLastSection(false);
    header->resizeSection(0, 450);
    header->resizeSection(1, 294);
    // Rows stay in the order of their first column; the header does not change that.
    lv->setSortingEnabled(true);
    lv->sortByColumn(0, Qt::AscendingOrder);
    header->setSectionsClickable(false);
    header->setSortIndicatorShown(false);
}

// The "Hakkında" menu, which Alt+H opens.
QMenu *buildMenu(TFormMain *form)
{
    auto *bar = named(new QMenuBar(form), QStringLiteral("bsSkinMainMenu1"));
    bar->setFixedHeight(MenuHeight);
    form->setMenuBar(bar);
    struct Item
    {
        const char *name;
        const char16_t *text;
        QIcon (*picture)();
    };
    // The windows beside the main one; each is built when first opened (see their Install routines).
    auto *tools = named(bar->addMenu(QStringLiteral("&Araçlar")), QStringLiteral("Araclar1"));
    // The shortcut written in the text, after a tab: the menu shows it where it shows
    // a shortcut, and a screen reader, which over AT-SPI hears the item's name only,
    // says it with the name.
    const auto withShortcut = [form](const QIcon &icon, const QString &text, QKeyCombination key) {
        const QKeySequence shortcut(key);
        auto *action = new QAction(icon, text + QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText), form);
        action->setShortcut(shortcut);
        return action;
    };
    auto *compare = named(withShortcut(Pictures::comparison(), QStringLiteral("  Karşılaştırma"), Qt::CTRL | Qt::Key_K),
                          QStringLiteral("Karsilastirma1"));
    tools->addAction(compare);
    auto *history = named(withShortcut(Pictures::chart(), QStringLiteral("  Geçmiş"), Qt::CTRL | Qt::Key_H),
                          QStringLiteral("Gecmis1"));
    tools->addAction(history);
    auto *alarms = named(withShortcut(Pictures::bell(), QStringLiteral("  Alarmlar"), Qt::CTRL | Qt::Key_L),
                         QStringLiteral("Alarmlar1"));
    tools->addAction(alarms);
    AddAutoUpdateMenu(*tools, *form);
    auto *about = named(bar->addMenu(QStringLiteral("Hakkında")), QStringLiteral("Hakknda1"));
    const Item items[] = {
        {"eMailGnder1", u"  eMail Gönder", &Pictures::envelope},
        {"WebSayfas1", u"  Web Sayfası", &Pictures::globe},
        {"Destekleyenler1", u"  Destekleyenler", &Pictures::information},
    };
    for (const Item &item : items) {
        auto *action = named(new QAction(item.picture(), QString::fromUtf16(item.text), form),
                             QString::fromLatin1(item.name));
        about->addAction(action);
    }
    return about;
}

QWidget *buildBusyPanel(QWidget *parent, const std::function<void()> &beep)
{
    auto *panel = named(new QFrame(parent), QStringLiteral("bsSkinPanel43"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    panel->setGeometry(235, 240 - MenuHeight, 337, 57);

    auto *flashing = named(new TFlashingLabel(panel), QStringLiteral("FlashingLabel1"));
    flashing->setBeep(beep);
    flashing->setText(QStringLiteral("Güncelleniyor"));
    flashing->setFont(pixelFont(panel, 33, false));
    QPalette red = flashing->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    flashing->setPalette(red);
    flashing->setAlignment(Qt::AlignCenter);
    flashing->setAutoFillBackground(false);
    flashing->setGeometry(0, 0, 337, 38);

    auto *wait = named(new QLabel(QStringLiteral("LÜTFEN BEKLEYİNİZ"), panel), QStringLiteral("bsSkinStdLabel156"));
    wait->setFont(pixelFont(panel, 12, true));
    wait->setAlignment(Qt::AlignCenter);
    wait->setGeometry(0, 57 - 15, 337, 15);

    panel->hide();
    return panel;
}

} // namespace

void TFormMain::buildControls()
{
    setWindowTitle(QStringLiteral("Tarvena"));
    setWindowIcon(Pictures::windowIcon());
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(12);
    setFont(arial);

    QMenu *about = buildMenu(this);

    auto *client = new QWidget(this);
    setCentralWidget(client);

    auto *pages = named(new TPageControl(7, QSize(111, 35), client), QStringLiteral("bsSkinPageControl1"));
    m_pages = pages;
    pages->setGeometry(0, 0, ClientWidth, PagesHeight);
    // The sheets stay empty until first shown (or asked for): most are never looked at.
    for (int source = 0; source < Sources::Count; ++source) {
        const SourceControls &tab = ControlsOf(source);
        pages->addTab(tab.sheet, tab.caption, ImageList::icon(tab.tabImage));
    }
    pages->addTab(FuelSheetControls().sheet, QStringLiteral("Benzin - Petrol"), ImageList::icon(33));
    pages->setCurrentIndex(0);
    connect(pages, &TPageControl::sheetAboutToShow, this, [this](int page) { buildSheet(page); });

    auto *ticker = named(new QFrame(client), QStringLiteral("bsSkinPanel46"));
    ticker->setGeometry(0, PagesHeight, ClientWidth, TickerHeight);
    auto *tickerLayout = new QVBoxLayout(ticker);
    tickerLayout->setContentsMargins(0, 0, 0, 0);
    tickerLayout->addWidget(named(new QWidget(ticker), QStringLiteral("ShockwaveFlash1")));

    auto *linkBar = named(new QFrame(client), QStringLiteral("bsSkinPanel42"));
    linkBar->setGeometry(0, PagesHeight + TickerHeight, ClientWidth, LinkBarHeight);
    auto *linkLayout = new QVBoxLayout(linkBar);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    auto *link = named(new QLabel(linkBar), QStringLiteral("bsSkinLinkLabel1"));
    link->setAlignment(Qt::AlignCenter);
    linkLayout->addWidget(link);
    m_linkLabel = link;

    m_busyPanel = buildBusyPanel(client, m_environment.beep);
    m_busyPanel->raise();

    m_trayIcon = named(new QSystemTrayIcon(windowIcon(), this), QStringLiteral("bsTrayIcon1"));
    m_trayIcon->setToolTip(QStringLiteral("Tarvena"));
    // A right click opens the icon's menu instead.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Context)
            restoreFromTray();
    });

    // A dialog-like frame: close, and minimize (which goes to the tray where there is one).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    registerControls(*this);
    MakeMainWindowAccessible(*this, {pages, menuBar(), about, m_busyPanel});
    buildSheet(pages->currentIndex());
}

// Under the grid, in the sheet's last pixels: one quiet line, empty while the
// last update went well.
static void addFailureLine(QWidget *sheet, int source)
{
    auto *line = named(new QLabel(sheet), FailureLineName(source));
    line->setGeometry(source == Sources::Gold ? 160 : 8, 362, 447, 13);
    line->setFont(pixelFont(sheet, 11, false));
    QPalette red = line->palette();
    red.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
    line->setPalette(red);
    line->setAccessibleName(QStringLiteral("Güncelleme durumu"));
}

void TFormMain::buildSheetControls(int page, QWidget *sheet)
{
    if (page < Sources::CurrencySourceCount)
        buildCurrencyTab(sheet, CurrencyTabTable()[size_t(page)], page == 0);
    else if (page == GoldSheet)
        buildGoldTab(sheet);
    else
        buildFuelTab(sheet);
    if (page < Sources::Count)
        addFailureLine(sheet, page);
}
