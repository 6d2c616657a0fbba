// The readers' text steps on any page: finding, cutting, trimming, taking the
// whole number at a position and dividing it by its unit. Only a PageValueError
// may come out, a number is taken from where it stands, and dividing loses no digit.
#include "FuzzCommon.h"

#include "core/util/NumberSyntax.h"
#include "core/update/DecimalText.h"
#include "core/update/PageText.h"
#include "core/update/ReaderSteps.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The significant digits of a plain decimal: without the point, the zeros in
// front and the zeros behind. Dividing by a power of ten must keep them all.
QByteArray Significant(QByteArrayView figure)
{
    QByteArray digits;
    for (const char c : figure)
        if (c != '.')
            digits.append(c);
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == '0')
        ++first;
    qsizetype last = digits.size();
    while (last > first && digits[last - 1] == '0')
        --last;
    return digits.mid(first, last - first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const qsizetype position = input.ConsumeIntegralInRange<qsizetype>(-3, 300);
    const qsizetype count = input.ConsumeIntegralInRange<qsizetype>(-3, 40);
    static const int units[] = {1, 10, 100, 1000};
    const int unit = units[input.ConsumeIntegralInRange<int>(0, 3)];
    const QByteArray name = QByteArray::fromStdString(input.ConsumeRandomLengthString(24));
    const QByteArray page = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    const qsizetype found = PageText::FindFirst(page, name);
    if (found < 0 || found > page.size() + 1 || (found > 0 && page.mid(found - 1, name.size()) != name))
        Fuzz::Fail("FindFirst out of place");
    const qsizetype p = PageText::NameEnd(page, name);
    const auto cut = PageText::CutFrom(page, p);
    if (cut.size() != qMax<qsizetype>(0, page.size() - qMax<qsizetype>(p, 1)))
        Fuzz::Fail("CutFrom length");
    const auto trimmed = PageText::Trim(cut);
    if (!trimmed.isEmpty() && (uchar(trimmed.front()) <= 32 || uchar(trimmed.back()) <= 32))
        Fuzz::Fail("Trim left a blank");
    const QByteArray value = PageText::Take(trimmed, position, count);
    if (value.size() > qMax<qsizetype>(count, 0) || (!value.isEmpty() && QByteArrayView(trimmed).sliced(position - 1, value.size()) != value))
        Fuzz::Fail("Take out of place");

    // The whole number: where it stands, digits and at most one point between
    // digits, and ended where the next byte could not carry it on.
    const PageText::Number number = PageText::TakeNumber(trimmed, position);
    const QByteArray &text = number.text;
    if (text.isEmpty()) {
        if (number.complete || number.runsOn)
            Fuzz::Fail("an empty number said complete or running on");
        if (position >= 1 && position <= trimmed.size() && IsDigit(trimmed[position - 1]))
            Fuzz::Fail("a digit at the position gave no number");
        return 0;
    }
    const qsizetype end = position - 1 + text.size();
    if (QByteArrayView(trimmed).sliced(position - 1, text.size()) != text)
        Fuzz::Fail("TakeNumber out of place");
    if (!IsDigit(text.front()) || !IsDigit(text.back()) || text.count('.') > 1)
        Fuzz::Fail("TakeNumber took more than a plain number", QString::fromLatin1(text.toHex()));
    for (const char c : text)
        if (!IsDigit(c) && c != '.')
            Fuzz::Fail("TakeNumber took a byte that is no digit", QString::fromLatin1(text.toHex()));
    // A point as the text's last byte may have lost its decimals to the cut.
    const bool cutBehind = end == trimmed.size() || (end + 1 == trimmed.size() && trimmed[end] == '.');
    if (number.complete == cutBehind)
        Fuzz::Fail("complete does not tell the text's end");
    if (number.complete && IsDigit(trimmed[end]))
        Fuzz::Fail("the number stopped before a digit");
    if (number.complete && !number.runsOn && !text.contains('.') && trimmed[end] == '.' && end + 1 < trimmed.size()
        && IsDigit(trimmed[end + 1]))
        Fuzz::Fail("the number stopped before its decimals");

    // Only a number past what a double holds may be refused.
    const bool holdable = text.size() <= 300;
    try {
        const long double figure = ReaderSteps::WideFigure(text);
        if (!(figure >= 0))
            Fuzz::Fail("a plain number read negative");
        ReaderSteps::Text(text);
    } catch (const PageValueError &) {
        if (holdable)
            Fuzz::Fail("a plain number did not read", QString::fromLatin1(text));
    }
    const std::optional<QByteArray> perUnit = DividedByUnit(text, unit);
    if (!perUnit)
        Fuzz::Fail("a plain number was not divided");
    if (Significant(*perUnit) != Significant(text))
        Fuzz::Fail("dividing lost or made a digit", QString::fromLatin1(text + " / " + QByteArray::number(unit) + " = " + *perUnit));
    // What the reader stores for the yen must read as a figure again.
    try {
        ReaderSteps::WideFigure(*perUnit);
    } catch (const PageValueError &) {
        if (holdable)
            Fuzz::Fail("a figure per unit did not read", QString::fromLatin1(*perUnit));
    }
    if (perUnit->startsWith('.') || perUnit->endsWith('.') || (perUnit->contains('.') && perUnit->endsWith('0')))
        Fuzz::Fail("a figure per unit with a bare point or a trailing zero", QString::fromLatin1(*perUnit));
    return 0;
}
