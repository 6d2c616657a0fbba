#include "gui/window/ControlTables.h"

namespace {

QString numbered(const char *prefix, int number)
{
    return QLatin1String(prefix) + QString::number(number);
}

// A bank or free-market tab: its edit boxes are numbered from one base b
// (sell rows 2-11 b.., buy rows 2-11 b+10.., row 1 b+20 and b+21, results b+22.., amount b+34).
struct BankTabSeed
{
    const char16_t *caption;
    int sheet;
    int tabImage;
    int updateButton;
    int lastUpdateLabel;
    int ratePanel;
    int rowLabel1;
    int rowLabel2; // rows 2 to 11 run on from here
    int base;
    int currencyGroup;
    int decimalsGroup;
    int calcButton;
};

constexpr BankTabSeed BankTabs[] = {
    {u"Serbest Piyasa", 2, 25, 16, 108, 25, 107, 97, 246, 15, 16, 17},
    {u"ŞekerBank", 3, 16, 14, 96, 22, 95, 85, 211, 13, 14, 15},
    {u"AkBank", 4, 21, 2, 175, 4, 23, 13, 1, 1, 2, 3},
    {u"İşBankası", 5, 17, 4, 24, 7, 35, 25, 36, 3, 4, 5},
    {u"Garanti", 6, 15, 6, 36, 10, 47, 37, 71, 5, 6, 7},
    {u"YapıKredi", 7, 23, 8, 48, 13, 59, 49, 106, 7, 8, 9},
    {u"Ziraat", 8, 18, 18, 60, 28, 119, 109, 281, 17, 18, 19},
    {u"TEB", 9, 19, 10, 72, 16, 71, 61, 141, 9, 10, 11},
    {u"HalkBank", 10, 20, 20, 120, 31, 131, 121, 316, 19, 20, 21},
    {u"VakıfBank", 11, 27, 12, 84, 19, 83, 73, 176, 11, 12, 13},
    {u"FinansBank", 12, 22, 22, 132, 34, 143, 133, 351, 21, 22, 23},
};

CurrencyTabControls bankTab(const BankTabSeed &seed)
{
    CurrencyTabControls tab;
    tab.caption = QString::fromUtf16(seed.caption);
    tab.sheet = numbered("bsSkinTabSheet", seed.sheet);
    tab.tabImage = seed.tabImage;
    tab.updateButton = numbered("bsSkinSpeedButton", seed.updateButton);
    tab.lastUpdateLabel = numbered("bsSkinStdLabel", seed.lastUpdateLabel);
    tab.ratePanel = numbered("bsSkinExPanel", seed.ratePanel);
    const int b = seed.base;
    tab.rowLabels[0] = numbered("bsSkinStdLabel", seed.rowLabel1);
    tab.sellBoxes[0] = numbered("bsSkinEdit", b + 20);
    tab.buyBoxes[0] = numbered("bsSkinEdit", b + 21);
    for (int r = 1; r < RateRows; ++r) {
        tab.rowLabels[size_t(r)] = numbered("bsSkinStdLabel", seed.rowLabel2 + r - 1);
        tab.sellBoxes[size_t(r)] = numbered("bsSkinEdit", b + r - 1);
        tab.buyBoxes[size_t(r)] = numbered("bsSkinEdit", b + 10 + r - 1);
    }
    tab.currencyGroup = numbered("bsSkinRadioGroup", seed.currencyGroup);
    tab.decimalsGroup = numbered("bsSkinRadioGroup", seed.decimalsGroup);
    tab.amountEdit = numbered("bsSkinEdit", b + 34);
    tab.calcButton = numbered("bsSkinSpeedButton", seed.calcButton);
    for (int i = 0; i < Currencies; ++i)
        tab.resultBoxes[size_t(i)] = numbered("bsSkinEdit", b + 22 + i);
    return tab;
}

// The central bank's tab has names of its own; its boxes are bound by position
// (the row-1 pair "tl5"/"tl4" holds the euro, the result "eur" the lira).
CurrencyTabControls centralBankTab()
{
    CurrencyTabControls tab;
    tab.caption = QStringLiteral("TCMB");
    tab.sheet = QStringLiteral("bsSkinTabSheet1");
    tab.tabImage = 24;
    tab.updateButton = QStringLiteral("bsSkinSpeedButton1");
    tab.lastUpdateLabel = QStringLiteral("bsSkinStdLabel12");
    tab.ratePanel = QStringLiteral("bsSkinExPanel1");
    const char *const keys[RateRows] = {"tl", "us", "sa", "gb", "jp", "ch", "ca", "no", "au", "dk", "se"};
    for (int r = 0; r < RateRows; ++r) {
        tab.rowLabels[size_t(r)] = numbered("bsSkinStdLabel", r + 1);
        tab.sellBoxes[size_t(r)] = QLatin1String(keys[r]) + QLatin1Char('5');
        tab.buyBoxes[size_t(r)] = QLatin1String(keys[r]) + QLatin1Char('4');
    }
    tab.currencyGroup = QStringLiteral("RGCurrency");
    tab.decimalsGroup = QStringLiteral("RGDecimals");
    tab.amountEdit = QStringLiteral("EdInput");
    tab.calcButton = QStringLiteral("BtnConvert");
    const char *const results[Currencies] = {"eur", "tl", "us", "sa", "gb", "jp", "ch", "cA", "no", "au", "dk", "se"};
    for (int i = 0; i < Currencies; ++i)
        tab.resultBoxes[size_t(i)] = QLatin1String(results[i]);
    return tab;
}

} // namespace

