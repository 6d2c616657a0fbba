/*
 * Builds a side-by-side view of one currency across every currency source. ReadQuotes copies each
 * source's stored buy and sell texts and its date and time stamp for one row. Compare then works
 * in two passes. The first pass parses the figures, marks stale ones and finds the lowest sell and
 * highest buy among the non-reference sources. The second pass needs those extremes, so it runs
 * only after every source has been seen: it computes each row's distance from the central bulletin
 * and its cost above the best.
 */
#include "core/compare/Comparison.h"

#include "core/util/NumberSyntax.h"
#include "core/store/RateStore.h"

#include <QLocale>

namespace Compare {

namespace {

std::optional<double> positive(const QString &text)
{
    // The store writes '.' whatever the regional settings say.
    const std::optional<double> value = ParseNumber(text, u'.');
    // Zero and negative figures count as missing too, so a stored "0" never becomes a best price
    // or a percent base.
    if (value && *value > 0 && qIsFinite(*value))
        return value;
    return std::nullopt;
}

QDate parseDate(const QString &date)
{
    // Same locale and format as ParseStamp, so a row keeps its date even when its time cannot be
    // read.
    return QLocale().toDate(date, QLocale::ShortFormat);
}

std::optional<double> percentFrom(const std::optional<double> &value, const std::optional<double> &central)
{
    if (!value || !central)
        return std::nullopt;
    // The central figure always comes from positive(), so it is never zero here. Example: 34.5
    // against 34.0 gives 0.5 / 34 * 100 ≈ +1.47.
    return (*value - *central) / *central * 100.0;
}

} // namespace

StoredQuotes ReadQuotes(const RateStoreSnapshot &store, int row)
{
    StoredQuotes quotes;
    // Precondition: row must be a valid index into Sources::RowCurrencies().
    const QStringView key = Sources::RowCurrencies()[std::size_t(row)].key;
    for (int s = 0; s < Sources::CurrencySourceCount; ++s) {
        const Sources::Source &source = Sources::At(s);
        // Only the figures are trimmed; the date and time texts are kept as stored.
        quotes[std::size_t(s)] = {store.ReadString(source.buySection(), key).trimmed(), store.ReadString(source.sellSection(), key).trimmed(),
                                  store.ReadString(source.stampSection, u"Tarih"),
                                  store.ReadString(source.stampSection, u"Saat")};
    }
    return quotes;
}

QDateTime ParseStamp(const QString &date, const QString &time)
{
    const QLocale locale;
    const QDate d = locale.toDate(date, QLocale::ShortFormat);
    if (!d.isValid())
        return {};
    QTime t;
    // Formats are tried in order and the first that yields a valid time wins: the locale's long
    // format, 24-hour with seconds (with and without a leading zero), then the locale's short
    // format.
    for (const QString &format : {locale.timeFormat(QLocale::LongFormat), QStringLiteral("HH:mm:ss"),
                                  QStringLiteral("H:mm:ss"), locale.timeFormat(QLocale::ShortFormat)}) {
        t = locale.toTime(time, format);
        if (t.isValid())
            break;
    }
    // A readable date with an unreadable time still gives an invalid stamp.
    return t.isValid() ? QDateTime(d, t) : QDateTime();
}

std::optional<double> ParseAmount(const QString &text)
{
    // "2,5" becomes "2.5", but "1,500.5" and "1,2,3" are passed on unchanged.
    QString t = text.trimmed();
    // A single comma and no point is the Turkish decimal mark.
    if (t.count(u',') == 1 && !t.contains(u'.'))
        t.replace(u',', u'.');
    const std::optional<double> value = ParseNumber(t, u'.');
    if (!value || !qIsFinite(*value) || *value < 0 || t.isEmpty())
        return std::nullopt;
    return value;
}

QDate BusinessDay(QDate today)
{
    QDate d = today;
    // Saturday (6) steps back one day and Sunday (7) two, to Friday; an invalid date is returned
    // as it is.
    while (d.isValid() && d.dayOfWeek() > 5)
        d = d.addDays(-1);
    return d;
}

Result Compare(const StoredQuotes &quotes, int row, std::optional<double> amount, QDate today)
{
    Result result;
    result.row = row;
    result.businessDay = BusinessDay(today);
    // An amount of 0 still counts as priced, so cost becomes 0 rather than empty.
    const bool priced = amount && *amount >= 0 && qIsFinite(*amount);
    const double quantity = priced ? *amount : 0;

    std::optional<double> centralBuy, centralSell;
    for (int s = 0; s < Sources::CurrencySourceCount; ++s) {
        const StoredQuote &q = quotes[std::size_t(s)];
        Row r;
        r.source = s;
        r.reference = Sources::At(s).kind == Sources::PageKind::Bulletin;
        r.buy = positive(q.buy);
        r.sell = positive(q.sell);
        r.updated = r.buy || r.sell;
        r.stamp = ParseStamp(q.date, q.time);
        r.date = parseDate(q.date);
        // Example: on a Sunday the business day is Friday, so a Friday stamp is current and a
        // Thursday stamp is old. A source with no figures is never old.
        r.old = r.updated && r.date.isValid() && result.businessDay.isValid() && r.date < result.businessDay;
        if (r.buy && r.sell)
            r.spread = *r.sell - *r.buy;
        if (r.sell && priced)
            r.cost = quantity * *r.sell;
        // The reference's figures become the percent base and are kept out of the best-price
        // search.
        if (r.reference) {
            centralBuy = r.buy;
            centralSell = r.sell;
        } else {
            // No one buys at the bulletin: it is a reference, not a place.
            if (r.sell && (!result.lowestSell || *r.sell < *result.lowestSell))
                result.lowestSell = r.sell;
            if (r.buy && (!result.highestBuy || *r.buy > *result.highestBuy))
                result.highestBuy = r.buy;
        }
        result.rows.append(r);
    }

    for (Row &r : result.rows) {
        const QString id = Sources::At(r.source).id.toString();
        if (!r.reference) {
            r.buyFromCentral = percentFrom(r.buy, centralBuy);
            r.sellFromCentral = percentFrom(r.sell, centralSell);
            // Whenever a non-reference row has a sell, lowestSell is set, so this dereference
            // holds. The equality marks every tied source.
            r.cheapest = r.sell && *r.sell == *result.lowestSell;
            r.dearest = r.buy && *r.buy == *result.highestBuy;
            if (r.cost && result.lowestSell)
                r.overBest = quantity * (*r.sell - *result.lowestSell);
        }
        // The reference's flags stay false, so it never appears in either id list.
        if (r.cheapest)
            result.cheapestIds << id;
        if (r.dearest)
            result.dearestIds << id;
    }
    return result;
}

} // namespace Compare
