/*
 * Steps the readers share: composing the update stamp text, cutting an item's buy and sell numbers
 * from behind its name on a page, and turning page bytes into text or long double.
 */
#include "core/update/ReaderSteps.h"

#include "core/util/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/util/Win1254.h"
#include "core/update/PageText.h"

namespace ReaderSteps {

QString StampText(QDate date, QTime time)
{
    return QStringLiteral("Son Güncelleme Tarihi : ") + ShortDateText(date) + QStringLiteral(" Saat : ") + LongTimeText(time);
}

Figures CutFigures(QByteArrayView page, QByteArrayView name, qsizetype buyPosition, qsizetype sellPosition)
{
    Figures out;
    const qsizetype found = PageText::FindFirst(page, name);
    if (found == 0)
        return out;
    out.nameFound = true;
    // found is the name's 1-based position, so found plus the name's size is the first byte behind
    // it.
    const QByteArrayView behind = PageText::CutFrom(page, found + name.size());
    const QByteArrayView text = PageText::Trim(behind);
    // Where the trimmed text starts in the page, for the numbers' offsets.
    const qsizetype start = behind.empty() ? 0 : (text.data() - page.data());
    out.buy = PageText::TakeNumber(text, buyPosition);
    out.sell = PageText::TakeNumber(text, sellPosition);
    if (!out.buy.text.isEmpty())
        out.buyOffset = start + buyPosition - 1;
    if (!out.sell.text.isEmpty())
        out.sellOffset = start + sellPosition - 1;
    return out;
}

long double WideFigure(QByteArrayView value)
{
    // The bytes are read as Windows-1254 text and parsed with '.' as the decimal mark. On failure
    // the exception message carries the raw bytes.
    const std::optional<long double> number = ParseLongDouble(Text(value), u'.');
    if (!number)
        throw PageValueError("not a number: " + value.toByteArray().toStdString());
    return *number;
}

QString Text(QByteArrayView value)
{
    return FromWin1254(value);
}

} // namespace ReaderSteps
