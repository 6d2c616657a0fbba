#pragma once
#include "cli/Commands.h"
#include "core/update/Update.h"

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <exception>

// What the command line's commands share: names, figures and stamps as printed.
namespace Cli::Common {

// Names of the rows as a person reads them, the lira first.
extern const QStringList CurrencyNames;

QString storePathOf(const CommandLineEnvironment &environment);
QString itemCode(int source, int row);
QString itemName(int source, int row);
QJsonValue number(const QString &text);
QString turkishFigure(const QString &text);
QString outcomeKey(RunOutcome outcome);
QString outcomeText(const UpdateResult &result);
QDateTime stampOf(const QString &date, const QString &time);
// ISO 8601 with the offset from UTC ("2026-12-07T11:30:00+03:00"); null when invalid.
QJsonValue isoOrNull(const QDateTime &stamp);
void storeError(QTextStream &err, const std::exception &e);

// One format of numbers and dates for every command, table and CSV alike: the
// window's. Figures keep every stored digit with the decimal comma; dates are
// dd.MM.yyyy, stamps dd.MM.yyyy HH:mm:ss.
QString dateText(QDate date);
QString stampText(const QDateTime &stamp);
// A computed amount as the window's calculator writes it, grouped ("4.000,25"); in
// CSV without the grouping a spreadsheet would misread.
QString amountText(long double value, int decimals, Format format);

// The line that says how far an update has come, on the error stream of a
// terminal. Escape sequences only where the terminal is known to take them.
class Progress
{
public:
    Progress(QTextStream &err, bool shown, bool escapes) : m_err(err), m_shown(shown), m_escapes(escapes) {}
    ~Progress() { clear(); }
    void show(const QString &text);
    void clear();

private:
    QTextStream &m_err;
    bool m_shown;
    bool m_escapes;
    qsizetype m_width = 0;
};

} // namespace Cli::Common
