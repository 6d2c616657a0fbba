#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <stdexcept>

// The readers' handling of page text: Windows-1254 bytes, never decoded;
// positions count bytes from 1.

// A figure cut from a page that is not a number ends the reader's run.
class PageValueError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace PageText {

// 1-based position of the first occurrence of name in text (exact bytes), 0 if absent.
qsizetype FindFirst(QByteArrayView text, QByteArrayView name);

// The bytes from 1-based position p up to, but not including, the text's last byte.
// A view into text, which must outlive it.
QByteArrayView CutFrom(QByteArrayView text, qsizetype p);

// Without the bytes with codes up to 32 at either end.
QByteArrayView Trim(QByteArrayView text);

// count bytes from 1-based position; shorter (or empty) where the text ends earlier.
QByteArray Take(QByteArrayView text, qsizetype position, qsizetype count);

// The whole number that starts at 1-based position: ASCII digits with at most one
// '.' between digits. Empty when no digit stands there. complete is false when
// the number runs into the text's end (or into a '.' that ends the text), where
// a page cut off in transfer ends it.
// runsOn is true when the byte behind it cannot end a figure (a letter, a byte
// that is not ASCII, a control byte, a ',' or a second '.' before a digit):
// "2,2710" or "1e+308" is no figure, not the 2 or the 1 it starts with.
struct Number
{
    QByteArray text;
    bool complete = false;
    bool runsOn = false;
};
Number TakeNumber(QByteArrayView text, qsizetype position);

// The 1-based position of the first byte behind the first occurrence of name; for
// an absent name the name's length, so its text is cut near the page's start.
qsizetype NameEnd(QByteArrayView text, QByteArrayView name);

} // namespace PageText
