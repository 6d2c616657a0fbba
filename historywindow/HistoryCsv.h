#pragma once
#include "core/history/History.h"

#include <QByteArray>
#include <QList>

// A series as CSV for a spreadsheet set to Turkish (core/csv/PeopleCsv.h): UTF-8 with a byte order mark
// (without it the letters of the header come out wrong), ';' between fields, the
// decimal comma, local dates as dd.MM.yyyy HH:mm:ss, lines ended by CRLF.
QByteArray HistoryCsv(const QList<History::Point> &points);

// A stored figure with the decimal comma, its digits as they were stored.
QString TurkishFigure(const QString &stored);
