#pragma once
#include "core/store/Sources.h"
#include <QByteArrayView>
#include <QStringView>
#include <array>

// The data that drives the three readers. Page names and labels are the
// Windows-1254 bytes the pages carry; sections and keys are the store's texts.

// One currency of the bank and free-market pages, in download order.
struct BankCurrency
{
    QByteArrayView name;   // searched in the page
    QStringView key;       // store key
    int buyPosition;       // 1-based in the trimmed text behind the name
    int sellPosition;
    int sellEditOffset;    // sell edit bsSkinEdit<n + offset>, n the reader's edit base
    int buyEditOffset;
};
inline constexpr int BankValueWidth = 6;
extern const std::array<BankCurrency, 11> BankCurrencies;

// Trend images and store writes go in this order (indexes into BankCurrencies);
// the edits are filled in the tab's row order.
extern const std::array<int, 11> BankTrendOrder;
extern const std::array<int, 11> BankRowOrder;

// A currency whose copies come from another bank's page.
struct ForeignPage
{
    QStringView key;  // empty: unused slot
    QStringView path;
};

// One of the eleven bank and free-market readers (row 0..10 = BMDThread1..11).
struct BankReaderRow
{
    QStringView tab;
    QStringView pagePath;
    QStringView label;          // last-update label
    int editBase;
    QStringView decimalsGroup;
    int jpyDivisor;             // 100: the page quotes 100 yen
    int calcTab;                // page order of the currency tabs, TCMB = 0; also its store source
    std::array<ForeignPage, 2> foreign;

    QStringView pathFor(QStringView key) const;
    const StoreSource &source() const { return StoreSources()[std::size_t(calcTab)]; }
};
extern const std::array<BankReaderRow, 11> BankReaderRows;

// The central bank bulletin, in the order of trend images, writes and edits.
struct TcmbCurrency
{
    QByteArrayView label;
    QStringView key;
    QStringView buyEdit;
    QStringView sellEdit;
};
inline constexpr int TcmbBuyPosition = 1;
inline constexpr int TcmbSellPosition = 14;
inline constexpr int TcmbValueWidth = 6;
extern const std::array<TcmbCurrency, 11> TcmbCurrencies;
// Download order after the first (US dollar buy) copy: indexes into TcmbCurrencies.
extern const std::array<int, 11> TcmbDownloadOrder;

// The gold kinds: the name is the page label (bytes) and the store key (text).
struct GoldKind
{
    QByteArrayView label;
    QStringView key;
    QStringView buyEdit;
    QStringView sellEdit;
    int buyPosition;
    int sellPosition;
    double trendDefault;  // assumed stored buy price while the store holds none
};
inline constexpr int GoldValueWidth = 7;
extern const std::array<GoldKind, 11> GoldKinds;
