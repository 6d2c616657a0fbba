#pragma once
#include "cli/CommandLine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

// What a command prints: a table that is written aligned for a terminal or as CSV
// for a spreadsheet (core/csv/PeopleCsv.h); JSON, for programs, is built by the
// commands themselves.
namespace Cli {

class Table
{
public:
    explicit Table(QStringList headers, QList<bool> rightAligned = {});
    void addRow(QStringList cells);
    bool isEmpty() const { return m_rows.isEmpty(); }

    // Columns padded to their widest cell, two blanks apart, a rule under the headers.
    void writeAligned(QTextStream &out) const;
    // CSV for a spreadsheet set to Turkish: byte order mark, ';', CRLF.
    void writeCsv(QTextStream &out) const;

private:
    QStringList m_headers;
    QList<bool> m_right;
    QList<QStringList> m_rows;
};

void WriteJson(QTextStream &out, const QJsonDocument &document);

// A command's answer in the format asked for: the document, the CSV rows, or for
// people a heading line (when given) and the aligned table, whenEmpty in its place
// when it has no rows.
void Print(QTextStream &out, Format format, const Table &table, const QJsonObject &document,
           const QString &heading = {}, const QString &whenEmpty = {});

} // namespace Cli
