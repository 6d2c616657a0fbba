#include "historywindow/HistoryCsv.h"

QString TurkishFigure(const QString &stored)
{
    QString text = stored.trimmed();
    text.replace(u'.', u',');
    return text;
}

namespace {

// A field the separator, a quote or a line break would cut is quoted; stored
// figures never hold one, but a damaged file must not shift the columns.
QString field(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QByteArray HistoryCsv(const QList<History::Point> &points)
{
    QString text = QStringLiteral("Tarih;Alış;Satış\r\n");
    for (const History::Point &p : points)
        text += p.stamp.toLocalTime().toString(u"dd.MM.yyyy HH:mm:ss") + u';' + field(TurkishFigure(p.buy)) + u';'
                + field(TurkishFigure(p.sell)) + QStringLiteral("\r\n");
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}
