/*
 * Parses and formats numbers in a single fixed syntax. parseAs checks the text character by
 * character, rewrites it as an ASCII string with '.' and hands that to std::from_chars. That
 * string is later inspected again to tell overflow from underflow. IsPlainPositiveDecimal adds a
 * stricter character check before calling ParseNumber. FormatGeneral rebuilds the text from
 * to_chars' scientific form.
 */
#include "core/util/NumberSyntax.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Only ASCII digits count, so digits from other scripts make the text fail.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Read straight into T: a text read into double first and widened afterwards
// would carry double's rounding into the wider type.
template<class T>
std::optional<T> parseAs(QStringView text, QChar decimalSeparator)
{
    // Rebuilt as plain ASCII with '.' so that neither the C library's locale nor
    // the regional settings decide what a number is.
    std::string ascii;
    // The extra room is for a '-' and the leading '0' added below.
    ascii.reserve(std::size_t(text.size()) + 2);
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only the space character is skipped; a tab or any other blank makes the text fail.
    while (i < n && text[i] == u' ')
        ++i;
    // A '+' is read but not copied, because std::from_chars does not take a leading plus.
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            ascii.push_back('-');
        ++i;
    }
    ascii.push_back('0');  // keeps ".5" and "5." in a form every parser takes
    bool digits = false;
    while (i < n && isDigit(text[i])) {
        ascii.push_back(char(text[i].unicode()));
        digits = true;
        ++i;
    }
    bool separator = false;
    if (i < n && text[i] == decimalSeparator) {
        separator = true;
        ascii.push_back('.');
        ++i;
        while (i < n && isDigit(text[i])) {
            ascii.push_back(char(text[i].unicode()));
            digits = true;
            ++i;
        }
    }
    // An empty text, a lone sign or blanks alone end here.
    if (!digits && !separator)
        return std::nullopt;
    // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" fail.
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ascii.push_back('e');
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            ascii.push_back(char(text[i].unicode()));
            ++i;
        }
        bool exponentDigits = false;
        while (i < n && isDigit(text[i])) {
            ascii.push_back(char(text[i].unicode()));
            exponentDigits = true;
            ++i;
        }
        if (!exponentDigits)
            return std::nullopt;
    }
    while (i < n && text[i] == u' ')
        ++i;
    // Anything left after the trailing blanks, as in "1.5x", makes the whole text fail.
    if (i != n)
        return std::nullopt;

    T value = 0;
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range) {
        // Too large is not a number; too small to hold is as good as zero. The
        // decimal magnitude of the first significant digit tells the two apart.
        const auto e = ascii.find('e');
        const std::string mantissa = ascii.substr(0, e);
        const auto point = mantissa.find('.');
        const auto firstNonZero = mantissa.find_first_not_of("-0.");
        // A mantissa with no significant digit can only be zero, and it keeps its sign.
        if (firstNonZero == std::string::npos)
            return ascii.front() == '-' ? -T(0) : T(0);
        const long long intEnd = point == std::string::npos ? static_cast<long long>(mantissa.size()) : static_cast<long long>(point);
        // This is the number of integer digits counted from the first significant one. "1" becomes
        // "01", giving 2-1 = 1. "0.001" becomes "00.001", giving 2-5+1 = -2.
        long long magnitude = intEnd - static_cast<long long>(firstNonZero);
        if (static_cast<long long>(firstNonZero) > intEnd)
            magnitude += 1;  // the point itself sits between them
        long long exponent = 0;
        if (e != std::string::npos) {
            std::size_t k = e + 1;
            const bool negativeExponent = ascii[k] == '-';
            if (ascii[k] == '-' || ascii[k] == '+')
                ++k;
            // Accumulation stops at a million, so a long string of exponent digits cannot overflow
            // the long long; any further digits are ignored.
            for (; k < ascii.size() && exponent < 1000000; ++k)
                exponent = exponent * 10 + (ascii[k] - '0');
            if (negativeExponent)
                exponent = -exponent;
        }
        // "1e400" gives 1+400 > 0 and is rejected. "1e-400" gives 1-400 and reads as zero.
        if (magnitude + exponent > 0)
            return std::nullopt;
        return ascii.front() == '-' ? -T(0) : T(0);
    }
    // Any other error, characters from_chars did not consume, or a non-finite value all give
    // nullopt.
    if (ec != std::errc() || ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> ParseNumber(QStringView text, QChar decimalSeparator)
{
    return parseAs<double>(text, decimalSeparator);
}

std::optional<long double> ParseLongDouble(QStringView text, QChar decimalSeparator)
{
    return parseAs<long double>(text, decimalSeparator);
}

// Blanks are stripped at both ends first. Every remaining character must be a digit or the first
// '.', so "1.2.3" fails at the second point and "." fails for lack of a digit.
bool IsPlainPositiveDecimal(QStringView text)
{
    while (!text.isEmpty() && text.front() == u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    bool digits = false;
    bool point = false;
    for (const QChar c : text) {
        if (isDigit(c)) {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    // The value must also be finite and above zero, so "0.000" fails, as does a digit string too
    // long for a double.
    const std::optional<double> value = ParseNumber(text, u'.');
    return value && std::isfinite(*value) && *value > 0;
}

// NaN and infinities get fixed words. Zero, negative zero included, gives "0".
QString FormatGeneral(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, correctly rounded: "d.ddddddddddddddde[+-]xx".
    char buffer[64];
    // A precision of 14 after the point gives 15 significant digits.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    if (ec != std::errc())
        return QStringLiteral("0");
    const std::string sci(buffer, end);
    const auto ePos = sci.find('e');
    const bool negative = sci.front() == '-';
    std::string digits;
    for (std::size_t k = negative ? 1 : 0; k < ePos; ++k)
        if (sci[k] != '.')
            digits.push_back(sci[k]);
    int exponent = 0;
    // A '+' before the exponent is skipped because from_chars does not take it for integers; "-06"
    // reads as -6.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString out;
    if (negative)
        out.append(u'-');
    const int count = int(digits.size());
    // Exponents below -5 or from 15 up use 'E' with no plus sign or padding: 1.5e-6 gives digits
    // "15" and exponent -6, so "1.5E-6". 0.01642 takes the middle branch: "0" + separator + one
    // '0' + "1642".
    if (exponent < -5 || exponent >= 15) {
        out.append(QLatin1Char(digits[0]));
        if (count > 1) {
            out.append(decimalSeparator);
            out.append(QLatin1StringView(digits.data() + 1, count - 1));
        }
        out.append(u'E');
        out.append(QString::number(exponent));
    } else if (exponent < 0) {
        out.append(u'0');
        out.append(decimalSeparator);
        out.append(QString(-exponent - 1, u'0'));
        out.append(QLatin1StringView(digits.data(), count));
    } else {
        // 1234.5 has exponent 3, so four integer digits of five, giving "1234.5". 1e14 gives "1"
        // followed by fourteen zeros.
        const int intDigits = exponent + 1;
        if (count <= intDigits) {
            out.append(QLatin1StringView(digits.data(), count));
            out.append(QString(intDigits - count, u'0'));
        } else {
            out.append(QLatin1StringView(digits.data(), intDigits));
            out.append(decimalSeparator);
            out.append(QLatin1StringView(digits.data() + intDigits, count - intDigits));
        }
    }
    return out;
}
