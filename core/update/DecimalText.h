#pragma once
#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// A plain decimal figure ("20.2286", "3.152", "1234": digits and at most one
// '.') divided by a power of ten (1, 10, 100, ...) by moving its point, so that
// no digit is lost to binary floating point: "20.2286" / 100 is "0.202286".
// The result has no trailing zeros after the point, no trailing '.' and a
// single "0" before a leading point. Nothing for a figure that is not plain or
// a unit that is not a positive power of ten.
std::optional<QByteArray> DividedByUnit(QByteArrayView figure, int unit);