const std::array<CurrencyTabControls, 12> &CurrencyTabTable()
{
    static const std::array<CurrencyTabControls, 12> table = [] {
        std::array<CurrencyTabControls, 12> tabs;
        tabs[0] = centralBankTab();
        for (size_t i = 0; i < std::size(BankTabs); ++i)
            tabs[i + 1] = bankTab(BankTabs[i]);
        return tabs;
    }();
    return table;
}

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

const QStringList &CurrencySpokenNames()
{
    static const QStringList names{
        QStringLiteral("Türk Lirası"), QStringLiteral("EURO"), QStringLiteral("ABD Doları"),
        QStringLiteral("Suudi Arabistan Riyali"), QStringLiteral("İngiliz Sterlini"), QStringLiteral("Japon Yeni"),
        QStringLiteral("İsviçre Frangı"), QStringLiteral("Kanada Doları"), QStringLiteral("Norveç Kronu"),
        QStringLiteral("Avustralya Doları"), QStringLiteral("Danimarka Kronu"), QStringLiteral("İsveç Kronu"),
    };
    return names;
}

const std::array<GoldRow, RateRows> &GoldRows()
{
    static const std::array<GoldRow, RateRows> rows{{
        {QStringLiteral("bsSkinStdLabel155"), QStringLiteral("ATA CUMHURİYET"), QStringLiteral("bsSkinEdit406"), QStringLiteral("bsSkinEdit407"), QStringLiteral("Ata Cumhuriyet")},
        {QStringLiteral("bsSkinStdLabel145"), QStringLiteral("ÇEYREK ALTIN"), QStringLiteral("bsSkinEdit386"), QStringLiteral("bsSkinEdit396"), QStringLiteral("Çeyrek Altın")},
        {QStringLiteral("bsSkinStdLabel146"), QStringLiteral("GREMSE ALTIN"), QStringLiteral("bsSkinEdit387"), QStringLiteral("bsSkinEdit397"), QStringLiteral("Gremse Altın")},
        {QStringLiteral("bsSkinStdLabel150"), QStringLiteral("GRAM ALTIN (HAS)"), QStringLiteral("bsSkinEdit388"), QStringLiteral("bsSkinEdit398"), QStringLiteral("Gram Altın (Has)")},
        {QStringLiteral("bsSkinStdLabel149"), QStringLiteral("HAMİT ALTIN"), QStringLiteral("bsSkinEdit389"), QStringLiteral("bsSkinEdit399"), QStringLiteral("Hamit Altın")},
        {QStringLiteral("bsSkinStdLabel151"), QStringLiteral("REŞAT ALTIN"), QStringLiteral("bsSkinEdit390"), QStringLiteral("bsSkinEdit400"), QStringLiteral("Reşat Altın")},
        {QStringLiteral("bsSkinStdLabel147"), QStringLiteral("TAM ALTIN"), QStringLiteral("bsSkinEdit391"), QStringLiteral("bsSkinEdit401"), QStringLiteral("Tam Altın")},
        {QStringLiteral("bsSkinStdLabel153"), QStringLiteral("YARIM ALTIN"), QStringLiteral("bsSkinEdit392"), QStringLiteral("bsSkinEdit402"), QStringLiteral("Yarım Altın")},
        {QStringLiteral("bsSkinStdLabel152"), QStringLiteral("14 AYAR ALTIN"), QStringLiteral("bsSkinEdit393"), QStringLiteral("bsSkinEdit403"), QStringLiteral("14 Ayar Altın")},
        {QStringLiteral("bsSkinStdLabel154"), QStringLiteral("18 AYAR ALTIN"), QStringLiteral("bsSkinEdit394"), QStringLiteral("bsSkinEdit404"), QStringLiteral("18 Ayar Altın")},
        {QStringLiteral("bsSkinStdLabel148"), QStringLiteral("22 AYAR BİLEZİK"), QStringLiteral("bsSkinEdit395"), QStringLiteral("bsSkinEdit405"), QStringLiteral("22 Ayar Bilezik")},
    }};
    return rows;
}
