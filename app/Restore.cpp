/*
 * Fills the main window at start-up from one snapshot of the rate store. For each of the 13 stored
 * tabs it reads eleven sell and eleven buy figures into named edit boxes. Next it sets each
 * calculator tab's base and decimals groups and recalculates it. Last it writes each tab's date
 * and time into its label. StoredTab ties a source's store sections to its box and label names.
 * numberedTab derives those names from a base number, and restoreDefault supplies the value used
 * when a figure is missing.
 */
#include "app/Hooks.h"

#include "app/Controls.h"
#include "app/FormMain.h"
#include "calc/CalcBinding.h"
#include "calc/CrossRates.h"
#include "store/DecimalSeparator.h"
#include "store/RateStore.h"

#include <QLabel>

#include <array>
#include <exception>

namespace {

// One row per key: the eleven currencies or the eleven gold kinds.
constexpr std::size_t RowCount = 11;

// One tab's stored figures: which section fills which column of its grid.
struct StoredTab
{
    QString sellSection;
    QString buySection;
    QString stampSection;
    QString label;                           // last-update label
    std::array<QString, RowCount> sellBoxes; // grid rows, top to bottom
    std::array<QString, RowCount> buyBoxes;
    // Selects the gold keys over the currency keys, and makes the tab eligible for the one
    // non-zero default in restoreDefault.
    bool gold = false;
};

QString editName(int number)
{
    // For example, 20 gives bsSkinEdit20.
    return QStringLiteral("bsSkinEdit") + QString::number(number);
}

// The free-market and bank grids number their edits from a base b: rows 2 to 11
// are b to b+9 (sell) and b+10 to b+19 (buy), row 1 is b+20 (sell) and b+21 (buy).
StoredTab numberedTab(const QString &source, const QString &stampSection, int label, int b)
{
    StoredTab t;
    t.sellSection = source + QStringLiteral(" Satış");
    t.buySection = source + QStringLiteral(" Alış");
    t.stampSection = stampSection;
    t.label = QStringLiteral("bsSkinStdLabel") + QString::number(label);
    // With b = 246, row 1 is bsSkinEdit266 and bsSkinEdit267, row 2 is bsSkinEdit246 and
    // bsSkinEdit256, and row 11 is bsSkinEdit255 and bsSkinEdit265.
    t.sellBoxes[0] = editName(b + 20);
    t.buyBoxes[0] = editName(b + 21);
    for (std::size_t r = 1; r < RowCount; ++r) {
        t.sellBoxes[r] = editName(b + int(r) - 1);
        t.buyBoxes[r] = editName(b + 10 + int(r) - 1);
    }
    return t;
}

// Source order of the store's own tables; nothing depends on it.
std::array<StoredTab, 13> storedTabs()
{
    StoredTab tcmb;
    tcmb.sellSection = QStringLiteral("Merkez Bankası Satış");
    tcmb.buySection = QStringLiteral("Merkez Bankası Alış");
    tcmb.stampSection = QStringLiteral("Son Güncelleme");
    tcmb.label = QStringLiteral("bsSkinStdLabel12");
    // Row 1 holds the euro although its boxes are named "tl".
    const char *const codes[RowCount] = {"tl", "us", "sa", "gb", "jp", "ch", "ca", "no", "au", "dk", "se"};
    for (std::size_t r = 0; r < RowCount; ++r) {
        // Sell boxes end in 5 and buy boxes in 4, for example us5 and us4.
        tcmb.sellBoxes[r] = QLatin1StringView(codes[r]) + QLatin1Char('5');
        tcmb.buyBoxes[r] = QLatin1StringView(codes[r]) + QLatin1Char('4');
    }

    StoredTab gold;
    gold.sellSection = QStringLiteral("Altın Satış");
    gold.buySection = QStringLiteral("Altın Alış");
    gold.stampSection = QStringLiteral("Altın Son Güncelleme");
    gold.label = QStringLiteral("bsSkinStdLabel144");
    gold.gold = true;
    // The same layout numberedTab gives for base 386: row 1 is 406 and 407, and rows 2 to 11 are
    // 386 to 395 (sell) and 396 to 405 (buy).
    const int goldSell[RowCount] = {406, 386, 387, 388, 389, 390, 391, 392, 393, 394, 395};
    const int goldBuy[RowCount] = {407, 396, 397, 398, 399, 400, 401, 402, 403, 404, 405};
    for (std::size_t r = 0; r < RowCount; ++r) {
        gold.sellBoxes[r] = editName(goldSell[r]);
        gold.buyBoxes[r] = editName(goldBuy[r]);
    }

    // The bases are 35 apart and each numbered tab spans 22 edits (1 to 22, 36 to 57, and so on up
    // to 351 to 372), so no two tabs name the same box, and the gold tab follows at 386.
    return {
        tcmb,
        numberedTab(QStringLiteral("Serbest Piyasa"), QStringLiteral("SerbestPiyasa Son Güncelleme"), 108, 246),
        numberedTab(QStringLiteral("Garanti"), QStringLiteral("Garanti Son Güncelleme"), 36, 71),
        numberedTab(QStringLiteral("ŞekerBank"), QStringLiteral("ŞekerBank Son Güncelleme"), 96, 211),
        numberedTab(QStringLiteral("AkBank"), QStringLiteral("AkBank Son Güncelleme"), 175, 1),
        numberedTab(QStringLiteral("İşBank"), QStringLiteral("İşBank Son Güncelleme"), 24, 36),
        numberedTab(QStringLiteral("YapıKredi"), QStringLiteral("YapıKredi Son Güncelleme"), 48, 106),
        numberedTab(QStringLiteral("Ziraat"), QStringLiteral("Ziraat Son Güncelleme"), 60, 281),
        numberedTab(QStringLiteral("Teb"), QStringLiteral("Teb Son Güncelleme"), 72, 141),
        numberedTab(QStringLiteral("HalkBank"), QStringLiteral("HalkBank Son Güncelleme"), 120, 316),
        numberedTab(QStringLiteral("VakıfBank"), QStringLiteral("VakıfBank Son Güncelleme"), 84, 176),
        numberedTab(QStringLiteral("FinansBank"), QStringLiteral("FinansBank Son Güncelleme"), 132, 351),
        gold,
    };
}

// Keys of the grid rows, top to bottom.
const std::array<QString, RowCount> &currencyKeys()
{
    // Built on the first call only. Row r takes Currencies[r + 1], so the table's entry 0 never
    // becomes a grid key.
    static const std::array<QString, RowCount> keys = [] {
        std::array<QString, RowCount> k;
        for (std::size_t r = 0; r < RowCount; ++r)
            k[r] = QString::fromUtf16(CrossRates::Currencies[r + 1].key);
        return k;
    }();
    return keys;
}

const std::array<QString, RowCount> &goldKeys()
{
    static const std::array<QString, RowCount> keys = {
        QStringLiteral("Ata Cumhuriyet"), QStringLiteral("Çeyrek Altın"), QStringLiteral("Gremse Altın"),
        QStringLiteral("Gram Altın (Has)"), QStringLiteral("Hamit Altın"), QStringLiteral("Reşat Altın"),
        QStringLiteral("Tam Altın"), QStringLiteral("Yarım Altın"), QStringLiteral("14 Ayar Altın"),
        QStringLiteral("18 Ayar Altın"), QStringLiteral("22 Ayar Bilezik")};
    return keys;
}

double restoreDefault(const StoredTab &tab, const QString &section, const QString &key)
{
    // This is the fallback handed to ReadFloat. Only the gold tab's buy section for Gram Altın
    // (Has) gets 2.425; every other case gets 0.
    if (tab.gold && section == tab.buySection && key == QLatin1StringView("Gram Altın (Has)"))
        return 2.425;
    return 0;
}

} // namespace

