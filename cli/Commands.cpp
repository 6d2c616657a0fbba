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
std::optional<RateStoreSnapshot> readStore(const Environment &environment, QTextStream &err)
{
    try {
        return RateStore(storePathOf(environment)).CheckedSnapshot();
    } catch (const StoreReadError &e) {
        err << QString::fromUtf8(e.what()) << '\n';
        return std::nullopt;
    } catch (const std::exception &e) {
        storeError(err, e);
        return std::nullopt;
    }
}

OnlineRunner &onlineRunner()
{
    static OnlineRunner runner = nullptr;
    return runner;
}

// ---- show ----------------------------------------------------------------------

int show(const Request &request, const Environment &environment, QTextStream &out, QTextStream &err)
{
    const std::optional<RateStoreSnapshot> read = readStore(environment, err);
    if (!read)
        return StoreUnusable;
    const RateStoreSnapshot &store = *read;
    const bool csv = request.format == Format::Csv;
    Table table({QStringLiteral("Kaynak"), QStringLiteral("Cins"), QStringLiteral("Alış"), QStringLiteral("Satış"),
                 QStringLiteral("Güncelleme")},
                {false, false, true, true, false});
    QJsonArray sources;
    for (const int index : request.sources) {
        const Sources::Source &source = Sources::At(index);
        const QString date = store.ReadString(source.stampSection, u"Tarih");
        const QString time = store.ReadString(source.stampSection, u"Saat");
        const QDateTime stamp = stampOf(date, time);
        const QString stampText = csv ? (stamp.isValid() ? stamp.toString(Qt::ISODate) : QString())
                                      : (date.isEmpty() ? QStringLiteral("hiç güncellenmedi") : date + u' ' + time);
        QJsonArray items;
        for (int row = 0; row < Sources::RowCount; ++row) {
            const QStringView key = Sources::ItemKey(index, row);
            const QString buy = store.ReadString(source.buySection(), key).trimmed();
            const QString sell = store.ReadString(source.sellSection(), key).trimmed();
            table.addRow({source.caption.toString(), itemName(index, row), csv ? buy : turkishFigure(buy),
                          csv ? sell : turkishFigure(sell), row == 0 || csv ? stampText : QString()});
            items.append(QJsonObject{{QStringLiteral("item"), itemCode(index, row)},
                                     {QStringLiteral("name"), itemName(index, row)},
                                     {QStringLiteral("buy"), number(buy)},
                                     {QStringLiteral("sell"), number(sell)}});
        }
        sources.append(QJsonObject{{QStringLiteral("source"), source.id.toString()},
                                   {QStringLiteral("name"), source.caption.toString()},
                                   {QStringLiteral("stamp"), isoOrNull(stamp)},
                                   {QStringLiteral("items"), items}});
    }
    Print(out, request.format, table, QJsonObject{{QStringLiteral("sources"), sources}});
    return Success;
}

// ---- convert -------------------------------------------------------------------

int convert(const Request &request, const Environment &environment, QTextStream &out, QTextStream &err)
{
    const std::optional<RateStoreSnapshot> read = readStore(environment, err);
    if (!read)
        return StoreUnusable;
    const RateStoreSnapshot &store = *read;
    const Sources::Source &source = Sources::At(request.source);
    // The calculator's figures: the stored buy rates, its defaults where none is
    // stored. A sum from defaults alone, or at a default rate of the asked currency,
    // would look like an answer and is none.
    const auto stored = [&](int currency) {
        const char16_t *key = CrossRates::CalcCurrencies[std::size_t(currency)].key;
        return !key || !store.ReadString(source.buySection(), QStringView(key)).isEmpty();
    };
    bool any = false;
    for (int i = 1; i < CrossRates::CurrencyCount; ++i)
        any = any || stored(i);
    if (!any || !stored(request.currency)) {
        const QString missing = any ? CodeOfCurrency(request.currency) + QStringLiteral(" kuru") : QStringLiteral("kur");
        err << QStringLiteral("%1 için saklanmış %2 yok: önce \"tarvena-cli update %3\" çalıştırın.\n")
                   .arg(source.caption, missing, source.id);
        return SourceFailed;
    }
    const CrossRates::Rates rates = CrossRates::ReadRates(store, source.buySection(), source.calcDefaults);
    const long double lira = static_cast<long double>(request.amount) * double(rates[std::size_t(request.currency)]);

    Table table({QStringLiteral("Para"), QStringLiteral("Tutar")}, {false, true});
    QJsonArray results;
    for (int i = 0; i < CrossRates::CurrencyCount; ++i) {
        const long double rate = rates[std::size_t(i)];
        const bool known = rate != 0;
        const long double value = known ? lira / rate : 0;
        const QString code = CodeOfCurrency(i);
        if (request.format == Format::Csv)
            table.addRow({code, known ? QString::number(double(value), 'f', 4) : QString()});
        else
            table.addRow({code + QStringLiteral("  ") + CurrencyNames[i],
                          known ? CrossRates::FormatPattern(value, 4, u',', u'.') : QString()});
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
              .arg(CrossRates::FormatPattern(request.amount, 4, u',', u'.'), CodeOfCurrency(request.currency),
                   source.caption));
    return Success;
}

