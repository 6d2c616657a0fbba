#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QTime>

// Steps the three readers share.
namespace ReaderSteps {

// "Son Güncelleme Tarihi : <short date> Saat : <long time>"
QString StampText(QDate date, QTime time);

// One item's buy and sell figure: both copies cut behind the first occurrence of
// name in the sell copy, trimmed, and width bytes taken at the 1-based positions.
struct Figures
{
    QByteArray buy;
    QByteArray sell;
};
Figures CutFigures(QByteArrayView buyCopy, QByteArrayView sellCopy, QByteArrayView name,
                   qsizetype buyPosition, qsizetype sellPosition, qsizetype width);

// A figure cut from a page as a number ('.' decimals); throws PageValueError.
double Figure(QByteArrayView value);
// The same read directly into long double, as the trend rule compares.
long double WideFigure(QByteArrayView value);

// A figure quoted for 100 units turned into the text of one unit (shortest general form).
QByteArray PerUnit(QByteArrayView value, int divisor);

// A cut value as the store and the edits take it: Windows-1254 bytes as text.
QString Text(QByteArrayView value);

} // namespace ReaderSteps