void RestoreStoredRates(TFormMain &form)
{
    // One access for everything shown here; a folder that cannot be used safely
    // shows the defaults and the start goes on.
    RateStoreSnapshot store;
    // A std::exception from Snapshot is swallowed, and store keeps its default-constructed state
    // for every read below.
    try {
        store = RateStore::Default().Snapshot();
    } catch (const std::exception &) {
    }

    // Read once and handed to every FormatFixed4 call in the loop.
    const QChar decimalSep = DecimalSeparator();
    const QString suffix = QStringLiteral("  TL");
    const std::array<StoredTab, 13> tabs = storedTabs();
    for (const StoredTab &tab : tabs) {
        const auto &keys = tab.gold ? goldKeys() : currencyKeys();
        const auto fill = [&](const QString &section, const std::array<QString, RowCount> &boxes) {
            for (std::size_t r = 0; r < RowCount; ++r) {
                const double value = store.ReadFloat(section, keys[r], restoreDefault(tab, section, keys[r]));
                const QString number = CrossRates::FormatFixed4(value, decimalSep);
                // An empty formatted number is shown as it is; any other gets two spaces and TL
                // appended.
                form.control<TImageEdit>(boxes[r])->setText(number.isEmpty() ? number : number + suffix);
            }
        };
        // Sell boxes are filled before buy boxes, each pass going through all eleven rows.
        fill(tab.sellSection, tab.sellBoxes);
        fill(tab.buySection, tab.buyBoxes);
    }

    // "TCMB", "Serbest Piyasa", "Garanti", "ŞekerBank", "AkBank", "İşBankası", … in page-order indexes.
    static constexpr int calcOrder[CrossRates::CalcTabCount] = {0, 1, 5, 2, 3, 4, 6, 7, 8, 9, 10, 11};
    // Each calculator tab from 0 to 11 is visited once, with tab 5 third.
    for (const int calcTab : calcOrder) {
        const CalcControlNames &names = CalcControls(calcTab);
        form.control<TRadioGroup>(names.baseGroup)->setItemIndex(0);
        form.control<TRadioGroup>(names.decimalsGroup)->setItemIndex(3);
        // setItemIndex does not emit itemClicked, so the calculation is started here, after both
        // groups are set.
        CalcCrossRates(form, calcTab);
    }

    for (const StoredTab &tab : tabs) {
        // Runs after all calculations. Each tab reads Tarih and Saat from its own stamp section.
        const QString date = store.ReadString(tab.stampSection, u"Tarih");
        const QString time = store.ReadString(tab.stampSection, u"Saat");
        form.control<QLabel>(tab.label)->setText(QStringLiteral("Son Güncelleme Tarihi : ") + date
                                                 + QStringLiteral(" Saat : ") + time);
    }
}
