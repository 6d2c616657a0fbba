#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// Figures of the sample server: plausible lira prices that drift with the date
// and move a little from one minute to the next, the same for the same minute
// (a smooth function of the minute number plus a small hash), so that repeated
// updates show rises, falls and, within one minute, unchanged figures.
namespace SampleFigures {

struct Quote
{
    double buy = 0;
    double sell = 0;
};

// The sources the server stands in for. The free market and the banks each have
// a spread and a small offset of their own, so that the tabs differ.
enum class Source { FreeMarket, Garanti, Sekerbank, Akbank, Isbank, Yapikredi, Ziraat, Teb, Halkbank,
                    Vakifbank, Finansbank, CentralBank };

// Currency keys as the store knows them: "USD", "EURO", "AUD", "SAR", "GBP", "JPY",
// "CHF", "CAD", "NOK", "DKK", "SEK". Prices of one unit (of one yen) in lira;
// an unknown key gives 0.
Quote currency(Source source, const QString &key, const QDateTime &now);

// The bulletin of a past date is fixed; today's moves with the minute like the rest.
Quote bulletin(const QString &key, QDate date, const QDateTime &now);

// The gold kinds by their page labels ("Ata Cumhuriyet", "Gram Altın (Has)", …).
Quote gold(const QString &kind, const QDateTime &now);

// Pump price per litre of one fuel kind in one city (index into the city table).
struct FuelKind
{
    const char *title;
    double perUsd; // price in lira per lira of the dollar rate
};
inline constexpr FuelKind FuelKinds[] = {
    {"Kurşunsuz Benzin 95", 1.262},
    {"Kurşunsuz Benzin 97", 1.301},
    {"Motorin", 1.295},
    {"Motorin Ekstra", 1.318},
    {"LPG", 0.618},
    {"Kalorifer Yakıtı", 1.104},
};
double fuel(int kindIndex, int cityIndex, QDate date);

// US dollar in lira on a day, before the minute's movement.
double dollarLevel(QDate date);

// A price as a text of `width` characters with '.' as decimal mark and as many
// decimals as fit; a price too large for decimals is its rounded integer, shorter.
QString fixedWidth(double value, int width);

}
