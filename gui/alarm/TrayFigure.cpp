/*
 * Keeps the tray icon's chosen item in the user's settings and builds the tooltip text for it from
 * a rate store snapshot. A pick is read with defaults, saved only when in range, and replaced by
 * the default `TrayPick{}` (source 0, row 1) wherever it is out of range. The tooltip has a title
 * line with the source caption and item name, then the buy and sell figures. It also adds the
 * stamp when that parses, or a note that nothing has been stored yet.
 */
#include "gui/alarm/TrayFigure.h"

#include "gui/desktop/UserSettings.h"
#include "core/compare/Comparison.h"
#include "core/csv/PeopleCsv.h"
#include "core/sources/Sources.h"
#include "core/store/RateStore.h"
#include "core/util/NumberSyntax.h"


namespace {

bool sound(TrayPick pick)
{
    // Rows are checked against the one `Sources::RowCount` bound, the same for every source.
    return pick.source >= 0 && pick.source < Sources::Count && pick.row >= 0 && pick.row < Sources::RowCount;
}

// A stored figure as people read it: the decimal comma, every digit; empty when none.
QString shown(const QString &stored)
{
    // Stored figures use '.' as the separator; a zero, negative or unparsable figure counts as
    // none, so "0" shows as empty.
    const std::optional<double> value = ParseNumber(stored, u'.');
    return value && *value > 0 ? PeopleCsv::Figure(stored) : QString();
}

} // namespace

TrayPick LoadTrayPick()
{
    QSettings s = UserSettings();
    // Missing keys give source 0 and row 1; a stored value that is not a number reads as 0.
    TrayPick pick{s.value(QStringLiteral("Tepsi/kaynak"), 0).toInt(), s.value(QStringLiteral("Tepsi/kalem"), 1).toInt()};
    // An out-of-range pick falls back to the whole default rather than being clamped.
    return sound(pick) ? pick : TrayPick{};
}

void SaveTrayPick(TrayPick pick)
{
    // An out-of-range pick is dropped silently, so the settings keep the previous pick.
    if (!sound(pick))
        return;
    QSettings s = UserSettings();
    s.setValue(QStringLiteral("Tepsi/kaynak"), pick.source);
    s.setValue(QStringLiteral("Tepsi/kalem"), pick.row);
}

QString TrayItemName(int source, int row)
{
    if (source == Sources::Gold)
        return Sources::GoldKinds()[std::size_t(row)].spoken.toString();
    // Currency rows index the word list one place on, so row 0 names its second entry.
    return Sources::CurrencyWordList()[std::size_t(row) + 1].name.toString();
}

QString TrayToolTip(const RateStoreSnapshot &store, TrayPick pick)
{
    // An unsound pick is shown as the default, not refused.
    if (!sound(pick))
        pick = {};
    const Sources::Source &source = Sources::At(pick.source);
    const QString title = QStringLiteral("Tarvena\n%1, %2\n").arg(source.caption.toString(), TrayItemName(pick.source, pick.row));
    const QStringView key = Sources::ItemKey(pick.source, pick.row);
    const QString buy = shown(store.ReadString(source.buySection(), key));
    const QString sell = shown(store.ReadString(source.sellSection(), key));
    if (buy.isEmpty() && sell.isEmpty())
        return title + QStringLiteral("henüz güncellenmedi");
    const QString none = QStringLiteral("yok");
    // Only the missing side reads "yok", e.g. "alış yok · satış 42,3456".
    QString text = title + QStringLiteral("alış %1 · satış %2").arg(buy.isEmpty() ? none : buy, sell.isEmpty() ? none : sell);
    const QDateTime stamp = Compare::ParseStamp(store.ReadString(source.stampSectionName(), u"Tarih"),
                                                store.ReadString(source.stampSectionName(), u"Saat"));
    // An unparsable date or time just leaves the stamp off.
    if (stamp.isValid())
        text += QStringLiteral(" (%1)").arg(stamp.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    return text;
}
