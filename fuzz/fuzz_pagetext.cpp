// The readers' text steps on any page: finding, cutting, trimming, taking a
// fixed width and converting the figure. Only a PageValueError may come out.
#include "FuzzCommon.h"

#include "core/update/PageText.h"
#include "core/update/ReaderSteps.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const qsizetype position = input.ConsumeIntegralInRange<qsizetype>(-3, 300);
    const qsizetype count = input.ConsumeIntegralInRange<qsizetype>(-3, 40);
    const int divisor = input.ConsumeBool() ? 100 : 1;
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

    try {
        ReaderSteps::Figure(value);
        ReaderSteps::Text(value);
        const QByteArray unit = ReaderSteps::PerUnit(value, divisor);
        // What the reader stores for the yen must read as a figure again.
        ReaderSteps::Figure(unit);
    } catch (const PageValueError &) {
    }
    return 0;
}
