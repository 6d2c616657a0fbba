#pragma once
#include <QString>
#include <QStringList>

#include <array>

// Names and texts of the main window's controls, one row per tab; the window is
// built from these tables by one routine per kind of tab.

inline constexpr int RateRows = 11;   // EURO first, then USD to SEK
inline constexpr int CalcCurrencyCount = 12; // calculator order: lira first

// The pages of the window: the twelve currency sheets (a sheet's page is its source
// and its calculator), the gold sheet and the fuel sheet.
inline constexpr int SheetCount = 14;
inline constexpr int GoldSheet = 12;
inline constexpr int FuelSheet = 13;

struct CurrencyTabControls
{
    QString caption;
    QString sheet;
    int tabImage = -1;
    QString updateButton;
    QString lastUpdateLabel;
    QString ratePanel;
    std::array<QString, RateRows> rowLabels;
    std::array<QString, RateRows> sellBoxes;
    std::array<QString, RateRows> buyBoxes;
    QString currencyGroup;
    QString decimalsGroup;
    QString amountEdit;
    QString calcButton;
    std::array<QString, CalcCurrencyCount> resultBoxes;
};

// The twelve currency tabs in page order ("TCMB" first).
const std::array<CurrencyTabControls, 12> &CurrencyTabTable();

struct RateGridRow
{
    QString text;  // row label
    int image;     // flag at the left of both boxes
};
const std::array<RateGridRow, RateRows> &RateGridRows();

// Items of every currency group, and the flags beside the result boxes, top to bottom.
const QStringList &CurrencyGroupItems();
// The same currencies as a screen reader should say them (calculator order); the rate
// grid's row r is the calculator's currency r + 1.
const QStringList &CurrencySpokenNames();
inline constexpr std::array<int, CalcCurrencyCount> ResultBoxImages{1, 10, 0, 2, 3, 4, 6, 5, 7, 8, 9, 11};

struct GoldRow
{
    QString label;
    QString text;
    QString sellBox;
    QString buyBox;
    QString spoken; // the kind as a screen reader should say it
};
const std::array<GoldRow, RateRows> &GoldRows();

// What every one of the thirteen sources has on its sheet (page order, gold last).
struct SourceControls
{
    QString caption;
    QString sheet;
    int tabImage = -1;
    QString updateButton;
    QString stampLabel;
    QString ratePanel;
    std::array<QString, RateRows> sellBoxes;
    std::array<QString, RateRows> buyBoxes;
};
const SourceControls &ControlsOf(int source);

// The fuel sheet's names.
struct FuelControls
{
    QString sheet;
    QString cities;
    QString updateButton;
    QString list;
    QString cityLabel; // "Şehir", the city box's buddy
};
const FuelControls &FuelSheetControls();

// The page whose sheet holds the named control (the sheet itself included); -1 for a
// control outside the sheets or a name the tables do not know.
int SheetOfControl(const QString &name);

// The line under a rate or gold sheet's grid that tells of a failed update.
QString FailureLineName(int source);
