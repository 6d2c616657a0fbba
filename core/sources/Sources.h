#pragma once
#include "core/calc/CrossRates.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

// The thirteen sources (twelve currency tabs in page order, "TCMB" first, then the
// gold tab): every fact about them, stated once. The store, the readers, the
// workers and the calculators all come from here; the window's control names are
// the window's own (gui/window/ControlTables).
namespace Sources {

inline constexpr int Count = 13;
inline constexpr int CurrencySourceCount = 12;
inline constexpr int Gold = 12;
inline constexpr int RowCount = 11; // the rows of every sheet's grid

enum class PageKind { Bank, Bulletin, Gold };

// A currency taken from another bank's page.
struct BorrowedPage
{
    QStringView key;  // empty: unused slot
    QStringView path;
};

struct Source
{
    QStringView id;            // short name for scripts: "tcmb", "akbank", "altin"
    QStringView caption;       // tab caption
    QStringView storeWord;     // the store's sections "<word> Alış" and "<word> Satış"
    QStringView stampSection;  // keys "Tarih" and "Saat"
    PageKind kind;
    QStringView pagePath;      // the bank page or the gold page; the bulletin's path follows its date
    int yenDivisor;            // 100: the page quotes 100 yen
    std::array<BorrowedPage, 2> borrowed;
    int worker;                // BMDThread<n>
    bool inGroup;              // member of BMDThreadGroup1
    CrossRates::DefaultSet calcDefaults;

    QString buySection() const { return storeWord.toString() + QStringLiteral(" Alış"); }
    QString sellSection() const { return storeWord.toString() + QStringLiteral(" Satış"); }
    QString stampSectionName() const { return stampSection.toString(); }
    QStringView pathFor(QStringView key) const;
    bool isGold() const { return kind == PageKind::Gold; }
};

const std::array<Source, Count> &All();
inline const Source &At(int index) { return All()[std::size_t(index)]; }
// The source of a short name (any case); -1 for none.
int IndexOfId(QStringView id);

// One of the eleven currencies, in the order of a sheet's rows.
struct Currency
{
    QStringView key;            // store key
    QStringView code;           // ISO code
    QByteArrayView bankName;    // Windows-1254 name on the bank pages
    int bankBuyPosition;        // 1-based in the trimmed text behind the name
    int bankSellPosition;
    QByteArrayView bulletinLabel;
};
const std::array<Currency, RowCount> &RowCurrencies();

struct GoldKind
{
    QStringView key;           // store key
    QStringView shortName;     // for scripts
    QByteArrayView label;      // Windows-1254 label on the gold page
    QStringView rowText;       // the grid's row label
    QStringView spoken;        // as a screen reader should say it
    int buyPosition;
    int sellPosition;
};
const std::array<GoldKind, RowCount> &GoldKinds();

// The twelve currencies of the calculator, the lira first, in the words of a
// Turkish reader: the name ("ABD Doları") and the unit said after an amount
// ("51,614 lira"). The window's spoken names and the command line's both come from here.
struct CurrencyWords
{
    QStringView code;   // ISO code
    QStringView name;
    QStringView unit;
};
const std::array<CurrencyWords, CrossRates::CurrencyCount> &CurrencyWordList();

// A figure as a box shows it ("51.614  TL", "1,234.5678  EUR") as a Turkish
// screen reader must say it: a decimal comma, no grouping, the unit's word
// ("51,614 lira"). decimalSep is the separator the figure was written with; a
// text that is not such a figure comes back as it is, trimmed.
QString SpokenFigure(QStringView shown, QChar decimalSep);

// The store key of row `row` of source `source`.
QStringView ItemKey(int source, int row);

// Pages are asked for in this order of rows, the first row's page first, and the
// first row is the one checked for rates; a run writes its rows in the second
// order. Gold keeps its row order.
inline constexpr std::array<int, RowCount> CurrencyDownloadOrder{1, 0, 8, 2, 3, 4, 5, 6, 7, 9, 10};
inline constexpr std::array<int, RowCount> CurrencyWriteOrder{0, 1, 8, 2, 3, 4, 5, 6, 7, 9, 10};
inline constexpr std::array<int, RowCount> GoldOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// The width of a figure's field on the pages as they are laid out; a reader
// takes the whole number that starts at its position, however long.
inline constexpr int BankValueWidth = 6;
inline constexpr int BulletinBuyPosition = 1;
inline constexpr int BulletinSellPosition = 14;
inline constexpr int BulletinValueWidth = 6;
inline constexpr int GoldValueWidth = 7;
// Restore's stand-in for a missing "Gram Altın (Has)" buy price.
inline constexpr double GoldGramRestoreDefault = 2.425;

// Workers BMDThread1..BMDThread15; 13 and 14 belong to the group but never run.
inline constexpr int WorkerComponents = 15;

} // namespace Sources
