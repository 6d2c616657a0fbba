#pragma once
#include "core/alarm/AlarmRules.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The window's only way to the alarm rules in the history database: a few calls,
// each opening the file on the calling thread and closing it again, so that they
// can run on any thread (a check runs on a thread of its own).
namespace AlarmAccess {

struct FiredLine
{
    QDateTime at;
    QString text;
};

// What went wrong is put in *error (Turkish) when a call fails.
std::optional<QList<Alarms::Rule>> Rules(const QString &historyPath, QString *error);
std::optional<qint64> Save(const QString &historyPath, const Alarms::Rule &rule, QString *error);
bool Remove(const QString &historyPath, qint64 id, QString *error);
std::optional<QList<FiredLine>> Fired(const QString &historyPath, QString *error);

// After a stored run: the rules checked against the store, each firing handed to
// notify; firings nobody took come back in *unsent. nullopt when the history or
// the store cannot be used.
using Notifier = std::function<bool(const QString &summary, const QString &body)>;
struct Checked
{
    QStringList fired;  // every firing's words
    QStringList unsent; // those notify did not take
};
std::optional<Checked> Check(const QString &historyPath, const QString &storePath, const QDateTime &now,
                             const Notifier &notify, QString *error);

} // namespace AlarmAccess
