/*
 * Thins a chart's x-ordered points. The x span is split into equal slices, and each slice keeps
 * only its lowest and highest point, in their original order. The newest point is then added if it
 * is not already kept.
 */
#include "historywindow/Thinning.h"

#include <algorithm>

QList<QPointF> ThinnedForChart(const QList<QPointF> &points, qsizetype slices)
{
    // Up to two points per slice could be kept, so at most 2 × slices points gain nothing and are
    // returned whole. For example, 1200 points at 600 slices come back unchanged.
    if (slices < 1 || points.size() <= 2 * slices)
        return points;
    const double first = points.first().x(), span = points.last().x() - first;
    QList<QPointF> out;
    out.reserve(2 * slices + 1);
    qsizetype i = 0;
    for (qsizetype slice = 1; slice <= slices && i < points.size(); ++slice) {
        // The final slice ends exactly at the last x, so rounding in first + span·k/slices cannot
        // leave the newest points out of every slice.
        const double end = slice == slices ? points.last().x() : first + span * double(slice) / double(slices);
        const qsizetype start = i;
        qsizetype low = i, high = i;
        for (; i < points.size() && points[i].x() <= end; ++i) {
            if (points[i].y() < points[low].y())
                low = i;
            if (points[i].y() > points[high].y())
                high = i;
        }
        if (i == start)
            continue; // a slice without points
        if (low == high) {
            out.append(points[low]);
        } else {
            out.append(points[std::min(low, high)]);
            out.append(points[std::max(low, high)]);
        }
    }
    // The newest point is always drawn: the chart ends where the "last" label says.
    if (out.last() != points.last())
        out.append(points.last());
    return out;
}
