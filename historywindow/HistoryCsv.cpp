/*
 * Turns each point into a PeopleCsv row of stamp, buy and sell under a fixed Turkish header;
 * TurkishFigure passes through PeopleCsv's figure form.
 */
#include "historywindow/HistoryCsv.h"

#include "core/csv/PeopleCsv.h"

QString TurkishFigure(const QString &stored)
{
    return PeopleCsv::Figure(stored);
}

QByteArray HistoryCsv(const QList<History::Point> &points)
{
    QList<QStringList> rows;
    for (const History::Point &p : points)
        rows.append({PeopleCsv::Stamp(p.stamp), PeopleCsv::Figure(p.buy), PeopleCsv::Figure(p.sell)});
    return PeopleCsv::Document({QStringLiteral("Tarih"), QStringLiteral("Alış"), QStringLiteral("Satış")}, rows);
}
