#include "sample-server/SampleFigures.h"

#include <QTime>
#include <array>
#include <cmath>
#include <cstdint>

namespace SampleFigures {
namespace {

constexpr double Pi = 3.14159265358979323846;

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A number in [0, 1) fixed by its arguments.
double unit(std::uint64_t a, std::uint64_t b)
{
    return double(mix(mix(a) ^ b) >> 11) / double(1ull << 53);
}

std::uint64_t textSeed(const QString &text)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const QChar c : text)
        h = (h ^ c.unicode()) * 1099511628211ull;
    return h;
}

// Relative movement at a minute: two slow waves and a small jitter, about
// ±0.6 % in all; consecutive minutes differ by roughly a tenth of a per cent.
double movement(std::uint64_t seed, qint64 minute)
{
    const double m = double(minute);
    const double p1 = unit(seed, 1), p2 = unit(seed, 2);
    return 0.0040 * std::sin(2 * Pi * (m / 131.0 + p1)) + 0.0015 * std::sin(2 * Pi * (m / 17.0 + p2))
           + 0.0010 * (unit(seed, std::uint64_t(minute)) - 0.5);
}

qint64 minuteOf(const QDateTime &t)
{
    return t.toSecsSinceEpoch() / 60;
}

// US dollar in lira on the first day of each year; in between the rate grows
// geometrically, after the last anchor at the last year's pace.
struct Anchor
{
    int year;
    double usd;
};
constexpr std::array<Anchor, 23> DollarAnchors{{
    {2005, 1.35}, {2006, 1.34}, {2007, 1.42}, {2008, 1.17}, {2009, 1.52}, {2010, 1.50},
    {2011, 1.54}, {2012, 1.89}, {2013, 1.78}, {2014, 2.15}, {2015, 2.33}, {2016, 2.92},
    {2017, 3.52}, {2018, 3.78}, {2019, 5.29}, {2020, 5.95}, {2021, 7.43}, {2022, 13.30},
    {2023, 18.70}, {2024, 29.50}, {2025, 35.40}, {2026, 43.00}, {2027, 51.00},
}};

// Gold, dollars per troy ounce on the first day of each year.
constexpr std::array<Anchor, 23> OunceAnchors{{
    {2005, 438}, {2006, 517}, {2007, 632}, {2008, 834}, {2009, 870}, {2010, 1096},
    {2011, 1405}, {2012, 1566}, {2013, 1675}, {2014, 1204}, {2015, 1186}, {2016, 1060},
    {2017, 1151}, {2018, 1303}, {2019, 1282}, {2020, 1517}, {2021, 1898}, {2022, 1800},
    {2023, 1824}, {2024, 2063}, {2025, 2624}, {2026, 4330}, {2027, 4650},
}};

template<std::size_t N>
double interpolate(const std::array<Anchor, N> &anchors, QDate date)
{
    const auto at = [](int year) { return QDate(year, 1, 1); };
    std::size_t i = 0;
    while (i + 2 < N && date >= at(anchors[i + 1].year))
        ++i;
    const Anchor a = anchors[i], b = anchors[i + 1];
    const double span = double(at(a.year).daysTo(at(b.year)));
    const double t = double(at(a.year).daysTo(date)) / span; // may pass 1 after the last anchor
    return a.usd * std::pow(b.usd / a.usd, t);
}

struct CurrencyRow
{
    const char *key;
    double usdPerUnit; // dollars for one unit
};
constexpr CurrencyRow Currencies[] = {
    {"USD", 1.0}, {"EURO", 1.162}, {"AUD", 0.658}, {"SAR", 0.26667}, {"GBP", 1.338}, {"JPY", 0.00664},
    {"CHF", 1.248}, {"CAD", 0.721}, {"NOK", 0.0987}, {"DKK", 0.1556}, {"SEK", 0.1061},
};

struct SourceRow
{
    double spread; // sell / buy - 1
    double offset; // the source's prices above or below the market
};
constexpr SourceRow Sources[] = {
    {0.0040, 0.0000},  // free market
    {0.0420, 0.0010},  // Garanti
    {0.0390, -0.0005}, // ŞekerBank
    {0.0450, 0.0015},  // AkBank
    {0.0410, 0.0005},  // İşBankası
    {0.0440, 0.0012},  // YapıKredi
    {0.0300, -0.0010}, // Ziraat
    {0.0460, 0.0018},  // TEB
    {0.0320, -0.0008}, // HalkBank
    {0.0330, -0.0006}, // VakıfBank
    {0.0480, 0.0020},  // FinansBank
    {0.0036, -0.0012}, // central bank bulletin: forex buying and selling
};