// ---- best ----------------------------------------------------------------------

int best(const Request &request, const Environment &environment, QTextStream &out, QTextStream &err)
{
    const std::optional<RateStoreSnapshot> read = readStore(environment, err);
    if (!read)
        return StoreUnusable;
    const int row = request.currency - 1;
    const QDate today = environment.today.isValid() ? environment.today : QDate::currentDate();
    const Compare::Result comparison =
        Compare::Compare(Compare::ReadQuotes(*read, row), row, std::optional<double>(request.amount), today);
    if (comparison.cheapestIds.isEmpty() && comparison.dearestIds.isEmpty()) {
        err << QStringLiteral("Saklanmış %1 kuru yok: önce \"tarvena-cli update\" çalıştırın.\n")
                   .arg(CodeOfCurrency(request.currency));
        return SourceFailed;
    }
    const bool csv = request.format == Format::Csv;
    const auto figure = [csv](const std::optional<double> &v, int decimals = -1) {
        if (!v)
            return QString();
        const QString t = decimals < 0 ? QString::number(*v, 'g', 15) : QString::number(*v, 'f', decimals);
        return csv ? t : turkishFigure(t);
    };
    QStringList headers{QStringLiteral("Kaynak"), QStringLiteral("Alış"), QStringLiteral("Satış")};
    QList<bool> right{false, true, true};
    if (request.amountGiven) {
        headers << QStringLiteral("Maliyet") << QStringLiteral("Fark");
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
        QStringList cells{source.caption.toString(), figure(q.buy), figure(q.sell)};
        if (request.amountGiven)
            cells << figure(q.cost, 2) << figure(q.overBest, 2);
        cells << (csv ? (q.stamp.isValid() ? q.stamp.toString(Qt::ISODate) : QString())
                      : (q.stamp.isValid() ? QLocale().toString(q.stamp, QLocale::ShortFormat)
                                           : QStringLiteral("hiç güncellenmedi")))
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
    Print(out, request.format, table, doc,
          CodeOfCurrency(request.currency) + QStringLiteral(": en ucuz alış ")
              + (comparison.cheapestIds.isEmpty() ? QStringLiteral("yok") : figure(comparison.lowestSell)) + QStringLiteral(", en iyi satış ")
              + (comparison.dearestIds.isEmpty() ? QStringLiteral("yok") : figure(comparison.highestBuy)));
    return Success;
}

} // namespace

QDate DefaultBulletinDate(QDate today)
{
    QDate d = today;
    while (d.dayOfWeek() > 5)
        d = d.addDays(-1);
    return d;
}

Environment CompiledEnvironment()
{
    return {};
}

int Run(const Request &request, const Environment &environment, QTextStream &out, QTextStream &err)
{
    switch (request.command) {
    case Command::Help:
        out << HelpText();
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
        break;
    }
    // The commands that go out to the network or to the history live in a module
    // of their own, so that the others start without loading what those need.
    OnlineRunner online = onlineRunner();
    if (!online) {
        QString error;
        const QString dir = QCoreApplication::applicationDirPath();
        for (const QString &candidate : {dir + QStringLiteral("/" TARVENA_ONLINE_MODULE),
                                         dir + QStringLiteral("/" TARVENA_ONLINE_MODULE_INSTALLED)}) {
            if ((online = LoadOnlineModule(candidate, &error)))
                break;
        }
        if (!online) {
            err << QStringLiteral("Programın bir parçası yüklenemedi (%1).\n").arg(error);
            return StoreUnusable;
        }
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
    auto runner = reinterpret_cast<OnlineRunner>(module.resolve("tarvena_cli_run_online"));
    if (!runner && error)
        *error = module.errorString();
    return runner;
}

int Main(const QStringList &args, const Environment &environment, QTextStream &out, QTextStream &err)
{
    const Parsed parsed = Parse(args);
    if (!parsed.ok()) {
        err << parsed.error << '\n';
        return UsageError;
    }
    const int status = Run(parsed.request, environment, out, err);
    out.flush();
    err.flush();
    return status;
}

} // namespace Cli
