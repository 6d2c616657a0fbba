#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// CSV for people: what a spreadsheet set to Turkish opens right with a double
// click. UTF-8 with a byte order mark (without it the header's letters come out
// wrong), ';' between fields (the comma is the decimal mark), the decimal comma and
// no thousands grouping (a grouped "32.640" would be read as 32640), local times as
// dd.MM.yyyy HH:mm:ss, CRLF line ends. Units belong in the header, never in a cell,
// so that every figure stays a number. Programs read the JSON output instead.
namespace PeopleCsv {

// A figure as stored ("43.1250") with the decimal comma, every digit kept.
QString Figure(const QString &stored);
// A computed value with exactly `decimals` decimals, decimal comma, no grouping.
QString Number(double value, int decimals);
QString Date(QDate date);
// Local time; empty for an invalid stamp.
QString Stamp(const QDateTime &stamp);

// One line: fields quoted where ';', a quote or a line break would cut them.
QString Line(const QStringList &fields);
// The whole file: the byte order mark, the header line and the rows.
QByteArray Document(const QStringList &header, const QList<QStringList> &rows);

} // namespace PeopleCsv
