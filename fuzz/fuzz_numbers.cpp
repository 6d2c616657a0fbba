// The amount and stored-value parser and the number formatters: a parsed number
// is finite, its general text reads back as the same text, and the calculator's
// patterns show it within their rounding.
#include "FuzzCommon.h"

#include "core/calc/CrossRates.h"
#include "core/util/NumberSyntax.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>

namespace {

// Strips the group separators, parses the text back with the same decimal separator and fails when
// it strays from the value by more than half a unit of the last decimal.
void CheckPattern(const QString &text, double value, int decimals, QChar decimalSep, QChar groupSep)
{
    if (text.isEmpty())
        Fuzz::Fail("no text for a finite value", QString::number(value, 'g', 17));
    QString plain = text;
    // A null group separator means the text was made without grouping.
    if (!groupSep.isNull())
        plain.remove(groupSep);
    const std::optional<double> back = ParseNumber(plain, decimalSep);
    // For two decimals and the value 1234.5 this gives 0.5 × 0.01 × 1.000001 ≈ 0.005000005 plus
    // 1234.5 × 4e-16 ≈ 4.9e-13 for the double's own error.
    const double allowed = 0.5 * std::pow(10.0, -decimals) * 1.000001 + std::fabs(value) * 4e-16;
    if (!back || std::fabs(*back - value) > allowed)
        Fuzz::Fail("pattern text is not the value", text + QStringLiteral(" for ") + QString::number(value, 'g', 17));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool comma = input.ConsumeBool();
    const QChar decimalSep = comma ? u',' : u'.';
    // The second bool either turns grouping off or picks the separator that is not the decimal
    // one: "." beside ",", "," beside ".".
    const QChar groupSep = input.ConsumeBool() ? QChar() : (comma ? QChar(u'.') : QChar(u','));
    const int base = input.ConsumeIntegralInRange(-2, 13);
    const int decimalsIndex = input.ConsumeIntegralInRange(-1, 4);
    CrossRates::Rates rates{};
    // Only rates[0] is fixed at 1; the others come from the input or are i × 1.37, so rates[2] is
    // 2.74.
    rates[0] = 1;
    const bool storedRates = input.ConsumeBool();
    for (std::size_t i = 1; i < rates.size(); ++i)
        rates[i] = storedRates ? input.ConsumeFloatingPoint<double>() : double(i) * 1.37;
    const QString text = QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRemainingBytesAsString()));

    // The texts are thrown away; this call only has to return without crashing for any rates, base
    // and index in the ranges drawn above.
    CrossRates::ResultTexts(rates, text, base, decimalsIndex, decimalSep, groupSep);

    const std::optional<double> number = ParseNumber(text, decimalSep);
    // The wide reading takes the same texts; only its range and precision are larger.
    const std::optional<long double> wide = ParseLongDouble(text, decimalSep);
    // The absolute 1e-300 keeps the check meaningful when the wide reading is zero.
    if (number && (!wide || std::fabs(*wide - *number) > std::fabs(*wide) * 1e-15L + 1e-300L))
        Fuzz::Fail("the long double reading differs", text);
    if (!number)
        return 0;
    if (!std::isfinite(*number))
        Fuzz::Fail("parsed a number that is not finite", text);
    const QString general = FormatGeneral(*number, decimalSep);
    const std::optional<double> again = ParseNumber(general, decimalSep);
    // The general text must be a fixed point: formatted, parsed and formatted again, it comes out
    // the same.
    if (!again || FormatGeneral(*again, decimalSep) != general)
        Fuzz::Fail("general text does not read back", text + QStringLiteral(" -> ") + general);
    if (std::fabs(*again - *number) > std::fabs(*number) * 1e-14)
        Fuzz::Fail("general text is not the value", text + QStringLiteral(" -> ") + general);
    for (int decimals = 1; decimals <= 4; ++decimals)
        CheckPattern(CrossRates::FormatPattern(*number, decimals, decimalSep, groupSep), *number, decimals, decimalSep, groupSep);
    const QString fixed = CrossRates::FormatFixed4(*number, decimalSep);
    // FormatFixed4 takes no group separator, so its text is parsed without removing any.
    CheckPattern(fixed, *number, 4, decimalSep, QChar());
    // Four decimals put the separator fifth from the end: "0.1234" has six characters with "." at
    // index 1.
    if (fixed.size() < 6 || fixed[fixed.size() - 5] != decimalSep)
        Fuzz::Fail("not four decimals", fixed);
    return 0;
}
