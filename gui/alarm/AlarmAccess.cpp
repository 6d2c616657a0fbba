/*
 * Thin wrappers that open the history through the online module for each call, run one query and
 * turn a failure into nullopt or false plus a message. open returns null when the module cannot
 * load, and passes on the module's error. unusable fills the message from the history's notice, or
 * from its unusable reason when the notice is empty. Check also reads a checked snapshot of the
 * rate store before the history, then hands each firing to the notifier.
 */
#include "gui/alarm/AlarmAccess.h"

#include "gui/online/OnlineServices.h"
#include "core/store/RateStore.h"

#include <exception>
#include <memory>

namespace AlarmAccess {

namespace {

// A person's edit waits a little for another program's write; a longer one is said.
constexpr int BusyTimeoutMs = 1000;
// As many as the window lists, newest first.
constexpr int FiredShown = 100;

// The history comes through the online module, which carries Qt Sql.
std::unique_ptr<HistoryAccess> open(const QString &historyPath, QString *error)
{
    QString moduleError;
    OnlineServices *online = Online(&moduleError);
    if (!online) {
        if (error)
            *error = moduleError;
        return nullptr;
    }
    // The busy timeout bounds the wait for another program's write on the database. The returned
    // object is released when the caller's unique_ptr leaves scope at the end of each call.
    return online->openHistory(historyPath, BusyTimeoutMs);
}

void unusable(HistoryAccess &history, QString *error)
{
    // A null error pointer means the caller wants no text, so neither the notice nor the reason is
    // fetched.
    if (!error)
        return;
    const QString notice = history.takeNotice();
    *error = notice.isEmpty() ? QStringLiteral("Geçmiş kullanılamıyor: ") + history.unusableReason() : notice;
}

} // namespace

std::optional<QList<Alarms::Rule>> Rules(const QString &historyPath, QString *error)
{
    const auto history = open(historyPath, error);
    if (!history)
        return std::nullopt;
    auto rules = history->alarmRules();
    if (!rules)
        unusable(*history, error);
    return rules;
}

std::optional<qint64> Save(const QString &historyPath, const Alarms::Rule &rule, QString *error)
{
    const auto history = open(historyPath, error);
    if (!history)
        return std::nullopt;
    auto id = history->saveAlarmRule(rule);
    if (!id)
        unusable(*history, error);
    return id;
}

bool Remove(const QString &historyPath, qint64 id, QString *error)
{
    const auto history = open(historyPath, error);
    if (!history)
        return false;
    if (history->removeAlarmRule(id))
        return true;
    unusable(*history, error);
    return false;
}

std::optional<QList<FiredLine>> Fired(const QString &historyPath, QString *error)
{
    const auto history = open(historyPath, error);
    if (!history)
        return std::nullopt;
    const auto fired = history->firedAlarms(FiredShown);
    if (!fired) {
        unusable(*history, error);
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
        // Read before the history is opened, so a store that fails its check never opens the
        // database. The exception's text becomes the error.
        store = RateStore(storePath).CheckedSnapshot();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    const auto history = open(historyPath, error);
    if (!history)
        return std::nullopt;
    const auto firings = history->checkAlarms(store, now.date(), now);
    if (!firings) {
        unusable(*history, error);
        return std::nullopt;
    }
    Checked checked;
    // Once the desktop has not taken one, the rest go the other way at once:
    // every try may wait for the bus.
    bool desktop = bool(notify);
    for (const Alarms::Firing &firing : *firings) {
        const QString text = Alarms::Announce(firing);
        checked.fired.append(text);
        // desktop starts false when no notifier is given, so every firing then lands in unsent.
        // Example with three firings where notify refuses the second: the first is sent, and the
        // second and third go to unsent. notify is called only twice, because && short-circuits
        // the third call.
        desktop = desktop && notify(QStringLiteral("Tarvena alarmı"), text);
        if (!desktop)
            checked.unsent.append(text);
    }
    return checked;
}

} // namespace AlarmAccess
