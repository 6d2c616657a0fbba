#pragma once
#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

// The one number syntax of the program (stored values, page figures, amounts):
// optional blanks, an optional sign, digits with at most one decimal separator
// (a lone separator reads as 0), an optional exponent, optional blanks, nothing else.
std::optional<double> ParseNumber(QStringView text, QChar decimalSeparator);
// The same syntax read directly into the widest floating type, for the trend rule.
std::optional<long double> ParseLongDouble(QStringView text, QChar decimalSeparator);

// What a fresh figure from a page must be before it may replace a stored one:
// ASCII digits with at most one '.', nothing else (no sign, exponent or inner
// blank), and a finite value above zero. Blanks around it are the padding of a
// short figure in its fixed-width field. "1e308", "-5", "NaN" and "" all fail.
bool IsPlainPositiveDecimal(QStringView text);

// Shortest general decimal text with at most 15 significant digits, scientific
// notation only for very small or very large values (0.01642, 1.5E-6).
QString FormatGeneral(double value, QChar decimalSeparator);
