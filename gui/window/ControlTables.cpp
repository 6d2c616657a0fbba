/*
 * Derives the object names of every source tab's controls and serves them as lookup tables. Bank
 * and free-market tabs get their names by arithmetic on per-source seeds, and the central bank's
 * tab uses fixed names. The gold tab mixes seed arithmetic with its own label list, and the fuel
 * tab's names are fixed outright. Each table is a function-local static built on first call.
 * ControlsOf reads CurrencyTabTable and GoldRows, and SheetOfControl turns all of them into a map
 * from control name to page.
 */
#include "gui/window/ControlTables.h"

#include "core/sources/Sources.h"

#include <QHash>

namespace {

// The window's names of a source's controls are numbered from these seeds.
struct WindowSeed
{
    int sheet;          // bsSkinTabSheet<n>
    // A number, copied as is into the tables rather than made into a name.
    int tabImage;
    int updateButton;   // bsSkinSpeedButton<n>
    int stampLabel;     // bsSkinStdLabel<n>: "Son Güncelleme Tarihi : …"
    int ratePanel;      // bsSkinExPanel<n>
    // For example, the free-market tab's rows 2 to 11 are bsSkinStdLabel97 to bsSkinStdLabel106.
    int rowLabel1;      // bsSkinStdLabel<n> of the first row; the others run on from rowLabel2
    int rowLabel2;
    // Worked for the free-market seed 246: rows 2-11 sell in 246-255 and buy in 256-265, row 1
    // sells in 266 and buys in 267, result boxes start at 268 (b+22), and the amount edit is 280
    // (b+34).
    int editBase;       // bsSkinEdit<n>: sell rows 2-11 n.., buy rows 2-11 n+10.., row 1 n+20 and n+21
    // Neither centralBankTab nor the gold tables read this seed or the two after it, so their 0s
    // here name nothing.
    int currencyGroup;  // bsSkinRadioGroup<n>
    int decimalsGroup;
    int calcButton;
};

// Source order.
constexpr std::array<WindowSeed, Sources::Count> Seeds{{
        {1, 24, 1, 12, 1, 1, 2, 0, 0, 0, 0}, // tcmb
        {2, 25, 16, 108, 25, 107, 97, 246, 15, 16, 17}, // serbest
        {3, 16, 14, 96, 22, 95, 85, 211, 13, 14, 15}, // sekerbank
        {4, 21, 2, 175, 4, 23, 13, 1, 1, 2, 3}, // akbank
        {5, 17, 4, 24, 7, 35, 25, 36, 3, 4, 5}, // isbank
        {6, 15, 6, 36, 10, 47, 37, 71, 5, 6, 7}, // garanti
        {7, 23, 8, 48, 13, 59, 49, 106, 7, 8, 9}, // yapikredi
        {8, 18, 18, 60, 28, 119, 109, 281, 17, 18, 19}, // ziraat
        {9, 19, 10, 72, 16, 71, 61, 141, 9, 10, 11}, // teb
        {10, 20, 20, 120, 31, 131, 121, 316, 19, 20, 21}, // halkbank
        {11, 27, 12, 84, 19, 83, 73, 176, 11, 12, 13}, // vakifbank
        {12, 22, 22, 132, 34, 143, 133, 351, 21, 22, 23}, // finansbank
        {13, 34, 24, 144, 37, 0, 0, 386, 0, 0, 0}, // altin
}};

// The gold sheet's row labels (bsSkinStdLabel<n>), in the order of the gold kinds.
constexpr std::array<int, RateRows> GoldRowLabels{155, 145, 146, 150, 149, 151, 147, 153, 152, 154, 148};

// No range check, so source must lie in [0, Sources::Count).
const WindowSeed &seedOf(int source)
{
    return Seeds[std::size_t(source)];
}

// For example, numbered("bsSkinEdit", 266) gives "bsSkinEdit266"; prefix is read as Latin-1.
QString numbered(const char *prefix, int number)
{
    return QLatin1String(prefix) + QString::number(number);
}

// A bank or free-market tab: its names are numbered from the source's seeds.
CurrencyTabControls bankTab(int index)
{
    // CurrencyTabTable calls this for indices 1 up to CurrencySourceCount-1; index 0 takes
    // centralBankTab.
    const Sources::Source &source = Sources::At(index);
    const WindowSeed &seed = seedOf(index);
    CurrencyTabControls tab;
    tab.caption = source.caption.toString();
    tab.sheet = numbered("bsSkinTabSheet", seed.sheet);
    tab.tabImage = seed.tabImage;
    tab.updateButton = numbered("bsSkinSpeedButton", seed.updateButton);
    tab.lastUpdateLabel = numbered("bsSkinStdLabel", seed.stampLabel);
    tab.ratePanel = numbered("bsSkinExPanel", seed.ratePanel);
    const int b = seed.editBase;
    tab.rowLabels[0] = numbered("bsSkinStdLabel", seed.rowLabel1);
    // Row 1's pair sits after the twenty boxes of rows 2-11, hence +20 and +21.
    tab.sellBoxes[0] = numbered("bsSkinEdit", b + 20);
    tab.buyBoxes[0] = numbered("bsSkinEdit", b + 21);
    for (int r = 1; r < RateRows; ++r) {
        tab.rowLabels[size_t(r)] = numbered("bsSkinStdLabel", seed.rowLabel2 + r - 1);
        // Index r (r ≥ 1) is display row r+1, so its sell box is b+r-1 and its buy box is ten
        // higher.
        tab.sellBoxes[size_t(r)] = numbered("bsSkinEdit", b + r - 1);
        tab.buyBoxes[size_t(r)] = numbered("bsSkinEdit", b + 10 + r - 1);
    }
    tab.currencyGroup = numbered("bsSkinRadioGroup", seed.currencyGroup);
    tab.decimalsGroup = numbered("bsSkinRadioGroup", seed.decimalsGroup);
    tab.amountEdit = numbered("bsSkinEdit", b + 34);
    tab.calcButton = numbered("bsSkinSpeedButton", seed.calcButton);
    for (int i = 0; i < CalcCurrencyCount; ++i)
        tab.resultBoxes[size_t(i)] = numbered("bsSkinEdit", b + 22 + i);
    return tab;
}

// The central bank's tab has names of its own; its boxes are bound by position
// (the row-1 pair "tl5"/"tl4" holds the euro, the result "eur" the lira).
CurrencyTabControls centralBankTab()
{
    const Sources::Source &source = Sources::At(0);
    const WindowSeed &seed = seedOf(0);
    CurrencyTabControls tab;
    tab.caption = source.caption.toString();
    tab.sheet = numbered("bsSkinTabSheet", seed.sheet);
    tab.tabImage = seed.tabImage;
    tab.updateButton = numbered("bsSkinSpeedButton", seed.updateButton);
    tab.lastUpdateLabel = numbered("bsSkinStdLabel", seed.stampLabel);
    tab.ratePanel = numbered("bsSkinExPanel", seed.ratePanel);
    // Row r's sell box is keys[r] plus '5' and its buy box is keys[r] plus '4', such as us5 and
    // us4 for the second row.
    const char *const keys[RateRows] = {"tl", "us", "sa", "gb", "jp", "ch", "ca", "no", "au", "dk", "se"};
    for (int r = 0; r < RateRows; ++r) {
        tab.rowLabels[size_t(r)] = numbered("bsSkinStdLabel", r == 0 ? seed.rowLabel1 : seed.rowLabel2 + r - 1);
        tab.sellBoxes[size_t(r)] = QLatin1String(keys[r]) + QLatin1Char('5');
        tab.buyBoxes[size_t(r)] = QLatin1String(keys[r]) + QLatin1Char('4');
    }
    tab.currencyGroup = QStringLiteral("RGCurrency");
    tab.decimalsGroup = QStringLiteral("RGDecimals");
    tab.amountEdit = QStringLiteral("EdInput");
    tab.calcButton = QStringLiteral("BtnConvert");
    // Entry i names result box i, bound by position like the rate rows.
    const char *const results[CalcCurrencyCount] = {"eur", "tl", "us", "sa", "gb", "jp", "ch", "cA", "no", "au", "dk", "se"};
    for (int i = 0; i < CalcCurrencyCount; ++i)
        tab.resultBoxes[size_t(i)] = QLatin1String(results[i]);
    return tab;
}

} // namespace

