#pragma once
#include "core/alarm/AlarmRules.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for, read from its arguments without doing any of it.
namespace Cli {

enum class Command { Update, Show, Convert, Best, Fuel, History, Backfill, Alarm, Help, Version };
enum class AlarmAction { List, Add, Remove };
enum class Format { Table, Json, Csv };

struct Request
{
    Command command = Command::Help;
    Format format = Format::Table;
    QList<int> sources;   // indexes of the source table, in the order given
    QDate date;           // update: the bulletin's date; invalid for the default
    double amount = 1;    // convert, best
    bool amountGiven = false;
    int currency = -1;    // convert: 0 the lira, 1..11 the rows of a sheet; best: 1..11
    int source = 1;       // convert: the source whose figures are used (the free market)
    int city = -1;        // fuel: the entry of the city list
    int row = -1;         // history: the item, as the row of the source's sheet (0..10)
    QDate from;           // history, backfill: first day; invalid for open
    QDate to;             // history, backfill: last day (included); invalid for open
    std::optional<Command> helpTopic;  // help: the command asked about; none for the general help
    bool checkAlarms = false;          // update --alarms: the alarm rules checked after storing
    AlarmAction alarmAction = AlarmAction::List;
    Alarms::Rule alarmRule;            // alarm add
    qint64 alarmId = 0;                // alarm remove
};

struct Parsed
{
    Request request;
    QString error;  // a usage error, in Turkish; empty when the arguments are fine
    bool ok() const { return error.isEmpty(); }
};

// The first day of the central bank's bulletins on its server: what lies before it,
// or after today, is asked of no one.
inline const QDate FirstBulletinDate{1996, 4, 16};

// args without the program's name; today (invalid: the system's date) bounds the
// bulletin dates that may be asked for.
Parsed Parse(const QStringList &args, QDate today = {});

// The help text (Turkish), one command's help, and the version line.
QString HelpText();
QString HelpText(Command command);
QString VersionText();

// The currency of a code ("USD", "eur", "TL", "TRY"); 0 the lira, 1..11 the rows of
// a sheet, -1 for none.
int CurrencyOfCode(const QString &code);
// The row of a source's sheet an item name stands for: a currency code for the
// currency sources, a gold kind's short name ("gram", "ceyrek") for gold; -1 for none.
int ItemOfName(int source, const QString &name);
// The ISO code of currency 0..11 ("TRY" for the lira).
QString CodeOfCurrency(int currency);
// The city list's entry for a name given without regard to case, Turkish letters,
// blanks or hyphens ("istanbul-avrupa", "İSTANBUL AVRUPA"); -1 for none.
int CityOfName(const QString &name);
// An amount as a user types it: "1500", "2.5" or, the Turkish way, "2,5".
std::optional<double> AmountOf(const QString &text);

} // namespace Cli
