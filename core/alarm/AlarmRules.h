#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class RateStoreSnapshot;

// Alarm rules: "tell me when a figure crosses a level". A rule watches one item
// (a currency of a currency source, or a gold kind) on one side, at one source or
// at whichever of the twelve currency sources is best by the comparison rule.
// It fires once when its condition becomes true after a stored run, and is armed
// again only once the condition has been false again.
namespace Alarms {

inline constexpr int AnySource = -1;

enum class Side { Buy, Sell };
enum class Condition {
    Below,     // "altına iner": the figure is under the level
    Above,     // "üstüne çıkar": the figure is over the level
    ChangesBy, // "%n değişir": moved by level percent or more from the armed figure
};

struct Rule
{
    qint64 id = 0;
    int source = AnySource; // 0..11 a currency source, 12 gold; AnySource for currencies only
    int row = 0;            // the currency's or the gold kind's row, 0..10
    Side side = Side::Sell;
    Condition condition = Condition::Below;
    double level = 0;       // the level, or the percent of ChangesBy
    bool enabled = true;
    std::optional<double> base; // ChangesBy: the figure when the rule was armed
    bool fired = false;         // fired, and its condition not yet false again
};

// The figure a rule looks at, and where it was found.
struct Figure
{
    double value = 0;
    int source = 0;
    QDateTime stamp; // the source's last update; invalid when not readable
};

struct Firing
{
    Rule rule; // as it was when it fired
    Figure figure;
};

// The figure rule watches in the store: the source's own, or for AnySource the
// lowest sell (a sell rule) or the highest buy (a buy rule) of the currency
// sources the comparison rule would mark; none when nothing usable is stored.
std::optional<Figure> Watched(const Rule &rule, const RateStoreSnapshot &store, QDate today);

// Checks every enabled rule against the store after a stored run and updates
// its state in place (fired, base); returns the rules that fired, in order.
QList<Firing> Check(QList<Rule> &rules, const RateStoreSnapshot &store, QDate today);

// A rule is sound when its source, row and level make sense together.
bool IsValid(const Rule &rule);

// Turkish words of a rule ("ABD Doları satış, herhangi bir kaynak: 50 altına iner")
// and of a firing ("ABD Doları satış 49,85 (Akbank, 13.12.2026 14:05): 50 altına indi").
QString Describe(const Rule &rule);
QString Announce(const Firing &firing);

} // namespace Alarms
