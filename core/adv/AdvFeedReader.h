#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// The advertisement feed: <Reklam><item1><Client/><Link/><Hint/><Renk/><Stil/></item1>…</Reklam>.

// "http://" + the feed host (Environment::adHost) + "/reklam.xml".
QString AdvFeedUrl(const QString &hostPort);

// The pseudo-random pick of an entry: state := state × 134775813 + 1 (mod 2^32),
// r := upper half of count × state. Never seeded, so every run shows the same order.
class AdvRandom
{
public:
    explicit AdvRandom(quint32 state = 0) : m_state(state) {}
    // 0 <= r < count (0 for a count of 0).
    quint32 next(quint32 count);
    quint32 state() const { return m_state; }

private:
    quint32 m_state;
};
// The one generator of the process, state 0 at start.
AdvRandom &AdvFeedRandom();

enum class AdvStyle { Keep, Bold, Italic, Underline, StrikeOut };

struct AdvEntry
{
    QString client; // text of the link bar
    QString link;   // what a click opens
    QString hint;   // tooltip
    quint32 colour = 0; // 0xRRGGBB
    AdvStyle style = AdvStyle::Keep;
};

// A colour name ("clRed", any case), a decimal number or "$"-hexadecimal, read as
// 0x00BBGGRR, and given as 0xRRGGBB; nothing for any other text or a value beyond
// 0x00FFFFFF.
std::optional<quint32> ParseAdvColour(const QString &text);
// "1" bold, "2" italic, "3" underline, "4" strike-out; anything else keeps the style.
AdvStyle ParseAdvStyle(const QString &text);

// Parses the feed and picks one entry with random. Nothing when the document is not
// well-formed, has no "Reklam", or the chosen entry or one of its five elements is
// missing, or its colour is unreadable. The generator advances once "Reklam" is found.
std::optional<AdvEntry> ReadAdvEntry(const QByteArray &xml, AdvRandom &random);
// The same for a file; nothing when it cannot be read.
std::optional<AdvEntry> ReadAdvEntryFile(const QString &path, AdvRandom &random);
