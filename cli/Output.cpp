/*
 * Renders a command's answer. Table gathers headers and rows, each row cut or padded to the header
 * count, and writes them either as columns padded with blanks under a dash rule or as CSV lines
 * from PeopleCsv::Line after a byte order mark. Print chooses among those forms and the caller's
 * JSON document by Format.
 */
#include "cli/Output.h"

#include "core/csv/PeopleCsv.h"

namespace Cli {

Table::Table(QStringList headers, QList<bool> rightAligned)
    : m_headers(std::move(headers)), m_right(std::move(rightAligned))
{
    // Headers beyond the given flags are left-aligned, so writeAligned can index m_right for every
    // column.
    m_right.resize(m_headers.size(), false);
}

void Table::addRow(QStringList cells)
{
    // Short rows get empty cells and extra cells are dropped, so every row is as wide as the
    // headers, which the widths list in writeAligned relies on.
    cells.resize(m_headers.size());
    m_rows.append(std::move(cells));
}

void Table::writeAligned(QTextStream &out) const
{
    // Widths start at the header lengths. For headers "Ad", "Tutar" and a row "Euro", "12,5" they
    // end as 4 and 5.
    QList<qsizetype> widths;
    for (const QString &h : m_headers)
        widths.append(h.size());
    for (const QStringList &row : m_rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[c] = qMax(widths[c], row[c].size());

    const auto line = [&](const QStringList &cells) {
        QString text;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                text += QStringLiteral("  ");
            text += m_right[c] ? cells[c].rightJustified(widths[c]) : cells[c].leftJustified(widths[c]);
        }
        // Padding of the last column is noise at the end of a line.
        while (text.endsWith(u' '))
            text.chop(1);
        out << text << '\n';
    };
    line(m_headers);
    QStringList rule;
    for (const qsizetype w : widths)
        rule.append(QString(w, u'-'));
    line(rule);
    for (const QStringList &row : m_rows)
        line(row);
}

void Table::writeCsv(QTextStream &out) const
{
    // The byte order mark as a character: the stream writes it in UTF-8.
    out << QChar(0xFEFF) << PeopleCsv::Line(m_headers);
    for (const QStringList &row : m_rows)
        out << PeopleCsv::Line(row);
}

void WriteJson(QTextStream &out, const QJsonDocument &document)
{
    // toJson gives UTF-8 bytes, which are decoded to text before they go to the stream.
    out << QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

void Print(QTextStream &out, Format format, const Table &table, const QJsonObject &document, const QString &heading,
           const QString &whenEmpty)
{
    switch (format) {
    case Format::Json:
        WriteJson(out, QJsonDocument(document));
        return;
    case Format::Csv:
        table.writeCsv(out);
        return;
    case Format::Table:
        if (!heading.isEmpty())
            out << heading << '\n';
        // whenEmpty is written as given, with no line break added. The JSON and CSV forms ignore
        // both heading and whenEmpty.
        if (table.isEmpty())
            out << whenEmpty;
        else
            table.writeAligned(out);
        return;
    }
}

} // namespace Cli
