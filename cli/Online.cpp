/*
 * The commands that need the network or the history (update, fuel, history, backfill, alarm),
 * dispatched by RunOnline. Each one opens a History or an UpdateService from the environment,
 * prints its result through Print as a table, CSV or JSON, writes messages for people to err, and
 * returns an ExitStatus. update runs each source on its own thread, all sharing one UpdateService
 * and one stop_source, then waits for them in order while passing Ctrl+C on to the stop_source.
 * After that it builds the table and document and, when asked, checks the alarm rules against the
 * fresh store. history and backfill work on the history file, and fuel downloads a single city's
 * feed.
 */
#include "cli/Online.h"

#include "cli/Common.h"
#include "cli/Output.h"
#include "core/fuel/Cities.h"
#include "core/fuel/FuelFeed.h"
#include "core/history/Backfill.h"
#include "core/history/History.h"
#include "core/net/FailureWords.h"
#include "core/net/HttpClient.h"
#include "core/notify/DesktopNotification.h"
#include "core/sources/Sources.h"
#include "core/store/RateStore.h"
#include "core/util/NumberSyntax.h"
#include "core/update/UpdateService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>

namespace Cli {

namespace {

using namespace Common;

// ---- alarms --------------------------------------------------------------------

void historyUnusable(QTextStream &err, History &history)
{
    // A notice the history holds takes the place of the generic status reason.
    const QString notice = history.takeNotice();
    err << (notice.isEmpty() ? QStringLiteral("Geçmiş kullanılamıyor: ") + history.status().reason : notice) << '\n';
}


QString sourceName(int source)
{
    // A rule for any source has no caption of its own, so it gets generic wording instead.
    return source == Alarms::AnySource ? QStringLiteral("herhangi bir kaynak") : Sources::At(source).caption.toString();
}

// After a stored run: the rules checked against the store, each firing sent to the
// desktop, or written when nobody takes it. False when the history cannot be used.
bool checkAlarms(const CommandLineEnvironment &environment, const QString &storePath, QDate today, QJsonArray &fired,
                 QStringList &lines, QTextStream &err)
{
    // A History and store snapshot of its own, read after the runs, so that the rules see the
    // figures just stored.
    History history(environment.historyPath);
    const std::optional<QList<Alarms::Firing>> firings =
        history.CheckAlarms(RateStore(storePath).Snapshot(), today, QDateTime::currentDateTime());
    // No result means the history could not be used; the caller turns this into StoreUnusable only
    // when nothing worse was reported.
    if (!firings) {
        historyUnusable(err, history);
        return false;
    }
    for (const Alarms::Firing &firing : *firings) {
        const QString text = Alarms::Announce(firing);
        const QString summary = QStringLiteral("Tarvena alarmı");
        // The notify hook, when set, replaces the desktop service; a firing nobody took goes to
        // lines, which update prints under the table.
        const bool notified = environment.notify ? environment.notify(summary, text)
                                                 : SendDesktopNotification(summary, text);
        if (!notified)
            lines.append(QStringLiteral("Alarm: ") + text);
        // Every firing is recorded in JSON whether or not it was shown, and "notified" says which
        // case happened.
        fired.append(QJsonObject{{QStringLiteral("rule"), firing.rule.id},
                                 {QStringLiteral("source"), Sources::At(firing.figure.source).id.toString()},
                                 {QStringLiteral("figure"), firing.figure.value},
                                 {QStringLiteral("stamp"), isoOrNull(firing.figure.stamp)},
                                 {QStringLiteral("text"), text},
                                 {QStringLiteral("notified"), notified}});
    }
    return true;
}

int alarm(const Request &request, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err)
{
    History history(environment.historyPath);
    switch (request.alarmAction) {
    // The saved rule's id is copied onto a copy of the request's rule, so that Describe shows the
    // number a later remove needs.
    case AlarmAction::Add: {
        const std::optional<qint64> id = history.SaveAlarmRule(request.alarmRule);
        if (!id) {
            historyUnusable(err, history);
            return StoreUnusable;
        }
        Alarms::Rule rule = request.alarmRule;
        rule.id = *id;
        out << QStringLiteral("Alarm %1 kuruldu: %2\n").arg(*id).arg(Alarms::Describe(rule));
        return Success;
    }
    case AlarmAction::Remove:
        // A false result means either the id is absent or the history is paused; the paused flag
        // tells them apart, giving StoreUnusable or SourceFailed.
        if (history.RemoveAlarmRule(request.alarmId)) {
            out << QStringLiteral("Alarm %1 silindi.\n").arg(request.alarmId);
            return Success;
        }
        if (history.status().paused) {
            historyUnusable(err, history);
            return StoreUnusable;
        }
        err << QStringLiteral("%1 numaralı alarm yok.\n").arg(request.alarmId);
        return SourceFailed;
    // List leaves the switch and goes on to the code below.
    case AlarmAction::List:
        break;
    }
    const std::optional<QList<Alarms::Rule>> rules = history.AlarmRules();
    if (!rules) {
        historyUnusable(err, history);
        return StoreUnusable;
    }
    Table table({QStringLiteral("No"), QStringLiteral("Kaynak"), QStringLiteral("Cins"), QStringLiteral("Taraf"),
                 QStringLiteral("Koşul"), QStringLiteral("Değer"), QStringLiteral("Durum")},
                {true, false, false, false, false, true, false});
    QJsonArray list;
    for (const Alarms::Rule &rule : *rules) {
        // An any-source rule has no rows of its own, so its item is named and coded as a row of
        // source 1.
        const int itemSource = rule.source == Alarms::AnySource ? 1 : rule.source;
        const bool buy = rule.side == Alarms::Side::Buy;
        const QString condition = rule.condition == Alarms::Condition::Below   ? QStringLiteral("altına")
                                  : rule.condition == Alarms::Condition::Above ? QStringLiteral("üstüne")
                                                                               : QStringLiteral("değişim (%)");
        const QString state = !rule.enabled ? QStringLiteral("kapalı")
                              : rule.fired  ? QStringLiteral("çaldı")
                                            : QStringLiteral("kurulu");
        // Fifteen significant digits with 'g' keep e.g. 49.75 as "49.75" without trailing zeros;
        // turkishFigure then writes it like the other figures.
        const QString level = turkishFigure(QString::number(rule.level, 'g', 15));
        table.addRow({QString::number(rule.id), sourceName(rule.source), itemName(itemSource, rule.row),
                      buy ? QStringLiteral("alış") : QStringLiteral("satış"), condition, level, state});
        list.append(QJsonObject{
            {QStringLiteral("id"), rule.id},
            {QStringLiteral("source"), rule.source == Alarms::AnySource ? QStringLiteral("any")
                                                                         : Sources::At(rule.source).id.toString()},
            {QStringLiteral("item"), itemCode(itemSource, rule.row)},
            {QStringLiteral("side"), buy ? QStringLiteral("buy") : QStringLiteral("sell")},
            {QStringLiteral("condition"), rule.condition == Alarms::Condition::Below   ? QStringLiteral("below")
                                          : rule.condition == Alarms::Condition::Above ? QStringLiteral("above")
                                                                                       : QStringLiteral("changesBy")},
            {QStringLiteral("level"), rule.level},
            {QStringLiteral("enabled"), rule.enabled},
            {QStringLiteral("fired"), rule.fired}});
    }
    // An empty list prints a Turkish hint with an example command instead of an empty table.
    Print(out, request.format, table, QJsonObject{{QStringLiteral("alarms"), list}}, {},
          QStringLiteral("Alarm yok. Kurmak için: tarvena-cli alarm add any USD satış altına 50\n"));
    return Success;
}

// ---- update --------------------------------------------------------------------

int update(const Request &request, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err)
{
    QString storePath;
    try {
        // Resolving the default path can throw; that exits with StoreUnusable before any thread
        // starts.
        storePath = storePathOf(environment);
    } catch (const std::exception &e) {
        storeError(err, e);
        return StoreUnusable;
    }
    // environment.today lets a caller fix the date; otherwise the system date is used, and it also
    // serves the alarm check below.
    const QDate today = environment.today.isValid() ? environment.today : QDate::currentDate();
    const QDate bulletin = request.date.isValid() ? request.date : DefaultBulletinDate(today);

    // The settings take a copy of the environment, and the store path is resolved here.
    UpdateService::Settings settings;
    settings.environment = environment;
    settings.storePath = storePath;
    settings.historyPath = environment.historyPath;
    UpdateService service(settings);

    // Every source on a thread of its own, as the window runs them. The bulletin of
    // a Saturday or Sunday is known to be missing without asking the server.
    const qsizetype count = request.sources.size();
    // Sized before any thread starts and never resized, so each thread writes only through its own
    // stable slot pointer.
    QList<UpdateService::Report> reports(count);
    std::vector<std::unique_ptr<QThread>> threads;
    // The runs' own stop; a Ctrl+C before they start stops them before their first page.
    std::stop_source stop;
    if (stopAsked(environment))
        stop.request_stop();
    const QTime started = QTime::currentTime();
    for (qsizetype i = 0; i < count; ++i) {
        const int source = request.sources[i];
        UpdateService::Report *slot = &reports[i];
        // dayOfWeek 6 and 7 are Saturday and Sunday: the result is filled in without a run, and a
        // null thread keeps threads aligned with sources.
        if (Sources::At(source).kind == Sources::PageKind::Bulletin && bulletin.dayOfWeek() > 5) {
            slot->result.source = source;
            slot->result.outcome = RunOutcome::NoBulletin;
            slot->result.bulletinDate = bulletin;
            threads.emplace_back();
            continue;
        }
        // Every thread shares service by reference; each is waited for below before threads and
        // service go out of scope.
        threads.emplace_back(QThread::create([&service, source, bulletin, started, slot, token = stop.get_token()] {
            *slot = service.Run(source, bulletin, started, {}, token);
        }));
        threads.back()->start();
    }
    QStringList notices;
    {
        Progress progress(err, environment.progress, environment.escapes);
        // Sources are waited for in request order, in 50 ms polls, so a fast later source is shown
        // as done only after the ones before it.
        for (qsizetype i = 0; i < count; ++i) {
            // Ctrl+C is passed on to the runs' own stop while they are waited for.
            while (threads[std::size_t(i)] && !threads[std::size_t(i)]->wait(QDeadlineTimer(50))) {
                if (stopAsked(environment))
                    stop.request_stop();
            }
            progress.show(QStringLiteral("%1/%2 %3").arg(i + 1).arg(count).arg(Sources::At(request.sources[i]).caption));
        }
    }
    // Checked after every thread has ended; a Ctrl+C discards all output and exits 130 even when
    // some sources were stored.
    if (stopAsked(environment)) {
        err << QStringLiteral("Durduruldu; yarıda kalan kaynakların saklanan kurları değişmedi.\n");
        return Interrupted;
    }
    // A history that cannot be written is said once, however many runs met it.
    for (const UpdateService::Report &report : reports)
        if (!report.historyNotice.isEmpty() && !notices.contains(report.historyNotice))
            notices.append(report.historyNotice);
    // Each distinct history notice is printed once.
    for (const QString &notice : notices)
        err << notice << '\n';

    QList<UpdateResult> results;
    for (const UpdateService::Report &report : reports)
        results.append(report.result);

    // A StoreFailed outcome sets StoreUnusable whatever came before, while other failures set
    // SourceFailed only over Success, e.g. a failed download then a store failure ends at 3, and
    // the reverse order also ends at 3.
    int status = Success;
    Table table({QStringLiteral("Kaynak"), QStringLiteral("Cins"), QStringLiteral("Alış (TL)"),
                 QStringLiteral("Satış (TL)"), QStringLiteral("Değişim")},
                {false, false, true, true, false});
    QJsonArray sources;
    for (const UpdateResult &result : results) {
        const Sources::Source &source = Sources::At(result.source);
        if (result.outcome == RunOutcome::StoreFailed)
            status = StoreUnusable;
        else if (!result.stored() && status == Success)
            status = SourceFailed;
        if (!result.stored())
            err << source.caption << QStringLiteral(": güncellenemedi, ") << outcomeText(result) << '\n';

        QJsonArray items;
        // The stored() test in the condition skips every row of a failed run.
        for (int row = 0; row < Sources::RowCount && result.stored(); ++row) {
            const RowFigures &f = result.rows[std::size_t(row)];
            table.addRow({source.caption.toString(), itemName(result.source, row), turkishFigure(f.buy),
                          turkishFigure(f.sell), TrendWord(f.trend)});
            items.append(QJsonObject{{QStringLiteral("item"), itemCode(result.source, row)},
                                     {QStringLiteral("name"), itemName(result.source, row)},
                                     {QStringLiteral("buy"), number(f.buy)},
                                     {QStringLiteral("sell"), number(f.sell)},
                                     {QStringLiteral("trend"), TrendKey(f.trend)}});
        }
        // The JSON entry keeps a failed source with ok false and no items, so consumers see every
        // source that was asked for.
        QJsonObject entry{{QStringLiteral("source"), source.id.toString()},
                          {QStringLiteral("name"), source.caption.toString()},
                          {QStringLiteral("ok"), result.stored()},
                          {QStringLiteral("outcome"), outcomeKey(result.outcome)},
                          // A failed run stored no stamp.
                          {QStringLiteral("stamp"), result.stored()
                                                        ? isoOrNull(QDateTime(result.stampDate, result.stampTime))
                                                        : QJsonValue(QJsonValue::Null)},
                          {QStringLiteral("items"), items}};
        if (!result.stored())
            entry.insert(QStringLiteral("error"), outcomeText(result));
        // Only bulletin sources carry the date asked for, in ISO form.
        if (source.kind == Sources::PageKind::Bulletin)
            entry.insert(QStringLiteral("bulletinDate"), bulletin.toString(Qt::ISODate));
        sources.append(entry);
    }

    QJsonObject document{{QStringLiteral("sources"), sources}};
    // Alarms are checked only when at least one source stored figures; a history failure raises
    // StoreUnusable only over Success.
    if (request.checkAlarms) {
        const bool anyStored = std::any_of(results.cbegin(), results.cend(),
                                           [](const UpdateResult &r) { return r.stored(); });
        QJsonArray fired;
        QStringList lines;
        if (anyStored && !checkAlarms(environment, storePath, today, fired, lines, err) && status == Success)
            status = StoreUnusable;
        document.insert(QStringLiteral("alarms"), fired);
        Print(out, request.format, table, document);
        // In JSON and CSV the firings are reported only in the "alarms" array, not as lines.
        if (request.format == Format::Table)
            for (const QString &line : lines)
                out << line << '\n';
        return status;
    }
    Print(out, request.format, table, document);
    return status;
}

// ---- fuel ----------------------------------------------------------------------

int fuel(const Request &request, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err)
{
    // request.city indexes Cities(); both city ids of the entry go into the query.
    const City &city = Cities()[std::size_t(request.city)];
    const QString path = QStringLiteral("/feed/benzin.php?cityid=") + city.cityId.toString()
                         + QStringLiteral("&cityid2=") + city.cityId2.toString();
    QByteArray xml;
    try {
        // An HttpError gives the reason in words; any other exception only says that the download
        // failed.
        HttpClient client(environment.httpTimeoutMs);
        xml = client.Get(environment.fuelHost, path);
    } catch (const HttpError &e) {
        err << city.text << QStringLiteral(": akaryakıt fiyatları indirilemedi (%1).\n").arg(DownloadFailureWords(e));
        return SourceFailed;
    } catch (const std::exception &) {
        err << city.text << QStringLiteral(": akaryakıt fiyatları indirilemedi.\n");
        return SourceFailed;
    }
    const FuelFeed feed = ReadFuelFeed(xml);
    if (!feed.ok()) {
        err << city.text << QStringLiteral(": akaryakıt fiyatları okunamadı (") << feed.error << ")\n";
        return SourceFailed;
    }
    // "43,12 TL" in the feed: the number alone in the cell, the unit in the header.
    Table table({QStringLiteral("Cinsi"), QStringLiteral("Fiyat (TL/Litre)")}, {false, true});
    QJsonArray prices;
    for (const FuelRow &row : feed.rows) {
        // e.g. "43,12 TL" becomes "43.12" and parses; text that does not parse stays as it was in
        // the table and becomes JSON null as the price.
        QString digits = row.description;
        digits.remove(QStringLiteral("TL")).replace(u',', u'.');
        digits = digits.trimmed();
        const std::optional<double> value = ParseNumber(digits, u'.');
        table.addRow({row.title, value ? turkishFigure(digits) : row.description});
        prices.append(QJsonObject{{QStringLiteral("kind"), row.title},
                                  {QStringLiteral("text"), row.description},
                                  {QStringLiteral("price"), value ? QJsonValue(*value) : QJsonValue()}});
    }
    Print(out, request.format, table,
          QJsonObject{{QStringLiteral("city"), city.text.toString()}, {QStringLiteral("prices"), prices}},
          city.text.toString());
    return Success;
}

// ---- history -------------------------------------------------------------------



int history(const Request &request, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err)
{
    History history(environment.historyPath);
    // A range starts at the first day's midnight and ends at the last day's 23:59:59, so the whole
    // last day is included; a missing date is passed on as an invalid QDateTime.
    const QDateTime from = request.from.isValid() ? QDateTime(request.from, QTime(0, 0)) : QDateTime();
    const QDateTime to = request.to.isValid() ? QDateTime(request.to, QTime(23, 59, 59)) : QDateTime();
    const std::optional<QList<History::Point>> series = history.Series(request.source, request.row, from, to);
    if (!series) {
        historyUnusable(err, history);
        return StoreUnusable;
    }
    // A notice from a query that worked is still shown, before the output.
    const QString notice = history.takeNotice();
    if (!notice.isEmpty())
        err << notice << '\n';

    const Sources::Source &source = Sources::At(request.source);
    Table table({QStringLiteral("Tarih"), QStringLiteral("Alış (TL)"), QStringLiteral("Satış (TL)"),
                 QStringLiteral("Alındı")},
                {false, true, true, false});
    QJsonArray points;
    for (const History::Point &p : *series) {
        // Both stamps print as dd.MM.yyyy HH:mm:ss and the figures with the decimal comma, as in
        // the window.
        table.addRow({stampText(p.stamp), turkishFigure(p.buy), turkishFigure(p.sell), stampText(p.fetched)});
        points.append(QJsonObject{{QStringLiteral("stamp"), isoOrNull(p.stamp)},
                                  {QStringLiteral("fetched"), isoOrNull(p.fetched)},
                                  {QStringLiteral("buy"), number(p.buy)},
                                  {QStringLiteral("sell"), number(p.sell)}});
    }
    Print(out, request.format, table,
          QJsonObject{{QStringLiteral("source"), source.id.toString()},
                      {QStringLiteral("item"), itemCode(request.source, request.row)},
                      {QStringLiteral("name"), itemName(request.source, request.row)},
                      {QStringLiteral("points"), points}},
          source.caption.toString() + QStringLiteral(", ") + itemName(request.source, request.row),
          QStringLiteral("Bu aralıkta kayıt yok.\n"));
    return Success;
}

// ---- backfill ------------------------------------------------------------------

QString endKey(BackfillResult::End end)
{
    // Stable English keys for the JSON "end" field; a value outside the enum yields an empty
    // string.
    switch (end) {
    case BackfillResult::End::Done: return QStringLiteral("done");
    case BackfillResult::End::Cancelled: return QStringLiteral("cancelled");
    case BackfillResult::End::FetchFailed: return QStringLiteral("fetch-failed");
    case BackfillResult::End::HistoryUnusable: return QStringLiteral("history-unusable");
    }
    return {};
}

int backfill(const Request &request, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err)
{
    History history(environment.historyPath);
    UpdateService::Settings settings;
    settings.environment = environment;
    UpdateService service(settings);
    BackfillContext context;
    context.service = &service;
    // The same Ctrl+C flag the signal handler raises cancels the backfill between its fetches.
    context.cancel = environment.stopAsked;
    // Held in an optional so that reset() erases the progress line before any message below is
    // written.
    std::optional<Progress> progress(std::in_place, err, environment.progress, environment.escapes);
    context.progress = [&progress](const BackfillProgress &p) {
        progress->show(QStringLiteral("%1/%2 %3").arg(p.done).arg(p.total).arg(dateText(p.date)));
    };
    const BackfillResult result = Backfill(history, request.from, request.to, context);
    progress.reset();
    // An interruption ends here with 130, and no counts are printed.
    if (stopAsked(environment)) {
        err << QStringLiteral("Durduruldu; o güne kadar eklenen bültenler geçmişte kaldı.\n");
        return Interrupted;
    }

    int status = Success;
    // failedDate is used by both the fetch-failure and the unreadable messages below.
    const QString day = dateText(result.failedDate);
    switch (result.end) {
    case BackfillResult::End::HistoryUnusable:
        historyUnusable(err, history);
        status = StoreUnusable;
        break;
    case BackfillResult::End::FetchFailed:
        err << QStringLiteral("TCMB: %1 tarihli bülten indirilemedi (%2); sonraki günler denenmedi.\n").arg(day, result.error);
        status = SourceFailed;
        break;
    case BackfillResult::End::Cancelled:
    case BackfillResult::End::Done:
        break;
    }
    if (result.unreadable > 0) {
        err << QStringLiteral("TCMB: %1 bülten okunamadı (son: %2).\n").arg(result.unreadable).arg(day);
        // Unreadable bulletins count as SourceFailed only when nothing worse was already set.
        status = status == Success ? SourceFailed : status;
    }
    const QString notice = history.takeNotice();
    // Under StoreUnusable, historyUnusable has already taken and printed the notice.
    if (!notice.isEmpty() && status != StoreUnusable)
        err << notice << '\n';

    const QStringList headers{QStringLiteral("Hafta içi"), QStringLiteral("Eklenen"), QStringLiteral("Zaten vardı"),
                              QStringLiteral("Bülten yok"), QStringLiteral("Okunamayan")};
    const QStringList cells{QString::number(result.weekdays), QString::number(result.stored),
                            QString::number(result.present), QString::number(result.holidays),
                            QString::number(result.unreadable)};
    switch (request.format) {
    case Format::Json:
        WriteJson(out, QJsonDocument(QJsonObject{{QStringLiteral("from"), request.from.toString(Qt::ISODate)},
                                                 {QStringLiteral("to"), request.to.toString(Qt::ISODate)},
                                                 {QStringLiteral("end"), endKey(result.end)},
                                                 {QStringLiteral("weekdays"), result.weekdays},
                                                 {QStringLiteral("stored"), result.stored},
                                                 {QStringLiteral("present"), result.present},
                                                 {QStringLiteral("holidays"), result.holidays},
                                                 {QStringLiteral("unreadable"), result.unreadable}}));
        break;
    case Format::Csv: {
        Table table(headers);
        table.addRow(cells);
        table.writeCsv(out);
        break;
    }
    case Format::Table:
        // The table sentence leaves out the unreadable count, which was already reported on err.
        out << QStringLiteral("%1 hafta içi gün: %2 bülten eklendi, %3 zaten geçmişteydi, %4 gün bülten yok.\n")
                   .arg(result.weekdays)
                   .arg(result.stored)
                   .arg(result.present)
                   .arg(result.holidays);
        break;
    }
    return status;
}

} // namespace

int RunOnline(const Request &request, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err)
{
    switch (request.command) {
    case Command::Update:
        return update(request, environment, out, err);
    case Command::Fuel:
        return fuel(request, environment, out, err);
    case Command::History:
        return history(request, environment, out, err);
    case Command::Backfill:
        return backfill(request, environment, out, err);
    case Command::Alarm:
        return alarm(request, environment, out, err);
    // Commands this module does not serve are a usage error.
    default:
        return UsageError;
    }
}

} // namespace Cli
