/*
 * Divides decimal text by a power of ten without arithmetic. The unit becomes its exponent, and
 * the digits are gathered while the point's place is remembered. That place then moves left by the
 * exponent, with zeros padded in front if it passes the first digit. Finally, leading zeros of the
 * whole part and trailing zeros of the fraction are dropped.
 */
#include "core/update/DecimalText.h"

namespace {

// The exponent of a positive power of ten, or -1.
int TenExponent(int unit)
{
    if (unit <= 0)
        return -1;
    int exponent = 0;
    // For 100 the loop leaves unit 1 and exponent 2. For 120 it stops at 12, which is not 1, so
    // the result is -1.
    for (; unit % 10 == 0; unit /= 10)
        ++exponent;
    return unit == 1 ? exponent : -1;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<QByteArray> DividedByUnit(QByteArrayView figure, int unit)
{
    const int shift = TenExponent(unit);
    if (shift < 0)
        return std::nullopt;

    QByteArray digits;
    digits.reserve(figure.size() + shift + 1);
    qsizetype point = -1; // digits before the point
    for (const char c : figure) {
        if (IsDigit(c))
            digits.append(c);
        else if (c == '.' && point < 0)
            point = digits.size();
        else
            return std::nullopt;
    }
    if (digits.isEmpty())
        return std::nullopt;
    if (point < 0)
        point = digits.size();

    point -= shift;
    // For "3.152" and unit 1000, the digits are "3152" and point is 1. Point minus 3 is -2, so
    // "00" is prepended and the result is "0.003152".
    if (point < 0) {
        digits.prepend(QByteArray(-point, '0'));
        point = 0;
    }

    QByteArrayView whole = QByteArrayView(digits).first(point);
    QByteArrayView fraction = QByteArrayView(digits).sliced(point);
    while (!whole.isEmpty() && whole.front() == '0')
        whole = whole.sliced(1);
    while (!fraction.isEmpty() && fraction.back() == '0')
        fraction.chop(1);

    QByteArray result = whole.isEmpty() ? QByteArray("0") : whole.toByteArray();
    if (!fraction.isEmpty())
        result += '.' + fraction.toByteArray();
    return result;
}
