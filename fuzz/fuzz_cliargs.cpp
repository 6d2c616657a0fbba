// The command line's arguments as a script or a user could pass them: any bytes,
// split at NUL and newline. Parsing never crashes, and what it accepts is
// within range for the commands that use it.
#include "FuzzCommon.h"

#include "cli/CommandLine.h"
#include "core/fuel/Cities.h"
#include "core/sources/Sources.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Every piece becomes an argument, empty ones included: the bytes "a\n\0b" split at NUL into
    // "a\n" and "b", then at newline into "a", "" and "b".
    const QByteArray bytes = Fuzz::Bytes(data, size);
    QStringList args;
    for (const QByteArray &part : bytes.split('\0'))
        for (const QByteArray &line : part.split('\n'))
            args.append(QString::fromUtf8(line));
    // Inputs that give more than 64 arguments are never parsed.
    if (args.size() > 64)
        return 0;

    const Cli::Parsed parsed = Cli::Parse(args);
    // Only an accepted request is checked; a refused command line ends the run with no property
    // tested.
    if (!parsed.ok())
        return 0;
    const Cli::Request &r = parsed.request;
    // Whatever the command, every listed source must index the source table, and the amount below
    // must be finite and not negative.
    for (const int s : r.sources)
        if (s < 0 || s >= Sources::Count)
            Fuzz::Fail("source out of range", QString::number(s));
    if (!std::isfinite(r.amount) || r.amount < 0)
        Fuzz::Fail("amount accepted that is no amount", QString::number(r.amount));
    switch (r.command) {
    case Cli::Command::Convert:
        // Convert accepts currency 0 while Best starts at 1, and its source is bounded by
        // CurrencySourceCount rather than Count.
        if (r.currency < 0 || r.currency > 11 || r.source < 0 || r.source >= Sources::CurrencySourceCount)
            Fuzz::Fail("convert out of range", args.join(u' '));
        break;
    case Cli::Command::Best:
        if (r.currency < 1 || r.currency > 11)
            Fuzz::Fail("best out of range", args.join(u' '));
        break;
    case Cli::Command::Fuel:
        if (r.city < 0 || r.city >= int(Cities().size()))
            Fuzz::Fail("city out of range", args.join(u' '));
        break;
    case Cli::Command::Update:
    case Cli::Command::Show:
        // Update and Show must each be left with at least one source to work on.
        if (r.sources.isEmpty())
            Fuzz::Fail("no source to work on", args.join(u' '));
        break;
    case Cli::Command::History:
        if (r.source < 0 || r.source >= Sources::Count || r.row < 0 || r.row >= Sources::RowCount)
            Fuzz::Fail("history out of range", args.join(u' '));
        // Either end of the history range may be left open; only when both dates are given must
        // they be in order, whereas Backfill needs both.
        if (r.from.isValid() && r.to.isValid() && r.from > r.to)
            Fuzz::Fail("history range backwards", args.join(u' '));
        break;
    case Cli::Command::Backfill:
        if (!r.from.isValid() || !r.to.isValid() || r.from > r.to)
            Fuzz::Fail("backfill without a range", args.join(u' '));
        break;
    case Cli::Command::Alarm:
        // Add must carry a rule Alarms::IsValid accepts, Remove a positive number; other alarm
        // actions are not checked here.
        if (r.alarmAction == Cli::AlarmAction::Add && !Alarms::IsValid(r.alarmRule))
            Fuzz::Fail("alarm rule accepted that is not sound", args.join(u' '));
        if (r.alarmAction == Cli::AlarmAction::Remove && r.alarmId <= 0)
            Fuzz::Fail("alarm number accepted that is none", args.join(u' '));
        break;
    case Cli::Command::Help:
    case Cli::Command::Version:
        break;
    }
    return 0;
}
