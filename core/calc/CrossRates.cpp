#include "core/calc/CrossRates.h"

#include "core/util/NumberSyntax.h"
#include "core/store/RateStore.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

namespace CrossRates {

const std::array<Currency, CurrencyCount> CalcCurrencies = {{
    {u"TÜRK LİRASI", nullptr, u"  TLR"},
    {u"EURO", u"EURO", u"  EUR"},
    {u"AMERİKAN DOLARI", u"USD", u"  USD"},
    {u"SUUDİ ARABİSTAN RİYALI", u"SAR", u"  SAR"},
    {u"İNGİLİZ STERLİNİ", u"GBP", u"  GBP"},
    {u"JAPON YENİ", u"JPY", u"  JPY"},
    {u"İSVİÇRE FRANGI", u"CHF", u"  CHF"},
    {u"KANADA DOLARI", u"CAD", u"  CAD"},
    {u"NORVEÇ KRONU", u"NOK", u"  NOK"},
    {u"AVUSTURALYA DOLARI", u"AUD", u"  AUD"},
    {u"DANİMARKA KRONU", u"DKK", u"  DKK"},
    {u"İSVEÇ KRONU", u"SEK", u"  SEK"},
}};

namespace {
// Index 1 to 11 of the currency list. Set B's CAD and NOK are not set A's, and its
// DKK and SEK are the same figure: both as the program has always shipped them.
constexpr std::array<double, CurrencyCount> DefaultsA = {
    1, 2.026, 1.491, 0.403, 2.32, 0.0161, 1.412, 1.49, 0.2545, 1.392, 0.2734, 0.209};
constexpr std::array<double, CurrencyCount> DefaultsB = {
    1, 2.115, 1.494, 0.403, 2.425, 0.0167, 1.437, 0.2181, 0.0494, 1.355, 0.2842, 0.2842};
} // namespace

double DefaultRate(DefaultSet set, int index)
{
    if (index <= 0 || index >= CurrencyCount)
        return 1;
    return set == DefaultSet::A ? DefaultsA[std::size_t(index)] : DefaultsB[std::size_t(index)];
}

Rates ReadRates(const RateStoreSnapshot &store, QStringView section, DefaultSet defaults)
{
    Rates rates;
    rates[0] = 1;
    for (int i = 1; i < CurrencyCount; ++i) {
        const auto index = std::size_t(i);
        rates[index] = store.ReadFloat(section, QStringView(CalcCurrencies[index].key), DefaultRate(defaults, i));
    }
    return rates;
}

namespace {

// A value rounded to a fixed number of decimals, as decimal digits.
struct Rounded
{
    bool negative = false;
    std::string integer;   // at least one digit, no leading zeros
    std::string fraction;  // exactly the asked number of digits
};

// Rounds the decimal that the value stands for, not its binary approximation:
// the shortest text that reads back as the same double ("0.15", not
// 0.1499999999999999944…) is rounded digit by digit, halves away from zero.
std::optional<Rounded> RoundDecimal(long double value, int decimals)
{
    const double d = double(value);
    if (!std::isfinite(d))
        return std::nullopt;
    decimals = std::max(decimals, 0);

    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const std::string text(buf, res.ptr);  // "-d.ddde+XX" or "de-XX"

    Rounded out;
    std::size_t i = 0;
    if (text[i] == '-') {
        out.negative = true;
        ++i;
    }
    const std::size_t e = text.find('e', i);
    std::string digits;
    for (std::size_t k = i; k < e; ++k)
        if (text[k] != '.')
            digits.push_back(text[k]);
    int point = std::stoi(text.substr(e + 1)) + 1;  // digits before the decimal point

    if (point < 1) {
        digits.insert(0, std::size_t(1 - point), '0');
        point = 1;
    }
    const std::size_t keep = std::size_t(point) + std::size_t(decimals);
    const bool roundUp = digits.size() > keep && digits[keep] >= '5';
    if (digits.size() < keep)
        digits.append(keep - digits.size(), '0');
    digits.resize(keep);
    if (roundUp) {
        std::size_t k = keep;
        while (k > 0 && digits[k - 1] == '9')
            digits[--k] = '0';
        if (k == 0) {
            digits.insert(0, 1, '1');
            ++point;
        } else {
            ++digits[k - 1];
        }
    }
    out.integer = digits.substr(0, std::size_t(point));
    out.fraction = digits.substr(std::size_t(point));
    const std::size_t firstNonZero = out.integer.find_first_not_of('0');
    out.integer.erase(0, std::min(firstNonZero, out.integer.size() - 1));
    // No "-0": a negative that rounds to nothing shows as zero.
    if (out.integer == "0" && out.fraction.find_first_not_of('0') == std::string::npos)
        out.negative = false;
    return out;
}

} // namespace

QString FormatPattern(long double value, int decimals, QChar decimalSep, QChar groupSep)
{
    const auto r = RoundDecimal(value, decimals);
    if (!r)
        return {};
    QString out;
    out.reserve(int(r->integer.size() + r->integer.size() / 3 + r->fraction.size() + 2));
    if (r->negative)
        out += u'-';
    const std::size_t n = r->integer.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0 && (n - k) % 3 == 0 && !groupSep.isNull())
            out += groupSep;
        out += QLatin1Char(r->integer[k]);
    }
    std::string fraction = r->fraction;
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty()) {
        out += decimalSep;
        out += QLatin1StringView(fraction.data(), qsizetype(fraction.size()));
    }
    return out;
}

QString FormatFixed4(long double value, QChar decimalSep)
{
    const auto r = RoundDecimal(value, 4);
    if (!r)
        return {};
    QString out;
    if (r->negative)
        out += u'-';
    out += QLatin1StringView(r->integer.data(), qsizetype(r->integer.size()));
    out += decimalSep;
    out += QLatin1StringView(r->fraction.data(), qsizetype(r->fraction.size()));
    return out;
}

QChar GroupSeparator(QChar decimalSep)
{
    const QString regional = QLocale().groupSeparator();
    QChar group = regional.isEmpty() ? QChar(u',') : regional.at(0);
    // Turkish settings group with "." too, which would turn 9260.8696 into "9.260.8696".
    if (group == decimalSep)
        group = decimalSep == u',' ? QChar(u'.') : QChar(u',');
    return group;
}

std::optional<std::array<QString, CurrencyCount>>
ResultTexts(const Rates &rates, QStringView amountText, int baseIndex, int decimalsIndex,
            QChar decimalSep, QChar groupSep)
{
    const std::optional<double> amount = ParseNumber(amountText, decimalSep);
    if (!amount)
        return std::nullopt;
    const double baseRate = baseIndex > 0 && baseIndex < CurrencyCount ? double(rates[std::size_t(baseIndex)]) : 1.0;
    const long double lira = static_cast<long double>(*amount) * baseRate;
    const int decimals = decimalsIndex >= 0 && decimalsIndex <= 3 ? decimalsIndex + 1 : 4;

    std::array<QString, CurrencyCount> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A stored rate of zero leaves its row empty instead of showing "inf".
        if (rates[i] == 0)
            continue;
        const QString number = FormatPattern(lira / rates[i], decimals, decimalSep, groupSep);
        if (!number.isEmpty())
            texts[i] = number + QString::fromUtf16(CalcCurrencies[i].suffix);
    }
    return texts;
}

} // namespace CrossRates
