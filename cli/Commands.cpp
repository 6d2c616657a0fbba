/*
 * Carries out a parsed command line. Main parses the arguments, prints a usage error or hands the
 * request to Run, and then flushes both streams. Run answers help and version itself, and runs
 * show, convert and best against one snapshot of the rate store. It passes update, fuel, history,
 * backfill and alarm to a runner function resolved from a separately loaded module. The runner
 * sits in a function-local static, so once it has been loaded or set through SetOnlineRunner,
 * later runs in the process reuse it. Each path returns a status code and writes results to out
 * and Turkish messages to err.
 */
#include "cli/Commands.h"

#include "cli/Common.h"
#include "cli/Output.h"
#include "core/calc/CrossRates.h"
#include "core/compare/Comparison.h"
#include "core/fuel/Cities.h"
#include "core/sources/Sources.h"
#include "core/util/NumberSyntax.h"
#include "core/store/RateStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QLibrary>
#include <QJsonObject>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace Cli {
namespace {

using namespace Common;

// The store as one read; nothing (and the reason on err) when its folder is refused
// or the file is there but cannot be read: that is no empty store.
std::optional<RateStoreSnapshot> readStore(const CommandLineEnvironment &environment, QTextStream &err)
{
    try {
        // One RateStore is built on the environment's path and read once through CheckedSnapshot,
        // so all figures a command prints come from the same read.
        return RateStore(storePathOf(environment)).CheckedSnapshot();
    } catch (const StoreReadError &e) {
        // A StoreReadError already carries the message to show, so it is printed as is; any other
        // exception is worded by storeError.
        err << QString::fromUtf8(e.what()) << '\n';
        return std::nullopt;
    } catch (const std::exception &e) {
        storeError(err, e);
        return std::nullopt;
    }
}

OnlineRunner &onlineRunner()
{
    // Shared slot for Run and SetOnlineRunner; null means no module has been loaded or set yet.
    static OnlineRunner runner = nullptr;
    return runner;
}

// ---- show ----------------------------------------------------------------------

int show(const Request &request, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err)
{
    const std::optional<RateStoreSnapshot> read = readStore(environment, err);
    if (!read)
        return StoreUnusable;
    const RateStoreSnapshot &store = *read;
    // Sources with no buy or sell figure at all; they are named in the closing message instead of
    // being printed.
    QList<int> never;
    // The bool list has one flag per column, set only for the two figure columns.
    Table table({QStringLiteral("Kaynak"), QStringLiteral("Cins"), QStringLiteral("Alış (TL)"),
                 QStringLiteral("Satış (TL)"), QStringLiteral("Güncelleme")},
                {false, false, true, true, false});
    QJsonArray sources;
    for (const int index : request.sources) {
        const Sources::Source &source = Sources::At(index);
        const QDateTime stamp = stampOf(store.ReadString(source.stampSection, u"Tarih"),
                                        store.ReadString(source.stampSection, u"Saat"));
        // The central bank's figures are those of a bulletin, and its date is theirs.
        const bool bulletin = source.kind == Sources::PageKind::Bulletin;
        // For a bulletin source the cell reads "<date> bülteni", or the bare date in CSV; every
        // other source shows its full stamp.
        const QString when = !bulletin ? stampText(stamp)
                             : request.format == Format::Csv ? dateText(stamp.date())
                                                             : dateText(stamp.date()) + QStringLiteral(" bülteni");
        bool any = false;
        QJsonArray items;
        QList<QStringList> rows;
        // Every row up to Sources::RowCount is emitted even when empty, so each shown source has
        // the same number of JSON items.
        for (int row = 0; row < Sources::RowCount; ++row) {
            const QStringView key = Sources::ItemKey(index, row);
            const QString buy = store.ReadString(source.buySection(), key).trimmed();
            const QString sell = store.ReadString(source.sellSection(), key).trimmed();
            any = any || !buy.isEmpty() || !sell.isEmpty();
            rows.append({source.caption.toString(), itemName(index, row), turkishFigure(buy), turkishFigure(sell),
                         row == 0 || request.format == Format::Csv ? when : QString()});
            items.append(QJsonObject{{QStringLiteral("item"), itemCode(index, row)},
                                     {QStringLiteral("name"), itemName(index, row)},
                                     {QStringLiteral("buy"), number(buy)},
                                     {QStringLiteral("sell"), number(sell)}});
        }
        // No figures, no answer: a source never updated is named, not shown empty.
        if (!any) {
            never << index;
            continue;
        }
        // Rows are added only after the any check, so a never-updated source leaves nothing in the
        // table.
        for (QStringList &row : rows)
            table.addRow(std::move(row));
        QJsonObject entry{{QStringLiteral("source"), source.id.toString()},
                          {QStringLiteral("name"), source.caption.toString()},
                          {QStringLiteral("stamp"), isoOrNull(stamp)},
                          {QStringLiteral("items"), items}};
        if (bulletin)
            entry.insert(QStringLiteral("bulletinDate"),
                         stamp.isValid() ? QJsonValue(stamp.date().toString(Qt::ISODate)) : QJsonValue());
        sources.append(entry);
    }
    // With no rows, table and CSV print nothing, but JSON still prints an object, possibly with an
    // empty sources array.
    if (!table.isEmpty() || request.format == Format::Json)
        Print(out, request.format, table, QJsonObject{{QStringLiteral("sources"), sources}});
    if (never.isEmpty())
        return Success;
    // Example: three sources asked for and none updated gives one general message; a single
    // never-updated source instead gets the per-source message naming its id.
    if (never.size() == request.sources.size() && never.size() > 1) {
        err << QStringLiteral("Saklanmış kur yok: önce \"tarvena-cli update\" çalıştırın.\n");
    } else {
        for (const int index : never)
            err << QStringLiteral("%1: hiç güncellenmedi; önce \"tarvena-cli update %2\" çalıştırın.\n")
                       .arg(Sources::At(index).caption, Sources::At(index).id);
    }
    // Any never-updated source makes the status SourceFailed, even when others were printed.
    return SourceFailed;
}

// ---- convert -------------------------------------------------------------------

int convert(const Request &request, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err)
{
    const std::optional<RateStoreSnapshot> read = readStore(environment, err);
    if (!read)
        return StoreUnusable;
    const RateStoreSnapshot &store = *read;
    const Sources::Source &source = Sources::At(request.source);
    // The calculator's arithmetic at the stored buy rates only: a result at one of
    // its built-in default rates would look like an answer and is none.
    const auto stored = [&](int currency) {
        // A currency whose calculator entry has no key counts as stored, since there is no figure
        // to look up.
        const char16_t *key = CrossRates::CalcCurrencies[std::size_t(currency)].key;
        return !key || !store.ReadString(source.buySection(), QStringView(key)).isEmpty();
    };
    bool any = false;
    // Index 0, the lira, is skipped: only a stored foreign rate shows that this source was ever
    // updated.
    for (int i = 1; i < CrossRates::CurrencyCount; ++i)
        any = any || stored(i);
    if (!any || !stored(request.currency)) {
        // Example: nothing stored at all gives "kur"; other rates stored but the asked one missing
        // gives, say, "USD kuru".
        const QString missing = any ? CodeOfCurrency(request.currency) + QStringLiteral(" kuru") : QStringLiteral("kur");
        err << QStringLiteral("%1 için saklanmış %2 yok: önce \"tarvena-cli update %3\" çalıştırın.\n")
                   .arg(source.caption, missing, source.id);
        return SourceFailed;
    }
    // calcDefaults fill the gaps in what is read, which is why the stored checks above and below
    // guard every printed figure.
    const CrossRates::Rates rates = CrossRates::ReadRates(store, source.buySection(), source.calcDefaults);
    // The amount is turned into lira first: 100 units at a rate of 32.5 give 3250, and each row
    // below divides that by its own rate.
    const long double lira = static_cast<long double>(request.amount) * double(rates[std::size_t(request.currency)]);

    Table table({QStringLiteral("Para"), QStringLiteral("Tutar")}, {false, true});
    QJsonArray results;
    for (int i = 0; i < CrossRates::CurrencyCount; ++i) {
        const long double rate = rates[std::size_t(i)];
        // A currency this source has no stored figure of is left empty, not
        // computed from a built-in rate.
        const bool known = rate != 0 && stored(i);
        const long double value = known ? lira / rate : 0;
        const QString code = CodeOfCurrency(i);
        // CSV gets the bare code; the other formats add the currency's name after two blanks.
        table.addRow({request.format == Format::Csv ? code : code + QStringLiteral("  ") + CurrencyNames[i],
                      known ? amountText(value, 4, request.format) : QString()});
        results.append(QJsonObject{{QStringLiteral("currency"), code},
                                   {QStringLiteral("name"), CurrencyNames[i]},
                                   {QStringLiteral("amount"), known ? QJsonValue(double(value)) : QJsonValue()}});
    }
    Print(out, request.format, table,
          QJsonObject{{QStringLiteral("source"), source.id.toString()},
                      {QStringLiteral("amount"), request.amount},
                      {QStringLiteral("currency"), CodeOfCurrency(request.currency)},
                      {QStringLiteral("results"), results}},
          QStringLiteral("%1 %2, %3 kurlarıyla:")
              .arg(amountText(request.amount, 4, Format::Table), CodeOfCurrency(request.currency),
                   source.caption));
    return Success;
}

// ---- best ----------------------------------------------------------------------

int best(const Request &request, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err)
{
    const std::optional<RateStoreSnapshot> read = readStore(environment, err);
    if (!read)
        return StoreUnusable;
    // For best, currency is 1..11, so the sheet row is 0..10.
    const int row = request.currency - 1;
    // An invalid environment date falls back to the system's date for the comparison.
    const QDate today = environment.today.isValid() ? environment.today : QDate::currentDate();
    const Compare::StoredQuotes quotes = Compare::ReadQuotes(*read, row);
    const Compare::Result comparison =
        Compare::Compare(quotes, row, std::optional<double>(request.amount), today);
    // Both lists empty means no source had a usable quote of this currency.
    if (comparison.cheapestIds.isEmpty() && comparison.dearestIds.isEmpty()) {
        err << QStringLiteral("Saklanmış %1 kuru yok: önce \"tarvena-cli update\" çalıştırın.\n")
                   .arg(CodeOfCurrency(request.currency));
        return SourceFailed;
    }
    const Format format = request.format;
    // Rates with every stored digit, as the window shows them; amounts as its calculator.
    const auto rate = [&](const std::optional<double> &v, const QString &stored) {
        // The stored text is shown rather than the parsed double, keeping every stored digit; the
        // cell is empty when the comparison has no value.
        return v ? turkishFigure(stored) : QString();
    };
    const auto amount = [&](const std::optional<double> &v) {
        return v ? amountText(*v, 2, format) : QString();
    };
    const auto storedOf = [&](const std::optional<double> &value, bool buy) {
        // Finds the first non-reference row that has both a buy and a sell and whose figure equals
        // the best one by exact comparison. It then returns that source's stored text.
        for (const Compare::Row &q : comparison.rows)
            if (!q.reference && q.buy && q.sell && (buy ? *q.buy : *q.sell) == value)
                return turkishFigure(buy ? quotes[std::size_t(q.source)].buy : quotes[std::size_t(q.source)].sell);
        return QString();
    };
    QStringList headers{QStringLiteral("Kaynak"), QStringLiteral("Alış (TL)"), QStringLiteral("Satış (TL)")};
    QList<bool> right{false, true, true};
    // Cost and difference columns appear only when an amount was typed; headers and alignment
    // flags grow in step so each column keeps its flag.
    if (request.amountGiven) {
        headers << QStringLiteral("Maliyet (TL)") << QStringLiteral("Fark (TL)");
        right << true << true;
    }
    headers << QStringLiteral("Güncelleme") << QStringLiteral("En iyi");
    right << false << false;
    Table table(headers, right);
    QJsonArray entries;
    for (const Compare::Row &q : comparison.rows) {
        const Sources::Source &source = Sources::At(q.source);
        QStringList marks;
        if (q.reference)
            marks << QStringLiteral("gösterge");
        if (q.cheapest)
            marks << QStringLiteral("en ucuz alış");
        if (q.dearest)
            marks << QStringLiteral("en iyi satış");
        if (q.old)
            marks << QStringLiteral("eski");
        const Compare::StoredQuote &stored = quotes[std::size_t(q.source)];
        QStringList cells{source.caption.toString(), rate(q.buy, stored.buy), rate(q.sell, stored.sell)};
        if (request.amountGiven)
            cells << amount(q.cost) << amount(q.overBest);
        // A source without a valid stamp reads "hiç güncellenmedi", left empty in CSV.
        cells << (q.stamp.isValid() ? stampText(q.stamp)
                                    : format == Format::Csv ? QString() : QStringLiteral("hiç güncellenmedi"))
              << marks.join(QStringLiteral(", "));
        table.addRow(cells);
        QJsonObject entry{{QStringLiteral("source"), source.id.toString()},
                          {QStringLiteral("name"), source.caption.toString()},
                          {QStringLiteral("buy"), q.buy ? QJsonValue(*q.buy) : QJsonValue()},
                          {QStringLiteral("sell"), q.sell ? QJsonValue(*q.sell) : QJsonValue()},
                          {QStringLiteral("stamp"), isoOrNull(q.stamp)},
                          {QStringLiteral("reference"), q.reference},
                          {QStringLiteral("old"), q.old}};
        if (request.amountGiven) {
            entry.insert(QStringLiteral("cost"), q.cost ? QJsonValue(*q.cost) : QJsonValue());
            entry.insert(QStringLiteral("overBest"), q.overBest ? QJsonValue(*q.overBest) : QJsonValue());
        }
        entries.append(entry);
    }
    QJsonObject doc{{QStringLiteral("currency"), CodeOfCurrency(request.currency)},
                    {QStringLiteral("bestBuy"), QJsonArray::fromStringList(comparison.cheapestIds)},
                    {QStringLiteral("bestSell"), QJsonArray::fromStringList(comparison.dearestIds)},
                    {QStringLiteral("sources"), entries}};
    if (request.amountGiven)
        doc.insert(QStringLiteral("amount"), request.amount);
    // The cheapest buy is the lowest sell figure a source asks and the best sale is the highest
    // buy figure it pays, each shown as stored, or "yok" when there is none.
    Print(out, request.format, table, doc,
          CodeOfCurrency(request.currency) + QStringLiteral(": en ucuz alış ")
              + (comparison.cheapestIds.isEmpty() ? QStringLiteral("yok") : storedOf(comparison.lowestSell, false))
              + QStringLiteral(", en iyi satış ")
              + (comparison.dearestIds.isEmpty() ? QStringLiteral("yok") : storedOf(comparison.highestBuy, true)));
    return Success;
}

} // namespace

