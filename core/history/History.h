#pragma once
#include "core/alarm/AlarmRules.h"
#include "core/update/Update.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

class QSqlDatabase;
class QSqlError;
class RateStoreSnapshot;

// Every stored run's figures, kept for good in an SQLite file in the user's data
// folder (Kurlar.INI holds only the last ones and lives in the temporary folder).
//
// One object per thread: its Qt Sql connection belongs to the thread that made
// the object. The file is opened at first use, so making one costs nothing. Two
// programs may append to one file at once; each waits for the other's write.
//
// A file that cannot be used never stops an update: the history pauses, says why
// once (takeNotice), and tries again at the next call. A damaged file, or one that
// is not this program's history, is renamed aside (never written to) and a new
// history is begun beside it.
class History
{
public:
    // path: the database file; empty for DefaultPath(). busyTimeoutMs: how long a
    // write waits for another program's write to end.
    explicit History(const QString &path = {}, int busyTimeoutMs = 5000);
    ~History();
    History(const History &) = delete;
    History &operator=(const History &) = delete;

    // <user data folder>/Tarvena/history.sqlite, the same for the window and the
    // command line whatever their process is called.
    static QString DefaultPath();
    QString path() const { return m_path; }

    enum class Appended {
        Added,      // a row with the run's figures
        Unchanged,  // figures as in the last row: only the fetch time kept
        Paused,     // the file cannot be used now (status() says why); kept in memory and retried
        Ignored,    // the run stored nothing
    };
    // Appends a run's figures (result.hasFigures() only) in one transaction.
    Appended Append(const UpdateResult &result, const QDateTime &fetched);

    struct Point
    {
        QDateTime stamp;    // the source's own stamp
        QDateTime fetched;
        QString buy;        // as stored
        QString sell;
    };
    // One item's rows between from and to (stamps, both ends included; invalid:
    // open), oldest first. row: the row of the source's sheet (0..10). nullopt
    // when the history cannot be read.
    std::optional<QList<Point>> Series(int source, int row, const QDateTime &from = {}, const QDateTime &to = {});

    struct Latest
    {
        int source = -1;
        Point figure;          // the source's newest row
        QDateTime lastFetched; // the last run of the source, changed figures or not
    };
    // Every source's newest figure of one row, in source order; sources never
    // stored are left out.
    std::optional<QList<Latest>> LatestFigures(int row);

    // The dates between from and to of which a central bank bulletin is stored.
    std::optional<QSet<QDate>> BulletinDates(QDate from, QDate to);

    struct Status
    {
        bool paused = false;
        QString reason;  // Turkish: why the history is paused
    };
    Status status() const { return m_status; }
    // What a person should be told once (Turkish), then empty until something
    // new happens: the history paused, or a damaged file was put aside.
    QString takeNotice();
    // Runs kept in memory while the history is paused.
    int pendingRuns() const { return int(m_pending.size()); }
    // They are handed on to the next object on the same file: a run's History
    // lives on the run's thread and ends with it.
    struct PendingRun
    {
        UpdateResult result;
        QDateTime fetched;
    };
    QList<PendingRun> takePending() { return std::exchange(m_pending, {}); }
    void keepPending(QList<PendingRun> runs) { m_pending = std::move(runs) + std::exchange(m_pending, {}); }

    // Alarm rules live in this file too, so that the window and the command line
    // share them. nullopt / false when the history cannot be used.
    std::optional<QList<Alarms::Rule>> AlarmRules();
    // Adds a rule (id 0) or replaces the one of its id; the rule's id. A changed
    // rule starts again: not fired, a percent rule armed at the next check.
    std::optional<qint64> SaveAlarmRule(Alarms::Rule rule);
    bool RemoveAlarmRule(qint64 id);
    // After a stored run: every rule checked against the store, their state kept
    // and the firings recorded, in one transaction, so that two programs checking
    // at once never both fire a rule.
    std::optional<QList<Alarms::Firing>> CheckAlarms(const RateStoreSnapshot &store, QDate today, const QDateTime &now);
    struct FiredAlarm
    {
        qint64 rule = 0;
        QDateTime at;
        int source = -1;
        double figure = 0;
        QString text; // Alarms::Announce
    };
    // The newest first.
    std::optional<QList<FiredAlarm>> FiredAlarms(int limit = 100);

    // The file's figures (rows × 11), for the benchmark's bytes per figure.
    std::optional<qint64> FigureCount();

private:
    enum class Step { Ok, Failed, Retry };
    enum class Verdict { Ours, Foreign, Damaged, Newer, NoDriver, Error };
    bool open();
    Step openOnce();
    Verdict check(QSqlDatabase &db, QSqlError &error);
    void close();
    Step handle(const QSqlError &error);
    void pause(const QString &reason);
    void moveAside(const QString &why);
    // The file now at the path (device and inode); nullopt when there is none.
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Identity &) const = default;
    };
    std::optional<Identity> identityNow() const;
    template <typename Body>
    bool run(Body body);
    QSqlError write(QSqlDatabase &db, const UpdateResult &result, const QDateTime &fetched, Appended &appended);

    QString m_path;
    QString m_connection;
    int m_busyTimeoutMs;
    bool m_open = false;
    // The file found at the path throughout the last open, if it stayed the same:
    // damage found there is this file's, and only this file is put aside.
    std::optional<Identity> m_opened;
    Status m_status;
    QString m_notice;
    QList<PendingRun> m_pending;
};
