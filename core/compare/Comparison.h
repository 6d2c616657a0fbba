#pragma once
#include "core/sources/Sources.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class RateStoreSnapshot;

// The currency sources side by side for one currency: where to buy and where to
// sell, how far each is from the central bank, and what an amount costs. The
// window's comparison and the command line's `best` both come from here.
namespace Compare {

// One source's stored figure of a currency, as the store keeps it.
struct StoredQuote
{
    QString buy, sell;  // texts with a '.' separator; empty: none stored
    QString date, time; // the source's stamp ("Tarih", "Saat")
};
using StoredQuotes = std::array<StoredQuote, Sources::CurrencySourceCount>;

// The figures of currency row `row` (0 = EURO, as Sources::RowCurrencies()) of every
// currency source, in source order.
StoredQuotes ReadQuotes(const RateStoreSnapshot &store, int row);

// A stamp read back in the locale that wrote it; invalid when it cannot be.
QDateTime ParseStamp(const QString &date, const QString &time);

// An amount as a user types it: "1500", "2.5" or, the Turkish way, "2,5"; none
// when it is not a finite number of zero or more.
std::optional<double> ParseAmount(const QString &text);

// The day whose figures are current: today, on a weekend the Friday before.
QDate BusinessDay(QDate today);

struct Row
{
    int source = 0;
    bool reference = false; // the central bank: shown, never best
    std::optional<double> buy, sell; // missing when not a positive number
    QDateTime stamp;        // invalid: none stored, or not readable
    QDate date;             // the stamp's date, even when its time is unreadable
    bool updated = false;   // holds a figure; a source never updated is never best
    bool old = false;       // stamped before the current business day
    bool cheapest = false;  // lowest sell: the best place to buy (ties all marked)
    bool dearest = false;   // highest buy: the best place to sell
    std::optional<double> spread;         // sell - buy
    std::optional<double> buyFromCentral; // percent above (+) or below (-) the bulletin's buy
    std::optional<double> sellFromCentral;
    std::optional<double> cost;     // amount * sell
    std::optional<double> overBest; // cost - the cheapest cost; never for the reference
};

struct Result
{
    int row = 0;
    QDate businessDay;
    QList<Row> rows; // source order, the central bank first
    std::optional<double> lowestSell, highestBuy;
    QStringList cheapestIds, dearestIds; // the sources' short names
};

// amount: none (or not a finite number of zero or more) leaves cost and overBest empty.
Result Compare(const StoredQuotes &quotes, int row, std::optional<double> amount, QDate today);

} // namespace Compare