// Indexed by source: entry 0 comes from centralBankTab and the following entries from bankTab. The
// static is built once on first call, and every caller gets the same array.
const std::array<CurrencyTabControls, 12> &CurrencyTabTable()
{
    static const std::array<CurrencyTabControls, 12> table = [] {
        std::array<CurrencyTabControls, 12> tabs;
        tabs[0] = centralBankTab();
        for (int i = 1; i < Sources::CurrencySourceCount; ++i)
            tabs[size_t(i)] = bankTab(i);
        return tabs;
    }();
    return table;
}

// Row texts in grid order, with the euro first, matching the central bank's row-1 pair.
const std::array<RateGridRow, RateRows> &RateGridRows()
{
    static const std::array<RateGridRow, RateRows> rows{{
        {QStringLiteral("1 EURO"), 10},
        {QStringLiteral("1 AMERİKAN DOLARI"), 0},
        {QStringLiteral("1 SUUDİ ARABİSTAN RİYALI"), 2},
        {QStringLiteral("1 İNGİLİZ STERLİNİ"), 3},
        {QStringLiteral("1 JAPON YENİ"), 4},
        {QStringLiteral("1 İSVİÇRE FRANGI"), 6},
        {QStringLiteral("1 KANADA DOLARI"), 5},
        {QStringLiteral("1 NORVEÇ KRONU"), 7},
        {QStringLiteral("1 AVUSTURALYA DOLARI"), 8},
        {QStringLiteral("1 DANİMARKA KRONU"), 9},
        {QStringLiteral("1 İSVEÇ KRONU"), 11},
    }};
    return rows;
}

