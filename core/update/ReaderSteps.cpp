#include "core/update/ReaderSteps.h"

#include "core/store/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/store/Win1254.h"
#include "core/update/PageText.h"

namespace ReaderSteps {

QString StampText(QDate date, QTime time)
{
    return QStringLiteral("Son Güncelleme Tarihi : ") + ShortDateText(date) + QStringLiteral(" Saat : ") + LongTimeText(time);
}

Figures CutFigures(QByteArrayView buyCopy, QByteArrayView sellCopy, QByteArrayView name,
                   qsizetype buyPosition, qsizetype sellPosition, qsizetype width)
{
    const qsizetype p = PageText::NameEnd(sellCopy, name);
    return {PageText::Take(PageText::Trim(PageText::CutFrom(buyCopy, p)), buyPosition, width),
            PageText::Take(PageText::Trim(PageText::CutFrom(sellCopy, p)), sellPosition, width)};
}

double Figure(QByteArrayView value)
{
    // Page figures always carry '.', whatever the process-wide separator says.
    const std::optional<double> number = ParseNumber(Text(value), u'.');
    if (!number)
        throw PageValueError("not a number: " + value.toByteArray().toStdString());
    return *number;
}

long double WideFigure(QByteArrayView value)
{
    const std::optional<long double> number = ParseLongDouble(Text(value), u'.');
    if (!number)
        throw PageValueError("not a number: " + value.toByteArray().toStdString());
    return *number;
}

QByteArray PerUnit(QByteArrayView value, int divisor)
{
    return FormatGeneral(Figure(value) / divisor, u'.').toLatin1();
}

QString Text(QByteArrayView value)
{
    return FromWin1254(value);
}

} // namespace ReaderSteps
