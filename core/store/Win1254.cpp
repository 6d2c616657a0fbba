#include "core/store/Win1254.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace {

// The code page is single-byte, so one table built from the system converter
// once serves every conversion; the store converts names on every operation.
struct Tables
{
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, char> fromUnicode;

    Tables()
    {
        QStringDecoder decoder("windows-1254", QStringConverter::Flag::Stateless);
        for (int b = 0; b < 256; ++b) {
            char16_t u = char16_t(b);  // Latin-1 where no converter is available
            if (decoder.isValid()) {
                const char c = char(b);
                const QString s = decoder.decode(QByteArrayView(&c, 1));
                if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter)
                    u = s.at(0).unicode();
            }
            // Bytes the code page leaves undefined travel as the C1 control of
            // the same value, both ways, as Windows' own tables do.
            toUnicode[std::size_t(b)] = u;
            fromUnicode.insert(u, char(b));
        }
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

} // namespace

QByteArray ToWin1254(QStringView text)
{
    const Tables &t = tables();
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        const auto it = t.fromUnicode.constFind(u);
        // A character the code page lacks becomes '?' as in Windows' conversion.
        out.append(it != t.fromUnicode.cend() ? *it : '?');
    }
    return out;
}

QString FromWin1254(QByteArrayView bytes)
{
    const Tables &t = tables();
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (const char b : bytes)
        *dst++ = QChar(t.toUnicode[static_cast<unsigned char>(b)]);
    return out;
}
