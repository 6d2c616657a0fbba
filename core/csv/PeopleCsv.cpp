/*
 * Turns stored and computed values into fields a Turkish-set spreadsheet reads. Fields are quoted
 * where needed, lines are joined with ';' and end in CRLF, and the whole file is UTF-8 text
 * preceded by the byte order mark.
 */
#include "core/csv/PeopleCsv.h"

namespace PeopleCsv {

QString Figure(const QString &stored)
{
    QString text = stored.trimmed();
    // Only the separator changes; the stored digits are neither rounded nor padded.
    text.replace(u'.', u',');
    return text;
}

QString Number(double value, int decimals)
{
    // The 'f' format never groups thousands. Example: 32640.5 with 2 decimals gives "32640,50".
    QString text = QString::number(value, 'f', decimals);
    text.replace(u'.', u',');
    return text;
}

QString Date(QDate date)
{
    // A fixed pattern, independent of the regional settings.
    return date.isValid() ? date.toString(u"dd.MM.yyyy") : QString();
}

QString Stamp(const QDateTime &stamp)
{
    return stamp.isValid() ? stamp.toLocalTime().toString(u"dd.MM.yyyy HH:mm:ss") : QString();
}

QString Line(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &text : fields) {
        if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')) {
            quoted.append(text);
            continue;
        }
        QString q = text;
        // Embedded quotes are doubled, so a"b becomes "a""b".
        q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        quoted.append(u'"' + q + u'"');
    }
    // Every line, the last one included, ends with CRLF.
    return quoted.join(u';') + QStringLiteral("\r\n");
}

QByteArray Document(const QStringList &header, const QList<QStringList> &rows)
{
    QString text = Line(header);
    for (const QStringList &row : rows)
        text += Line(row);
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace PeopleCsv
