#include "gui/alarm/AlarmAccess.h"

#include "core/history/History.h"
#include "core/store/RateStore.h"

#include <exception>

namespace AlarmAccess {

namespace {

// A person's edit waits a little for another program's write; a longer one is said.
constexpr int BusyTimeoutMs = 1000;

void unusable(History &history, QString *error)
{
    if (!error)
        return;
    const QString notice = history.takeNotice();
    *error = notice.isEmpty() ? QStringLiteral("Geçmiş kullanılamıyor: ") + history.status().reason : notice;
}

} // namespace

std::optional<QList<Alarms::Rule>> Rules(const QString &historyPath, QString *error)
{
    History history(historyPath, BusyTimeoutMs);
    auto rules = history.AlarmRules();
    if (!rules)
        unusable(history, error);
    return rules;
}

std::optional<qint64> Save(const QString &historyPath, const Alarms::Rule &rule, QString *error)
{
    History history(historyPath, BusyTimeoutMs);
    auto id = history.SaveAlarmRule(rule);
    if (!id)
        unusable(history, error);
    return id;
}

bool Remove(const QString &historyPath, qint64 id, QString *error)
{
    History history(historyPath, BusyTimeoutMs);
    if (history.RemoveAlarmRule(id))
        return true;
    unusable(history, error);
    return false;
}

std::optional<QList<FiredLine>> Fired(const QString &historyPath, QString *error)
{
    History history(historyPath, BusyTimeoutMs);
    const auto fired = history.FiredAlarms();
    if (!fired) {
        unusable(history, error);
        return std::nullopt;
    }
    QList<FiredLine> lines;
    for (const History::FiredAlarm &f : *fired)
        lines.append({f.at, f.text});
    return lines;
}

std::optional<Checked> Check(const QString &historyPath, const QString &storePath, const QDateTime &now,
                             const Notifier &notify, QString *error)
{
    RateStoreSnapshot store;
    try {
        store = RateStore(storePath).CheckedSnapshot();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    History history(historyPath, BusyTimeoutMs);
    const auto firings = history.CheckAlarms(store, now.date(), now);
    if (!firings) {
        unusable(history, error);
        return std::nullopt;
    }
    Checked checked;
    // Once the desktop has not taken one, the rest go the other way at once:
    // every try may wait for the bus.
    bool desktop = bool(notify);
    for (const Alarms::Firing &firing : *firings) {
        const QString text = Alarms::Announce(firing);
        checked.fired.append(text);
        desktop = desktop && notify(QStringLiteral("Tarvena alarmı"), text);
        if (!desktop)
            checked.unsent.append(text);
    }
    return checked;
}

} // namespace AlarmAccess
