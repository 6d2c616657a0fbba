/*
 * Reads the advertisement feed and picks one entry from it. ReadAdvEntryFile loads the downloaded
 * file under the download's size bound and hands the bytes to ReadAdvEntry. ReadAdvEntry checks
 * the root, counts its children, asks AdvRandom for an index and reads the five fields of that
 * item. ParseAdvColour and ParseAdvStyle turn the colour and style texts into values. The
 * generator passed in carries state between calls: each parse that finds the root advances it
 * once.
 */
#include "core/adv/AdvFeedReader.h"

#include "core/net/DownloadToFile.h"
#include "core/util/PrivateFile.h"

#include <QDomDocument>
#include <QFile>

#include <array>

namespace {
struct NamedColour
{
    const char *name;
    quint32 bgr; // 0x00BBGGRR
};

// The toolkit's colour identifiers.
constexpr std::array<NamedColour, 22> Colours{{
    {"clBlack", 0x000000},   {"clMaroon", 0x000080}, {"clGreen", 0x008000},     {"clOlive", 0x008080},
    {"clNavy", 0x800000},    {"clPurple", 0x800080}, {"clTeal", 0x808000},      {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},    {"clLime", 0x00FF00},      {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},     {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0},  {"clDkGray", 0x808080}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},   {"clMedGray", 0xA4A0A0},
}};

quint32 fromBgr(quint32 bgr)
{
    // Swaps the lowest and the third byte and keeps the middle one: 0x0000FF becomes 0xFF0000.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}
} // namespace

QString AdvFeedUrl(const QString &hostPort)
{
    return QStringLiteral("http://") + hostPort + QStringLiteral("/reklam.xml");
}

quint32 AdvRandom::next(quint32 count)
{
    // The state is unsigned 32-bit, so the product wraps modulo 2^32. From state 0 the first step
    // gives state 1, and for a count of 5, (5 × 1) >> 32 = 0, which selects item1.
    m_state = m_state * 134775813u + 1u;
    return quint32((quint64(count) * m_state) >> 32);
}

AdvRandom &AdvFeedRandom()
{
    // A function-local static, built on the first call and kept for the rest of the process.
    static AdvRandom random;
    return random;
}

std::optional<quint32> ParseAdvColour(const QString &text)
{
    // Names are tried first, so a name is never read as a number.
    for (const NamedColour &c : Colours) {
        if (text.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return fromBgr(c.bgr);
    }
    bool ok = false;
    const qulonglong value = text.startsWith(QLatin1Char('$')) ? text.mid(1).toULongLong(&ok, 16)
                                                               : text.toULongLong(&ok, 10);
    // toULongLong takes blanks and signs we do not want.
    const QString digits = text.startsWith(QLatin1Char('$')) ? text.mid(1) : text;
    // toULongLong reads the value, then the digits it came from are checked on their own. "$"
    // alone, " 12", "+5" and "-1" are refused, as is anything over 0xFFFFFF. "$0000FF" passes as
    // 0xFF and comes out as 0xFF0000.
    if (!ok || digits.isEmpty() || digits.front().isSpace() || digits.back().isSpace()
        || digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-') || value > 0xFFFFFFu)
        return std::nullopt;
    return fromBgr(quint32(value));
}

AdvStyle ParseAdvStyle(const QString &text)
{
    if (text == QLatin1String("1"))
        return AdvStyle::Bold;
    if (text == QLatin1String("2"))
        return AdvStyle::Italic;
    if (text == QLatin1String("3"))
        return AdvStyle::Underline;
    if (text == QLatin1String("4"))
        return AdvStyle::StrikeOut;
    return AdvStyle::Keep;
}

std::optional<AdvEntry> ReadAdvEntry(const QByteArray &xml, AdvRandom &random)
{
    // QDomDocument neither fetches external entities nor a DTD and caps entity
    // expansion; the feed travels unauthenticated, so it must stay that way.
    QDomDocument doc;
    if (!doc.setContent(xml))
        return std::nullopt;
    const QDomElement reklam = doc.documentElement();
    if (reklam.tagName() != QLatin1String("Reklam"))
        return std::nullopt;

    quint32 count = 0;
    // Every child element is counted, whatever its name.
    for (QDomElement e = reklam.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++count;
    // next gives 0 to count−1, so n runs from 1 to count. With no children, a count of 0 still
    // gives n = 1, and the missing item1 then yields nothing.
    const quint32 n = random.next(count) + 1;
    const QDomElement item = reklam.firstChildElement(QStringLiteral("item") + QString::number(n));
    if (item.isNull())
        return std::nullopt;

    // Only the first element of each name is read. An element that is present but empty gives an
    // empty string, which passes here.
    auto field = [&item](const char *name) -> std::optional<QString> {
        const QDomElement e = item.firstChildElement(QLatin1String(name));
        if (e.isNull())
            return std::nullopt;
        return e.text();
    };
    const auto client = field("Client");
    const auto link = field("Link");
    const auto hint = field("Hint");
    const auto renk = field("Renk");
    const auto stil = field("Stil");
    if (!client || !link || !hint || !renk || !stil)
        return std::nullopt;
    const auto colour = ParseAdvColour(*renk);
    if (!colour)
        return std::nullopt;
    return AdvEntry{*client, *link, *hint, *colour, ParseAdvStyle(*stil)};
}

std::optional<AdvEntry> ReadAdvEntryFile(const QString &path, AdvRandom &random)
{
    // Bounded like the download that wrote it; a link or someone else's file is not read.
    const std::optional<QByteArray> xml = ReadPrivateFile(path, DownloadMaxBytes);
    if (!xml)
        return std::nullopt;
    return ReadAdvEntry(*xml, random);
}
