#include "cli/Output.h"

namespace Cli {

Table::Table(QStringList headers, QList<bool> rightAligned)
    : m_headers(std::move(headers)), m_right(std::move(rightAligned))
{
    m_right.resize(m_headers.size(), false);
}

void Table::addRow(QStringList cells)
{
    cells.resize(m_headers.size());
    m_rows.append(std::move(cells));
}

void Table::writeAligned(QTextStream &out) const
{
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
    const auto cell = [](const QString &text) {
        if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
            return text;
        QString quoted = text;
        quoted.replace(u'"', QStringLiteral("\"\""));
        return u'"' + quoted + u'"';
    };
    const auto line = [&](const QStringList &cells) {
        QStringList escaped;
        for (const QString &c : cells)
            escaped.append(cell(c));
        out << escaped.join(u',') << "\r\n";
    };
    line(m_headers);
    for (const QStringList &row : m_rows)
        line(row);
}

void WriteJson(QTextStream &out, const QJsonDocument &document)
{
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
        if (table.isEmpty())
            out << whenEmpty;
        else
            table.writeAligned(out);
        return;
    }
}

} // namespace Cli