const QStringList &CurrencyGroupItems()
{
    static const QStringList items{
        QStringLiteral("TÜRK LİRASI"), QStringLiteral("EURO"), QStringLiteral("AMERİKAN DOLARI"),
        QStringLiteral("SUUDİ ARABİSTAN RİYALI"), QStringLiteral("İNGİLİZ STERLİNİ"), QStringLiteral("JAPON YENİ"),
        QStringLiteral("İSVİÇRE FRANGI"), QStringLiteral("KANADA DOLARI"), QStringLiteral("NORVEÇ KRONU"),
        QStringLiteral("AVUSTURALYA DOLARI"), QStringLiteral("DANİMARKA KRONU"), QStringLiteral("İSVEÇ KRONU"),
    };
    return items;
}

// Names in the order of Sources::CurrencyWordList, converted once on first call.
const QStringList &CurrencySpokenNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Sources::CurrencyWords &words : Sources::CurrencyWordList())
            n.append(words.name.toString());
        return n;
    }();
    return names;
}

// Row i belongs to GoldKinds()[i]. Its label comes from GoldRowLabels because the gold labels
// don't follow a seed, while its boxes use the bank-tab arithmetic from editBase.
const std::array<GoldRow, RateRows> &GoldRows()
{
    static const std::array<GoldRow, RateRows> rows = [] {
        const WindowSeed &seed = seedOf(Sources::Gold);
        std::array<GoldRow, RateRows> r;
        for (int i = 0; i < RateRows; ++i) {
            const Sources::GoldKind &kind = Sources::GoldKinds()[size_t(i)];
            // With editBase 386, row 1 sells in 406 and buys in 407, and the fourth row (i = 3)
            // sells in 388 and buys in 398.
            const int sell = i == 0 ? seed.editBase + 20 : seed.editBase + i - 1;
            r[size_t(i)] = {numbered("bsSkinStdLabel", GoldRowLabels[size_t(i)]), kind.rowText.toString(),
                            numbered("bsSkinEdit", sell), numbered("bsSkinEdit", i == 0 ? sell + 1 : sell + 10),
                            kind.spoken.toString()};
        }
        return r;
    }();
    return rows;
}

