/*
 * Byte-level helpers for fixed-width pages: finding a name, cutting and trimming the text behind
 * it, taking a slice, and reading a number with flags for a cut-off or run-on end. Positions are
 * 1-based, and the views returned point into the caller's text.
 */
#include "core/update/PageText.h"

namespace PageText {

qsizetype FindFirst(QByteArrayView text, QByteArrayView name)
{
    // indexOf gives -1 when the name is absent, so adding 1 yields 0 then. A 0-based hit at k
    // yields k + 1.
    return text.indexOf(name) + 1;
}

QByteArrayView CutFrom(QByteArrayView text, qsizetype p)
{
    if (p < 1)
        p = 1;
    // For a 10-byte text and p = 3, count is 7. That takes 0-based bytes 2 to 8 and leaves out the
    // last byte, index 9.
    const qsizetype count = text.size() - p;
    if (count <= 0)
        return {};
    return text.sliced(p - 1, count);
}

QByteArrayView Trim(QByteArrayView text)
{
    // Unsigned: the Turkish letters (0x80 and up) are text, not blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

QByteArray Take(QByteArrayView text, qsizetype position, qsizetype count)
{
    if (position < 1 || count <= 0 || position > text.size())
        return {};
    return text.sliced(position - 1, qMin(count, text.size() - position + 1)).toByteArray();
}

Number TakeNumber(QByteArrayView text, qsizetype position)
{
    Number out;
    if (position < 1 || position > text.size())
        return out;
    const auto digit = [&text](qsizetype i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    qsizetype end = position - 1;
    if (!digit(end))
        return out;
    while (digit(end))
        ++end;
    // Decimals are taken only when a digit follows the point. In "12." the number stays "12", and
    // end rests on the point.
    if (end < text.size() && text[end] == '.' && digit(end + 1)) {
        ++end;
        while (digit(end))
            ++end;
    }
    out.text = text.sliced(position - 1, end - position + 1).toByteArray();
    // A point as the text's last byte: its decimals may be what was cut off.
    out.complete = end < text.size() && !(text[end] == '.' && end + 1 == text.size());
    if (out.complete) {
        const auto c = static_cast<unsigned char>(text[end]);
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // In "2,2710" the comma has a digit behind it, so runsOn is set. In "1.2.3" the number
        // stops at the second point, which is also runsOn.
        if (c == ',' || c == '.')
            out.runsOn = digit(end + 1);
        else
            out.runsOn = !blank && (c < 32 || c >= 127 || letter);
    }
    return out;
}

qsizetype NameEnd(QByteArrayView text, QByteArrayView name)
{
    return FindFirst(text, name) + name.size();
}

} // namespace PageText
