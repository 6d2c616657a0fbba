/*
 * Evaluates alarm rules against a stored snapshot of rates. Watched finds the figure a rule looks
 * at, either straight from the gold sections or from the comparison of the currency sources. Check
 * runs Watched for each enabled rule, arms ChangesBy rules and fires only on a change from false
 * to true. All of this state is kept in the rules themselves. Describe and Announce turn a rule or
 * a firing into Turkish text from the same item, side and condition words.
 */
#include "core/alarm/AlarmRules.h"
#include "core/compare/Comparison.h"
#include "core/sources/Sources.h"
#include "core/store/NumberSyntax.h"
#include "core/store/RateStore.h"

#include <QLocale>

#include <cmath>

namespace Alarms {

namespace {

std::optional<double> positive(const QString &text)
{
    // Stored figures use '.' as the decimal point. Zero, negative, infinite and unreadable values
    // all count as no figure.
    const std::optional<double> value = ParseNumber(text, u'.');
    if (!value || !std::isfinite(*value) || *value <= 0)
        return std::nullopt;
    return value;
}

std::optional<Figure> goldFigure(const Rule &rule, const RateStoreSnapshot &store)
{
    const Sources::Source &gold = Sources::At(Sources::Gold);
    // The rule's side chooses the buy or sell section, and its row picks the gold kind's key
    // within it.
    const QString section = rule.side == Side::Buy ? gold.buySection() : gold.sellSection();
    const std::optional<double> value = positive(store.ReadString(section, Sources::ItemKey(Sources::Gold, rule.row)));
    if (!value)
        return std::nullopt;
    return Figure{*value, Sources::Gold,
                  Compare::ParseStamp(store.ReadString(gold.stamp(), u"Tarih"), store.ReadString(gold.stamp(), u"Saat"))};
}

// Is the condition true of value? ChangesBy needs the armed figure.
bool holds(const Rule &rule, double value)
{
    switch (rule.condition) {
    case Condition::Below: return value < rule.level;
    case Condition::Above: return value > rule.level;
    case Condition::ChangesBy:
        // Example: base 50, value 52, level 4 gives |52 − 50| / 50 × 100 = 4, which is at least 4,
        // so the condition holds. Without a base, or with a base of zero or less, it never holds.
        return rule.base && *rule.base > 0 && std::abs(value - *rule.base) / *rule.base * 100.0 >= rule.level;
    }
    return false;
}

QString itemName(const Rule &rule)
{
    if (rule.source == Sources::Gold)
        return Sources::GoldKinds()[size_t(rule.row)].spoken.toString();
    // Gold kinds are indexed by the row directly, while the currency words are read one entry past
    // the row.
    return Sources::CurrencyWordList()[size_t(rule.row) + 1].name.toString();
}

QString sideWord(Side side)
{
    return side == Side::Buy ? QStringLiteral("alış") : QStringLiteral("satış");
}

QString number(double value)
{
    // As the window writes figures for people: a decimal comma, no grouping, every digit kept.
    QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    turkish.setNumberOptions(QLocale::OmitGroupSeparator);
    // 'g' with 15 significant digits: 49.85 gives "49,85" and 1234.5 gives "1234,5", with no group
    // separator.
    return turkish.toString(value, 'g', 15);
}

QString conditionWords(const Rule &rule, bool happened)
{
    switch (rule.condition) {
    case Condition::Below:
        return QStringLiteral("%1 altına %2").arg(number(rule.level), happened ? u"indi" : u"iner");
    case Condition::Above:
        return QStringLiteral("%1 üstüne %2").arg(number(rule.level), happened ? u"çıktı" : u"çıkar");
    case Condition::ChangesBy:
        // The first '%' is kept as a literal sign before the level, so a level of 5 reads "%5
        // değişir".
        return QStringLiteral("%%1 %2").arg(number(rule.level), happened ? u"değişti" : u"değişir");
    }
    return {};
}

} // namespace

bool IsValid(const Rule &rule)
{
    // Watched, Describe and Announce all refuse a rule that fails here. This keeps the row and
    // source indexes used by itemName and Sources::At in range.
    const bool sourceOk = rule.source == AnySource || (rule.source >= 0 && rule.source < Sources::Count);
    return sourceOk && rule.row >= 0 && rule.row < Sources::RowCount && std::isfinite(rule.level) && rule.level > 0;
}

std::optional<Figure> Watched(const Rule &rule, const RateStoreSnapshot &store, QDate today)
{
    if (!IsValid(rule))
        return std::nullopt;
    if (rule.source == Sources::Gold)
        return goldFigure(rule, store);
    const Compare::Result compared = Compare::Compare(Compare::ReadQuotes(store, rule.row), rule.row, {}, today);
    for (const Compare::Row &row : compared.rows) {
        const std::optional<double> &value = rule.side == Side::Buy ? row.buy : row.sell;
        if (!value)
            continue;
        // For AnySource, a buy rule takes the row marked dearest and a sell rule the row marked
        // cheapest; otherwise it takes the row of the rule's own source. Rows lacking a value on
        // the rule's side are passed over, and the first wanted row wins.
        const bool wanted = rule.source == AnySource
            ? (rule.side == Side::Buy ? row.dearest : row.cheapest)
            : row.source == rule.source;
        if (wanted)
            return Figure{*value, row.source, row.stamp};
    }
    return std::nullopt;
}

QList<Firing> Check(QList<Rule> &rules, const RateStoreSnapshot &store, QDate today)
{
    QList<Firing> fired;
    for (Rule &rule : rules) {
        // Disabled rules, and rules with no figure, keep their fired and base state untouched
        // until a later check.
        if (!rule.enabled)
            continue;
        const std::optional<Figure> figure = Watched(rule, store, today);
        if (!figure)
            continue;
        // Arming takes a whole check: the first figure seen only sets the base, so the rule can
        // fire from the next check on.
        if (rule.condition == Condition::ChangesBy && !rule.base) {
            rule.base = figure->value; // armed at the first figure it sees
            continue;
        }
        const bool now = holds(rule, figure->value);
        // A rule fires only on a change from false to true. For Below 50 and figures 51, 49.8,
        // 49.5, 50.2, 49, it fires at 49.8 and at 49 but not at 49.5, because 50.2 cleared fired
        // in between. The copy is taken before fired is set, so the Firing's rule still shows
        // fired as false.
        if (now && !rule.fired)
            fired.append(Firing{rule, *figure});
        rule.fired = now;
    }
    return fired;
}

QString Describe(const Rule &rule)
{
    if (!IsValid(rule))
        return {};
    const QString where = rule.source == AnySource ? QStringLiteral("herhangi bir kaynak")
                                                   : Sources::At(rule.source).caption.toString();
    return QStringLiteral("%1 %2, %3: %4").arg(itemName(rule), sideWord(rule.side), where, conditionWords(rule, false));
}

QString Announce(const Firing &firing)
{
    const Rule &rule = firing.rule;
    if (!IsValid(rule))
        return {};
    // The place named is the source the figure came from, which for AnySource is the one found
    // rather than the rule's. The stamp is added only when it could be read.
    QString where = Sources::At(firing.figure.source).caption.toString();
    if (firing.figure.stamp.isValid())
        where += QStringLiteral(", ") + firing.figure.stamp.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    return QStringLiteral("%1 %2 %3 (%4): %5")
        .arg(itemName(rule), sideWord(rule.side), number(firing.figure.value), where, conditionWords(rule, true));
}

} // namespace Alarms
