#pragma once
#include "core/update/PageText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QTime>

// Steps the readers share.
namespace ReaderSteps {

// "Son Güncelleme Tarihi : <short date> Saat : <long time>"
QString StampText(QDate date, QTime time);

// One item's figures on a fixed-width page: the text behind the first occurrence
// of name, trimmed, and the whole numbers starting at the 1-based positions.
// nameFound is false when the page lacks the name (nothing is taken then);
// buyOffset and sellOffset are the numbers' 0-based offsets in the page, -1 when
// no number starts there.
struct Figures
{
    bool nameFound = false;
    PageText::Number buy;
    PageText::Number sell;
    qsizetype buyOffset = -1;
    qsizetype sellOffset = -1;
};
Figures CutFigures(QByteArrayView page, QByteArrayView name, qsizetype buyPosition, qsizetype sellPosition);

// A figure read from a page as a number ('.' decimals), into long double as the
// trend rule compares; throws PageValueError.
long double WideFigure(QByteArrayView value);

// A page's text as the store and the edits take it: Windows-1254 bytes as text.
QString Text(QByteArrayView value);

} // namespace ReaderSteps