double usdPerUnit(const QString &key)
{
    for (const CurrencyRow &row : Currencies) {
        if (key == QLatin1String(row.key))
            return row.usdPerUnit;
    }
    return 0;
}

Quote quote(int source, const QString &key, QDate date, qint64 minute)
{
    const double perUnit = usdPerUnit(key);
    if (perUnit == 0)
        return {};
    const SourceRow &row = Sources[source];
    // The market moves together; each source and currency has a little motion of its own.
    const double market = movement(textSeed(key), minute);
    const double own = 0.3 * movement(textSeed(key) ^ mix(std::uint64_t(source) + 17), minute);
    const double mid = dollarLevel(date) * perUnit * (1 + market + own + row.offset);
    return {mid * (1 - row.spread / 2), mid * (1 + row.spread / 2)};
}

struct GoldRow
{
    const char *kind;
    double grams;  // of pure gold, as priced by the shops
    double spread;
};
constexpr GoldRow GoldKinds[] = {
    {"Ata Cumhuriyet", 6.72, 0.028},  {"Çeyrek Altın", 1.632, 0.030}, {"Gremse Altın", 16.31, 0.030},
    {"Gram Altın (Has)", 1.0, 0.012}, {"Hamit Altın", 6.69, 0.028},   {"Reşat Altın", 6.71, 0.028},
    {"Tam Altın", 6.525, 0.030},      {"Yarım Altın", 3.262, 0.030},  {"14 Ayar Altın", 0.597, 0.060},
    {"18 Ayar Altın", 0.766, 0.055},  {"22 Ayar Bilezik", 0.925, 0.045},
};

} // namespace

double dollarLevel(QDate date)
{
    return interpolate(DollarAnchors, date);
}

Quote currency(Source source, const QString &key, const QDateTime &now)
{
    return quote(int(source), key, now.date(), minuteOf(now));
}

Quote bulletin(const QString &key, QDate date, const QDateTime &now)
{
    if (date == now.date())
        return quote(int(Source::CentralBank), key, date, minuteOf(now));
    // A past bulletin is the one published that afternoon and never changes.
    return quote(int(Source::CentralBank), key, date, minuteOf(QDateTime(date, QTime(15, 30))));
}

Quote gold(const QString &kind, const QDateTime &now)
{
    const QDate date = now.date();
    const qint64 minute = minuteOf(now);
    const double gram = dollarLevel(date) * interpolate(OunceAnchors, date) / 31.1034768
                        * (1 + movement(textSeed(QStringLiteral("USD")), minute)
                           + 1.5 * movement(textSeed(QStringLiteral("XAU")), minute));
    for (const GoldRow &row : GoldKinds) {
        if (kind == QString::fromUtf8(row.kind)) {
            const double buy = gram * row.grams * (1 + 0.2 * movement(textSeed(kind), minute));
            return {buy, buy * (1 + row.spread)};
        }
    }
    return {};
}

double fuel(int kindIndex, int cityIndex, QDate date)
{
    const int kinds = int(std::size(FuelKinds));
    if (kindIndex < 0 || kindIndex >= kinds)
        return 0;
    // Pump prices change now and then, not by the minute: a step every few days,
    // and each city a little above the cheapest ones by its transport costs.
    const qint64 day = date.toJulianDay();
    const double step = 0.012 * (unit(std::uint64_t(day / 4), std::uint64_t(kindIndex)) - 0.5);
    const double city = 0.035 * unit(std::uint64_t(cityIndex) + 1000, 7);
    return dollarLevel(date) * FuelKinds[kindIndex].perUsd * (1 + step + city);
}

QString fixedWidth(double value, int width)
{
    const int integerDigits = value < 1 ? 1 : int(std::floor(std::log10(value))) + 1;
    const int decimals = width - integerDigits - 1;
    if (decimals < 1) // the page pads it with blanks, which the number syntax allows
        return QString::number(std::llround(value));
    QString text = QString::number(value, 'f', decimals);
    if (text.size() > width) // rounding carried into a new digit
        text = QString::number(value, 'f', qMax(0, decimals - 1));
    return text;
}

} // namespace SampleFigures
