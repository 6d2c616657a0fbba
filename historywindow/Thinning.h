#pragma once
#include <QList>
#include <QPointF>

// At most two points per slice of time (x), the slice's lowest and highest in
// their order, and always the last point: a chart a few hundred pixels wide looks
// the same, and Qt Charts lays out and strokes every point it is given, which for
// a year of quarter hours takes far longer than reading them. Points in x order;
// fewer than two per slice are returned as they are.
QList<QPointF> ThinnedForChart(const QList<QPointF> &points, qsizetype slices = 600);