// Currency sources are copied from CurrencyTabTable, and gold is built from its seed and GoldRows,
// so the first call builds those tables too. source must lie in [0, Sources::Count).
const SourceControls &ControlsOf(int source)
{
    static const std::array<SourceControls, Sources::Count> all = [] {
        std::array<SourceControls, Sources::Count> c;
        for (int i = 0; i < Sources::CurrencySourceCount; ++i) {
            const CurrencyTabControls &tab = CurrencyTabTable()[size_t(i)];
            // This initialization is positional, so it follows the member order of SourceControls.
            c[size_t(i)] = {tab.caption, tab.sheet, tab.tabImage, tab.updateButton, tab.lastUpdateLabel, tab.ratePanel,
                            tab.sellBoxes, tab.buyBoxes};
        }
        const Sources::Source &gold = Sources::At(Sources::Gold);
        const WindowSeed &seed = seedOf(Sources::Gold);
        SourceControls &g = c[Sources::Gold];
        g.caption = gold.caption.toString();
        g.sheet = numbered("bsSkinTabSheet", seed.sheet);
        g.tabImage = seed.tabImage;
        g.updateButton = numbered("bsSkinSpeedButton", seed.updateButton);
        g.stampLabel = numbered("bsSkinStdLabel", seed.stampLabel);
        g.ratePanel = numbered("bsSkinExPanel", seed.ratePanel);
        for (size_t r = 0; r < RateRows; ++r) {
            g.sellBoxes[r] = GoldRows()[r].sellBox;
            g.buyBoxes[r] = GoldRows()[r].buyBox;
        }
        return c;
    }();
    return all[size_t(source)];
}

// The fuel tab's names are fixed rather than numbered from a seed.
const FuelControls &FuelSheetControls()
{
    static const FuelControls fuel{QStringLiteral("bsSkinTabSheet14"), QStringLiteral("bsSkinComboBox1"),
                                   QStringLiteral("bsSkinSpeedButton25"), QStringLiteral("lv"),
                                   QStringLiteral("lblSehir")};
    return fuel;
}

// Returns the page a named control sits on, or -1 for an unknown name. A currency tab's page is
// its index in CurrencyTabTable, and the map is built once on first call.
int SheetOfControl(const QString &name)
{
    static const QHash<QString, int> pages = [] {
        QHash<QString, int> p;
        // QHash::insert replaces any existing entry, so a name added twice keeps the later page.
        const auto add = [&p](int page, const QString &n) { p.insert(n, page); };
        for (int t = 0; t < int(CurrencyTabTable().size()); ++t) {
            const CurrencyTabControls &tab = CurrencyTabTable()[size_t(t)];
            for (const QString &n : {tab.sheet, tab.updateButton, tab.lastUpdateLabel, tab.ratePanel,
                                     tab.currencyGroup, tab.decimalsGroup, tab.amountEdit, tab.calcButton})
                add(t, n);
            for (size_t r = 0; r < RateRows; ++r) {
                add(t, tab.rowLabels[r]);
                add(t, tab.sellBoxes[r]);
                add(t, tab.buyBoxes[r]);
            }
            for (const QString &n : tab.resultBoxes)
                add(t, n);
        }
        // tarih belongs to page 0, although no table lists it.
        add(0, QStringLiteral("tarih"));
        const SourceControls &gold = ControlsOf(Sources::Gold);
        for (const QString &n : {gold.sheet, gold.updateButton, gold.stampLabel, gold.ratePanel})
            add(GoldSheet, n);
        for (const GoldRow &row : GoldRows()) {
            add(GoldSheet, row.label);
            add(GoldSheet, row.sellBox);
            add(GoldSheet, row.buyBox);
        }
        const FuelControls &fuel = FuelSheetControls();
        for (const QString &n : {fuel.sheet, fuel.cities, fuel.updateButton, fuel.list, fuel.cityLabel})
            add(FuelSheet, n);
        return p;
    }();
    return pages.value(name, -1);
}

// For example, a source with id x gets updateFailure_x, so the names stay distinct as long as the
// ids do.
QString FailureLineName(int source)
{
    return QStringLiteral("updateFailure_") + Sources::At(source).id.toString();
}
