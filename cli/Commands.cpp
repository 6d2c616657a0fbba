#include "cli/Commands.h"

#include "cli/Output.h"
#include "core/calc/CrossRates.h"
#include "core/fuel/Cities.h"
#include "core/fuel/FuelFeed.h"
#include "core/history/Backfill.h"
#include "core/history/History.h"
#include "core/net/HttpClient.h"
#include "core/sources/Sources.h"
#include "core/store/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/store/TempFolder.h"
#include "core/update/Update.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace Cli {

namespace {

// Names of the rows as a person reads them, sheet order.
const QStringList CurrencyNames{QStringLiteral("Türk Lirası"), QStringLiteral("Euro"), QStringLiteral("ABD Doları"),
                                QStringLiteral("Suudi Arabistan Riyali"), QStringLiteral("İngiliz Sterlini"),
                                QStringLiteral("Japon Yeni"), QStringLiteral("İsviçre Frangı"),
                                QStringLiteral("Kanada Doları"), QStringLiteral("Norveç Kronu"),
                                QStringLiteral("Avustralya Doları"), QStringLiteral("Danimarka Kronu"),
                                QStringLiteral("İsveç Kronu")};

QString storePathOf(const Environment &environment)
{
    return environment.storePath.isEmpty() ? TempFolderPath() + QStringLiteral("Kurlar.INI ") : environment.storePath;
}

QString itemCode(int source, int row)
{
    return source == Sources::Gold ? Sources::GoldKinds()[std::size_t(row)].shortName.toString()
                                   : CodeOfCurrency(row + 1);
}

QString itemName(int source, int row)
{
    return source == Sources::Gold ? Sources::GoldKinds()[std::size_t(row)].key.toString() : CurrencyNames[row + 1];
}

// A stored or fresh figure as a JSON number; null where it is not one.
QJsonValue number(const QString &text)
{
    const std::optional<double> value = ParseNumber(text, u'.');
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Figures as the table shows them to a Turkish reader: decimal comma.
QString turkishFigure(const QString &text)
{
    QString t = text;
    t.replace(u'.', u',');
    return t;
}

QString trendWord(int trend)
{
    switch (trend) {
    case 12: return QStringLiteral("yükseldi");
    case 13: return QStringLiteral("değişmedi");
    case 14: return QStringLiteral("düştü");
    default: return {};
    }
}

QString trendKey(int trend)
{
    switch (trend) {
    case 12: return QStringLiteral("rose");
    case 13: return QStringLiteral("unchanged");
    case 14: return QStringLiteral("fell");
    default: return {};
    }
}

QString outcomeKey(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Stored: return QStringLiteral("stored");
    case RunOutcome::NoBulletin: return QStringLiteral("no-bulletin");
    case RunOutcome::NoRates: return QStringLiteral("no-rates");
    case RunOutcome::DownloadFailed: return QStringLiteral("download-failed");
    case RunOutcome::BadFigure: return QStringLiteral("bad-figure");
    case RunOutcome::StoreFailed: return QStringLiteral("store-failed");
    case RunOutcome::Stopped: return QStringLiteral("stopped");
    }
    return {};
}

QString outcomeText(const UpdateResult &result)
{
    switch (result.outcome) {
    case RunOutcome::Stored: return QStringLiteral("güncellendi");
    case RunOutcome::NoBulletin:
        return QStringLiteral("Bu Tarihe Ait Döviz Kuru Bulunamadı ! (%1)").arg(QLocale().toString(result.stampDate, QLocale::ShortFormat));
    case RunOutcome::NoRates: return QStringLiteral("Kur bilgisi yok");
    case RunOutcome::DownloadFailed: return QStringLiteral("sayfa indirilemedi");
    case RunOutcome::BadFigure: return QStringLiteral("sayfadaki bir kur okunamadı");
    case RunOutcome::StoreFailed: return QStringLiteral("kur deposuna yazılamadı");
    case RunOutcome::Stopped: return QStringLiteral("durduruldu");
    }
    return {};
}

// A stamp as the store keeps it ("13.12.2026", "14:05:09") read back in the locale
// that wrote it; invalid when it cannot be.
QDateTime stampOf(const QString &date, const QString &time)
{
    const QLocale locale;
    const QDate d = locale.toDate(date, QLocale::ShortFormat);
    if (!d.isValid())
        return {};
    QTime t;
    for (const QString &format : {locale.timeFormat(QLocale::LongFormat), QStringLiteral("HH:mm:ss"),
                                  QStringLiteral("H:mm:ss"), locale.timeFormat(QLocale::ShortFormat)}) {
        t = locale.toTime(time, format);
        if (t.isValid())
            break;
    }
    return t.isValid() ? QDateTime(d, t) : QDateTime();
}

QJsonValue isoOrNull(const QDateTime &stamp)
{
    return stamp.isValid() ? QJsonValue(stamp.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

void storeError(QTextStream &err, const std::exception &e)
{
    err << QStringLiteral("Kur deposu kullanılamıyor: ") << QString::fromLocal8Bit(e.what()) << '\n';
}

// ---- update --------------------------------------------------------------------

int update(const Request &request, const Environment &environment, QTextStream &out, QTextStream &err)
{
    QString storePath;
    try {
        storePath = storePathOf(environment);
    } catch (const std::exception &e) {
        storeError(err, e);
        return StoreUnusable;
    }
    const QDate today = environment.today.isValid() ? environment.today : QDate::currentDate();
    const QDate bulletin = request.date.isValid() ? request.date : DefaultBulletinDate(today);

    // Every source on a thread of its own, as the window runs them.
    const qsizetype count = request.sources.size();
    QList<UpdateResult> results(count);
    QList<QDateTime> fetched(count);
    std::vector<std::unique_ptr<QThread>> threads;
    for (qsizetype i = 0; i < count; ++i) {
        const int source = request.sources[i];
        RunContext context;
        context.hostPort = environment.pageHost(Sources::At(source).kind);
        context.storePath = storePath;
        context.bulletinDate = bulletin;
        context.startTime = QTime::currentTime();
        UpdateResult *slot = &results[i];
        const int timeoutMs = environment.httpTimeoutMs;
        QDateTime *ended = &fetched[i];
        threads.emplace_back(QThread::create([source, context, slot, timeoutMs, ended]() mutable {
            HttpClient client(timeoutMs);
            context.get = [&client](const QString &host, const QString &path, QDeadlineTimer deadline) {
                return client.Get(host, path, deadline);
            };
            *slot = RunUpdate(source, context);
            *ended = QDateTime::currentDateTime();
        }));
        threads.back()->start();
    }
    for (qsizetype i = 0; i < count; ++i) {
        threads[std::size_t(i)]->wait();
        if (environment.progress) {
            err << QStringLiteral("\r%1/%2 %3").arg(i + 1).arg(count).arg(Sources::At(request.sources[i]).caption)
                << QStringLiteral("\x1b[K") << Qt::flush;
        }
    }
    if (environment.progress)
        err << QStringLiteral("\r\x1b[K") << Qt::flush;

    // The history never fails an update: the figures are in the store already.
    if (std::any_of(results.cbegin(), results.cend(), [](const UpdateResult &r) { return r.stored(); })) {
        History history(environment.historyPath);
        for (qsizetype i = 0; i < count; ++i)
            history.Append(results[i], fetched[i]);
        const QString notice = history.takeNotice();
        if (!notice.isEmpty())
            err << notice << '\n';
    }

    int status = Success;
    Table table({QStringLiteral("Kaynak"), QStringLiteral("Cins"), QStringLiteral("Alış"), QStringLiteral("Satış"),
                 QStringLiteral("Değişim")},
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
        for (int row = 0; row < Sources::RowCount && result.stored(); ++row) {
            const RowFigures &f = result.rows[std::size_t(row)];
            table.addRow({source.caption.toString(), itemName(result.source, row),
                          request.format == Format::Csv ? f.buy : turkishFigure(f.buy),
                          request.format == Format::Csv ? f.sell : turkishFigure(f.sell),
                          request.format == Format::Csv ? trendKey(f.trend) : trendWord(f.trend)});
            items.append(QJsonObject{{QStringLiteral("item"), itemCode(result.source, row)},
                                     {QStringLiteral("name"), itemName(result.source, row)},
                                     {QStringLiteral("buy"), number(f.buy)},
                                     {QStringLiteral("sell"), number(f.sell)},
                                     {QStringLiteral("trend"), trendKey(f.trend)}});
        }
        QJsonObject entry{{QStringLiteral("source"), source.id.toString()},
                          {QStringLiteral("name"), source.caption.toString()},
                          {QStringLiteral("ok"), result.stored()},
                          {QStringLiteral("outcome"), outcomeKey(result.outcome)},
                          {QStringLiteral("stamp"), result.stored() || result.stampDate.isValid()
                                                        ? isoOrNull(QDateTime(result.stampDate, result.stampTime))
                                                        : QJsonValue(QJsonValue::Null)},
                          {QStringLiteral("items"), items}};
        if (!result.stored())
            entry.insert(QStringLiteral("error"), outcomeText(result));
        sources.append(entry);
    }

    switch (request.format) {
    case Format::Json:
        WriteJson(out, QJsonDocument(QJsonObject{{QStringLiteral("sources"), sources}}));
        break;
    case Format::Csv:
        table.writeCsv(out);
        break;
    case Format::Table:
        if (!table.isEmpty())
            table.writeAligned(out);
        break;
    }
    return status;
}

// ---- show ----------------------------------------------------------------------

int show(const Request &request, const Environment &environment, QTextStream &out, QTextStream &err)
{
    RateStoreSnapshot store;
    try {
        store = RateStore(storePathOf(environment)).Snapshot();
    } catch (const std::exception &e) {
        storeError(err, e);
        return StoreUnusable;
    }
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
            const QString buy = store.ReadString(source.buySection(), key);
            const QString sell = store.ReadString(source.sellSection(), key);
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
    switch (request.format) {
    case Format::Json:
        WriteJson(out, QJsonDocument(QJsonObject{{QStringLiteral("sources"), sources}}));
        break;
    case Format::Csv:
        table.writeCsv(out);
        break;
    case Format::Table:
        table.writeAligned(out);
        break;
    }
    return Success;
}

// ---- convert -------------------------------------------------------------------

int convert(const Request &request, const Environment &environment, QTextStream &out, QTextStream &err)
{
    RateStoreSnapshot store;
    try {
        store = RateStore(storePathOf(environment)).Snapshot();
    } catch (const std::exception &e) {
        storeError(err, e);
        return StoreUnusable;
    }
    const Sources::Source &source = Sources::At(request.source);
    // The calculator's figures: the stored buy rates, its defaults where none is stored.
    if (store.ReadString(source.stampSection, u"Tarih").isEmpty())
        err << QStringLiteral("Uyarı: %1 hiç güncellenmemiş; hesapta pencerenin varsayılan kurları kullanıldı.\n")
                   .arg(source.caption);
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
    switch (request.format) {
    case Format::Json:
        WriteJson(out, QJsonDocument(QJsonObject{{QStringLiteral("source"), source.id.toString()},
                                                 {QStringLiteral("amount"), request.amount},
                                                 {QStringLiteral("currency"), CodeOfCurrency(request.currency)},
                                                 {QStringLiteral("results"), results}}));
        break;
    case Format::Csv:
        table.writeCsv(out);
        break;
    case Format::Table:
        out << QStringLiteral("%1 %2, %3 kurlarıyla:\n")
                   .arg(CrossRates::FormatPattern(request.amount, 4, u',', u'.'), CodeOfCurrency(request.currency),
                        source.caption);
        table.writeAligned(out);
        break;
    }
    return Success;
}

// ---- best ----------------------------------------------------------------------

int best(const Request &request, const Environment &environment, QTextStream &out, QTextStream &err)
{
    RateStoreSnapshot store;
    try {
        store = RateStore(storePathOf(environment)).Snapshot();
    } catch (const std::exception &e) {
        storeError(err, e);
        return StoreUnusable;
    }
    const int row = request.currency - 1;
    const QStringView key = Sources::Currencies()[std::size_t(row)].key;

    struct Quote
    {
        int source;
        std::optional<double> buy, sell;
        QDateTime stamp;
    };
    QList<Quote> quotes;
    std::optional<double> lowestSell, highestBuy;
    for (int s = 0; s < Sources::CurrencySourceCount; ++s) {
        const Sources::Source &source = Sources::At(s);
        Quote q{s, ParseNumber(store.ReadString(source.buySection(), key), u'.'),
                ParseNumber(store.ReadString(source.sellSection(), key), u'.'),
                stampOf(store.ReadString(source.stampSection, u"Tarih"), store.ReadString(source.stampSection, u"Saat"))};
        if (q.buy && *q.buy <= 0)
            q.buy.reset();
        if (q.sell && *q.sell <= 0)
            q.sell.reset();
        quotes.append(q);
        // The bulletin is a reference, not a place to buy or sell.
        if (source.kind == Sources::PageKind::Bulletin)
            continue;
        if (q.sell && (!lowestSell || *q.sell < *lowestSell))
            lowestSell = q.sell;
        if (q.buy && (!highestBuy || *q.buy > *highestBuy))
            highestBuy = q.buy;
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
    QStringList bestBuyAt, bestSellAt;
    for (const Quote &q : quotes) {
        const Sources::Source &source = Sources::At(q.source);
        const bool reference = source.kind == Sources::PageKind::Bulletin;
        const bool cheapest = !reference && q.sell && lowestSell && *q.sell == *lowestSell;
        const bool dearest = !reference && q.buy && highestBuy && *q.buy == *highestBuy;
        if (cheapest)
            bestBuyAt << source.id.toString();
        if (dearest)
            bestSellAt << source.id.toString();
        QStringList marks;
        if (reference)
            marks << QStringLiteral("gösterge");
        if (cheapest)
            marks << QStringLiteral("en ucuz alış");
        if (dearest)
            marks << QStringLiteral("en iyi satış");
        QStringList cells{source.caption.toString(), figure(q.buy), figure(q.sell)};
        std::optional<double> cost, extra;
        if (q.sell) {
            cost = request.amount * *q.sell;
            if (lowestSell)
                extra = request.amount * (*q.sell - *lowestSell);
        }
        if (request.amountGiven)
            cells << figure(cost, 2) << figure(reference ? std::nullopt : extra, 2);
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
                          {QStringLiteral("reference"), reference}};
        if (request.amountGiven) {
            entry.insert(QStringLiteral("cost"), cost ? QJsonValue(*cost) : QJsonValue());
            entry.insert(QStringLiteral("overBest"), extra && !reference ? QJsonValue(*extra) : QJsonValue());
        }
        entries.append(entry);
    }
    switch (request.format) {
    case Format::Json: {
        QJsonObject doc{{QStringLiteral("currency"), CodeOfCurrency(request.currency)},
                        {QStringLiteral("bestBuy"), QJsonArray::fromStringList(bestBuyAt)},
                        {QStringLiteral("bestSell"), QJsonArray::fromStringList(bestSellAt)},
                        {QStringLiteral("sources"), entries}};
        if (request.amountGiven)
            doc.insert(QStringLiteral("amount"), request.amount);
        WriteJson(out, QJsonDocument(doc));
        break;
    }
    case Format::Csv:
        table.writeCsv(out);
        break;
    case Format::Table:
        out << CodeOfCurrency(request.currency) << QStringLiteral(": en ucuz alış ")
            << (bestBuyAt.isEmpty() ? QStringLiteral("yok") : figure(lowestSell)) << QStringLiteral(", en iyi satış ")
            << (bestSellAt.isEmpty() ? QStringLiteral("yok") : figure(highestBuy)) << '\n';
        table.writeAligned(out);
        break;
    }
    if (bestBuyAt.isEmpty() && bestSellAt.isEmpty())
        err << QStringLiteral("Saklanmış kur yok: önce \"tarvena-cli update\" çalıştırın.\n");
    return Success;
}

// ---- fuel ----------------------------------------------------------------------

int fuel(const Request &request, const Environment &environment, QTextStream &out, QTextStream &err)
{
    const City &city = Cities()[std::size_t(request.city)];
    const QString path = QStringLiteral("/feed/benzin.php?cityid=") + city.cityId.toString()
                         + QStringLiteral("&cityid2=") + city.cityId2.toString();
    QByteArray xml;
    try {
        HttpClient client(environment.httpTimeoutMs);
        xml = client.Get(environment.fuelHost, path);
    } catch (const std::exception &) {
        err << city.text << QStringLiteral(": akaryakıt fiyatları indirilemedi.\n");
        return SourceFailed;
    }
    const FuelFeed feed = ReadFuelFeed(xml);
    if (!feed.ok()) {
        err << city.text << QStringLiteral(": akaryakıt fiyatları okunamadı (") << feed.error << ")\n";
        return SourceFailed;
    }
    Table table({QStringLiteral("Cinsi"), QStringLiteral("Fiyat  (Litre)")}, {false, true});
    QJsonArray prices;
    for (const FuelRow &row : feed.rows) {
        table.addRow({row.title, row.description});
        // "43,12 TL": the number before the unit, Turkish decimal comma.
        QString digits = row.description;
        digits.remove(QStringLiteral("TL")).replace(u',', u'.');
        const std::optional<double> value = ParseNumber(digits.trimmed(), u'.');
        prices.append(QJsonObject{{QStringLiteral("kind"), row.title},
                                  {QStringLiteral("text"), row.description},
                                  {QStringLiteral("price"), value ? QJsonValue(*value) : QJsonValue()}});
    }
    switch (request.format) {
    case Format::Json:
        WriteJson(out, QJsonDocument(QJsonObject{{QStringLiteral("city"), city.text.toString()},
                                                 {QStringLiteral("prices"), prices}}));
        break;
    case Format::Csv:
        table.writeCsv(out);
        break;
    case Format::Table:
        out << city.text << '\n';
        table.writeAligned(out);
        break;
    }
    return Success;
}

// ---- history -------------------------------------------------------------------

void historyUnusable(QTextStream &err, History &history)
{
    const QString notice = history.takeNotice();
    err << (notice.isEmpty() ? QStringLiteral("Geçmiş kullanılamıyor: ") + history.status().reason : notice) << '\n';
}

// A stamp as people here read it: local time, day first.
QString localStamp(const QDateTime &stamp)
{
    return stamp.toLocalTime().toString(u"dd.MM.yyyy HH:mm:ss");
}

QString isoLocal(const QDateTime &stamp)
{
    return stamp.toLocalTime().toString(Qt::ISODate);
}

int history(const Request &request, const Environment &environment, QTextStream &out, QTextStream &err)
{
    History history(environment.historyPath);
    const QDateTime from = request.from.isValid() ? QDateTime(request.from, QTime(0, 0)) : QDateTime();
    const QDateTime to = request.to.isValid() ? QDateTime(request.to, QTime(23, 59, 59)) : QDateTime();
    const std::optional<QList<History::Point>> series = history.Series(request.source, request.row, from, to);
    if (!series) {
        historyUnusable(err, history);
        return StoreUnusable;
    }
    const QString notice = history.takeNotice();
    if (!notice.isEmpty())
        err << notice << '\n';

    const Sources::Source &source = Sources::At(request.source);
    const bool csv = request.format == Format::Csv;
    Table table({QStringLiteral("Tarih"), QStringLiteral("Alış"), QStringLiteral("Satış"), QStringLiteral("Alındı")},
                {false, true, true, false});
    QJsonArray points;
    for (const History::Point &p : *series) {
        table.addRow({csv ? isoLocal(p.stamp) : localStamp(p.stamp), csv ? p.buy : turkishFigure(p.buy),
                      csv ? p.sell : turkishFigure(p.sell), csv ? isoLocal(p.fetched) : localStamp(p.fetched)});
        points.append(QJsonObject{{QStringLiteral("stamp"), isoLocal(p.stamp)},
                                  {QStringLiteral("fetched"), isoLocal(p.fetched)},
                                  {QStringLiteral("buy"), number(p.buy)},
                                  {QStringLiteral("sell"), number(p.sell)}});
    }
    switch (request.format) {
    case Format::Json:
        WriteJson(out, QJsonDocument(QJsonObject{{QStringLiteral("source"), source.id.toString()},
                                                 {QStringLiteral("item"), itemCode(request.source, request.row)},
                                                 {QStringLiteral("name"), itemName(request.source, request.row)},
                                                 {QStringLiteral("points"), points}}));
        break;
    case Format::Csv:
        table.writeCsv(out);
        break;
    case Format::Table:
        out << source.caption << QStringLiteral(", ") << itemName(request.source, request.row) << '\n';
        if (table.isEmpty())
            out << QStringLiteral("Bu aralıkta kayıt yok.\n");
        else
            table.writeAligned(out);
        break;
    }
    return Success;
}

// ---- backfill ------------------------------------------------------------------

QString endKey(BackfillResult::End end)
{
    switch (end) {
    case BackfillResult::End::Done: return QStringLiteral("done");
    case BackfillResult::End::Cancelled: return QStringLiteral("cancelled");
    case BackfillResult::End::FetchFailed: return QStringLiteral("fetch-failed");
    case BackfillResult::End::HistoryUnusable: return QStringLiteral("history-unusable");
    }
    return {};
}

int backfill(const Request &request, const Environment &environment, QTextStream &out, QTextStream &err)
{
    History history(environment.historyPath);
    HttpClient client(environment.httpTimeoutMs);
    BackfillContext context;
    context.get = [&client](const QString &host, const QString &path) { return client.Get(host, path); };
    context.hostPort = environment.tcmbHost;
    if (environment.progress)
        context.progress = [&err](const BackfillProgress &p) {
            err << QStringLiteral("\r%1/%2 %3").arg(p.done).arg(p.total).arg(QLocale().toString(p.date, QLocale::ShortFormat))
                << QStringLiteral("\x1b[K") << Qt::flush;
        };
    const BackfillResult result = Backfill(history, request.from, request.to, context);
    if (environment.progress)
        err << QStringLiteral("\r\x1b[K") << Qt::flush;

    int status = Success;
    const QString day = QLocale().toString(result.failedDate, QLocale::ShortFormat);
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
        status = status == Success ? SourceFailed : status;
    }
    const QString notice = history.takeNotice();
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
    case Command::Update:
        return update(request, environment, out, err);
    case Command::Show:
        return show(request, environment, out, err);
    case Command::Convert:
        return convert(request, environment, out, err);
    case Command::Best:
        return best(request, environment, out, err);
    case Command::Fuel:
        return fuel(request, environment, out, err);
    case Command::History:
        return history(request, environment, out, err);
    case Command::Backfill:
        return backfill(request, environment, out, err);
    }
    return UsageError;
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
