#pragma once
#include <QChar>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

class RateStoreSnapshot;

// The cross-rate calculator without its widgets: the currency list, the default
// rates, the arithmetic and the number patterns of the result and rate boxes.
namespace CrossRates {

inline constexpr int CurrencyCount = 12;  // the lira (index 0) and eleven stored currencies
inline constexpr int CalcTabCount = 12;

struct Currency
{
    const char16_t *itemText;  // item of the base-currency group
    const char16_t *key;       // store key; nullptr for the lira, whose rate is always 1
    const char16_t *suffix;    // follows the number in the result box
};
// Index = base-group item index = position of the result box, top to bottom.
extern const std::array<Currency, CurrencyCount> CalcCurrencies;

enum class DefaultSet { A, B };
// The default of currency index 1 to 11 (index 0 gives 1).
double DefaultRate(DefaultSet set, int index);

// Rates of index 0 to 11 in lira for one unit; [0] is 1.
using Rates = std::array<long double, CurrencyCount>;
Rates ReadRates(const RateStoreSnapshot &store, QStringView section, DefaultSet defaults);

// One run's twelve result texts, or nullopt when amountText is not a number.
// baseIndex -1 (nothing chosen) counts as the lira; decimalsIndex 0 to 3 means
// at most 1 to 4 decimals.
std::optional<std::array<QString, CurrencyCount>>
ResultTexts(const Rates &rates, QStringView amountText, int baseIndex, int decimalsIndex,
            QChar decimalSep, QChar groupSep);

// The patterns "#,###,##0.#" to "#,###,##0.####" (decimals 1 to 4): grouped
// integer part, at most `decimals` decimals rounded half away from zero, trailing
// zeros and a bare separator dropped. Empty for a value that is not finite.
QString FormatPattern(long double value, int decimals, QChar decimalSep, QChar groupSep);

// The pattern "0.0000": no grouping, exactly four decimals, half away from zero.
// Empty for a value that is not finite.
QString FormatFixed4(long double value, QChar decimalSep);

// The thousands separator of the regional settings (the default QLocale), or ","
// where that would be mistaken for the decimal separator.
QChar GroupSeparator(QChar decimalSep);

} // namespace CrossRates