QDate DefaultBulletinDate(QDate today)
{
    // Saturday (6) and Sunday (7) step back to Friday: a Sunday takes two steps. An invalid date
    // has dayOfWeek 0 and comes back unchanged.
    QDate d = today;
    while (d.dayOfWeek() > 5)
        d = d.addDays(-1);
    return d;
}

CommandLineEnvironment CompiledEnvironment()
{
    // A default environment; its invalid today means the system's date is used.
    return {};
}

int Run(const Request &request, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err)
{
    switch (request.command) {
    case Command::Help:
        // Help and version need neither the store nor the online module.
        out << (request.helpTopic ? HelpText(*request.helpTopic) : HelpText());
        return Success;
    case Command::Version:
        out << VersionText() << '\n';
        return Success;
    case Command::Show:
        return show(request, environment, out, err);
    case Command::Convert:
        return convert(request, environment, out, err);
    case Command::Best:
        return best(request, environment, out, err);
    case Command::Update:
    case Command::Fuel:
    case Command::History:
    case Command::Backfill:
    case Command::Alarm:
        // These leave the switch and go through the module below.
        break;
    }
    // The commands that go out to the network or to the history live in a module
    // of their own, so that the others start without loading what those need.
    OnlineRunner online = onlineRunner();
    if (!online) {
        const QString dir = QCoreApplication::applicationDirPath();
        // Two paths next to the executable, named by build-time macros; the first whose runner
        // resolves is used.
        const QStringList candidates{QDir::cleanPath(dir + QStringLiteral("/" TARVENA_ONLINE_MODULE)),
                                     QDir::cleanPath(dir + QStringLiteral("/" TARVENA_ONLINE_MODULE_INSTALLED))};
        for (const QString &candidate : candidates) {
            // The loader's error is not asked for; the message below lists the paths instead.
            if ((online = LoadOnlineModule(candidate, nullptr)))
                break;
        }
        // The loader's own reason is English: where it was looked for says enough.
        if (!online) {
            err << QStringLiteral("Programın ağ ve geçmiş komutlarını taşıyan parçası yüklenemedi (aranan yerler: %1).\n")
                       .arg(candidates.join(QStringLiteral(", ")));
            // A module that cannot be loaded is reported with the StoreUnusable status.
            return StoreUnusable;
        }
        // Stored so that later Run calls in the process skip the search.
        SetOnlineRunner(online);
    }
    return online(request, environment, out, err);
}

void SetOnlineRunner(OnlineRunner runner)
{
    onlineRunner() = runner;
}

OnlineRunner LoadOnlineModule(const QString &path, QString *error)
{
    QLibrary module(path);
    // Kept loaded for the rest of the process: its code runs until the end.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    // The runner is looked up by symbol name; it is null when the file cannot be loaded or lacks
    // that symbol.
    auto runner = reinterpret_cast<OnlineRunner>(module.resolve("tarvena_cli_run_online"));
    if (!runner && error)
        *error = module.errorString();
    return runner;
}

int Main(const QStringList &args, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err)
{
    // environment.today goes to Parse to bound the bulletin dates that may be asked for.
    const Parsed parsed = Parse(args, environment.today);
    if (!parsed.ok()) {
        err << parsed.error << '\n';
        return UsageError;
    }
    const int status = Run(parsed.request, environment, out, err);
    // Flushed before returning so all output is written out before the status reaches the caller.
    out.flush();
    err.flush();
    return status;
}

} // namespace Cli
