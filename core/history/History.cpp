#include "core/history/History.h"

#include "core/sources/Sources.h"
#include "core/store/RateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "Trvn": tells this program's file from any other SQLite file.
constexpr qint64 ApplicationId = 0x5472766E;
// 2 added the alarm tables; a file of version 1 is brought up to it in place.
constexpr int SchemaVersion = 2;
// Runs kept in memory while paused: a day of hourly updates of every source.
constexpr qsizetype MaxPending = 13 * 24;

constexpr int Rows = Sources::RowCount;

// One row per stored run: a run is appended in one transaction, its figures share
// the source, stamp and fetch time, and a row of 22 short texts costs far less than
// 11 rows each repeating the key. Rows are clustered by (source, stamp), so one
// item's series is one range scan. A run is stored only when a figure changed
// (or, for the bulletin, when its date is new); "latest" keeps every source's last
// run, so an unchanged repeat rewrites one small row and the age of a figure is
// the time it was last seen, not the time it last changed.
QString figureTableSql()
{
    QString columns;
    for (int r = 0; r < Rows; ++r)
        columns += QStringLiteral(", buy%1 TEXT NOT NULL, sell%1 TEXT NOT NULL").arg(r);
    return QStringLiteral("CREATE TABLE figure (source TEXT NOT NULL, stamp INTEGER NOT NULL, fetched INTEGER NOT NULL")
           + columns + QStringLiteral(", PRIMARY KEY (source, stamp, fetched)) WITHOUT ROWID");
}

QString latestTableSql()
{
    return QStringLiteral("CREATE TABLE latest (source TEXT PRIMARY KEY, stamp INTEGER NOT NULL, "
                          "fetched INTEGER NOT NULL) WITHOUT ROWID");
}

// Alarm rules (core/alarm) and the alarms that fired, shared by the window and the
// command line. source: a source's id, or "any".
QString alarmTableSql()
{
    return QStringLiteral("CREATE TABLE alarm (id INTEGER PRIMARY KEY, source TEXT NOT NULL, item INTEGER NOT NULL, "
                          "side INTEGER NOT NULL, condition INTEGER NOT NULL, level REAL NOT NULL, "
                          "enabled INTEGER NOT NULL, base REAL, fired INTEGER NOT NULL)");
}

QString firedTableSql()
{
    return QStringLiteral("CREATE TABLE fired (id INTEGER PRIMARY KEY, rule INTEGER NOT NULL, at INTEGER NOT NULL, "
                          "source TEXT NOT NULL, figure REAL NOT NULL, text TEXT NOT NULL)");
}

// Fired alarms kept: the list is for reading back, not an archive.
constexpr int MaxFired = 500;

QString figureColumns()
{
    QStringList names;
    for (int r = 0; r < Rows; ++r)
        names << QStringLiteral("buy%1").arg(r) << QStringLiteral("sell%1").arg(r);
    return names.join(u", ");
}

// The failed statement's error, once the transaction it was part of is undone.
QSqlError rolledBack(QSqlQuery &q)
{
    const QSqlError error = q.lastError();
    q.finish();
    q.exec(QStringLiteral("ROLLBACK"));
    return error;
}

int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// SQLite's primary result codes.
enum : int { SqlitePerm = 3, SqliteBusy = 5, SqliteLocked = 6, SqliteReadOnly = 8, SqliteIoErr = 10,
             SqliteCorrupt = 11, SqliteFull = 13, SqliteCantOpen = 14, SqliteAuth = 23, SqliteNotADb = 26 };

QString reasonOf(const QSqlError &error)
{
    switch (primaryCode(error)) {
    case SqliteBusy:
    case SqliteLocked:
        return QStringLiteral("geçmiş dosyası başka bir program tarafından kilitli tutuluyor");
    case SqliteReadOnly:
        return QStringLiteral("geçmiş dosyasına yazılamıyor (salt okunur)");
    case SqliteFull:
        return QStringLiteral("diskte yer kalmadı");
    case SqliteCantOpen:
        return QStringLiteral("geçmiş dosyası açılamadı");
    case SqlitePerm:
    case SqliteAuth:
        return QStringLiteral("geçmiş dosyasına erişim izni yok");
    case SqliteIoErr:
        return QStringLiteral("geçmiş dosyası okunurken ya da yazılırken bir giriş/çıkış hatası oldu");
    default:
        return QStringLiteral("veritabanı hatası: ") + error.text();
    }
}

qint64 secondsOf(QDate date, QTime time)
{
    return QDateTime(date, time.isValid() ? time : QTime(0, 0)).toSecsSinceEpoch();
}

// UTC: a series has thousands of points, and local time conversions are slow.
QDateTime utcSeconds(qint64 s)
{
    return QDateTime::fromSecsSinceEpoch(s, Qt::UTC);
}

QDateTime utcMillis(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

History::History(const QString &path, int busyTimeoutMs)
    : m_path(path.isEmpty() ? DefaultPath() : path), m_busyTimeoutMs(busyTimeoutMs)
{
    // The address too: a loaded module carries a copy of this code with a counter
    // of its own, and Qt Sql's list of connections is one for the whole process.
    static std::atomic<int> counter{0};
    m_connection = QStringLiteral("tarvena-history-%1-%2").arg(counter.fetch_add(1)).arg(quintptr(this), 0, 16);
}

History::~History()
{
    close();
}

QString History::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tarvena/history.sqlite");
}

QString History::takeNotice()
{
    return std::exchange(m_notice, QString());
}

void History::close()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
}

void History::pause(const QString &reason)
{
    if (!m_status.paused)
        m_notice = QStringLiteral("Geçmiş kaydı duraklatıldı: %1 (%2). Kurlar yine güncelleniyor; "
                                  "geçmiş, dosya kullanılabilir olunca kaldığı yerden sürer.")
                       .arg(reason, QDir::toNativeSeparators(m_path));
    m_status = {true, reason};
}

std::optional<History::Identity> History::identityNow() const
{
    struct stat st {};
    if (::lstat(QFile::encodeName(m_path).constData(), &st) != 0)
        return std::nullopt;
    return Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

void History::moveAside(const QString &why)
{
    close();
    // Another program may have found the same damage, put the file aside and begun
    // a sound history at the path since: that one must not be renamed. The check
    // and the rename are one step for every program, under a lock on the folder
    // (not a file of its own: the folder holds nothing new).
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const int lock = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0)
        while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
    const auto unlock = qScopeGuard([lock] {
        if (lock >= 0)
            ::close(lock); // the lock goes with the descriptor
    });
    if (!m_opened || identityNow() != m_opened)
        return; // not the file found damaged: the next open judges the one there now
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss");
    QString aside = m_path + QStringLiteral(".bozuk-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".bozuk-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(m_path, aside)) {
        pause(why + QStringLiteral("; dosya kenara alınamadı"));
        return;
    }
    // The log of the last writes belongs to the file it was written for.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFileInfo::exists(m_path + suffix))
            QFile::rename(m_path + suffix, aside + suffix);
    m_notice = QStringLiteral("Geçmiş dosyası %1; %2 adıyla kenara alındı ve yeni bir geçmiş başlatıldı.")
                   .arg(why, QDir::toNativeSeparators(aside));
}

History::Step History::handle(const QSqlError &error)
{
    close();
    const int code = primaryCode(error);
    if (code == SqliteCorrupt || code == SqliteNotADb) {
        moveAside(QStringLiteral("bozuk"));
        return m_status.paused ? Step::Failed : Step::Retry;
    }
    pause(reasonOf(error));
    return Step::Failed;
}

bool History::open()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (openOnce()) {
        case Step::Ok:
            return true;
        case Step::Failed:
            return false;
        case Step::Retry:
            break;
        }
    }
    return false;
}

History::Step History::openOnce()
{
    if (m_open)
        return Step::Ok;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        pause(QStringLiteral("geçmiş klasörü oluşturulamadı"));
        return Step::Failed;
    }
    if (QFileInfo(m_path).isDir()) {
        pause(QStringLiteral("geçmiş dosyasının yerinde bir klasör var"));
        return Step::Failed;
    }
    QSqlError error;
    Verdict verdict = Verdict::Error;
    const std::optional<Identity> before = identityNow();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        if (db.isValid()) {
            db.setDatabaseName(m_path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
            if (db.open())
                verdict = check(db, error);
            else
                error = db.lastError();
        } else {
            verdict = Verdict::NoDriver;
        }
    }
    // Replaced while it was checked: what was found may be the other file's.
    m_opened = before && identityNow() == before ? before : std::nullopt;
    switch (verdict) {
    case Verdict::Ours:
        m_open = true;
        m_status = {};
        return Step::Ok;
    case Verdict::Error:
        return handle(error);
    case Verdict::NoDriver:
        close();
        pause(QStringLiteral("SQLite sürücüsü bulunamadı (libqt6sql6-sqlite paketi)"));
        return Step::Failed;
    case Verdict::Newer:
        close();
        pause(QStringLiteral("geçmiş dosyası programın daha yeni bir sürümüyle yazılmış"));
        return Step::Failed;
    case Verdict::Foreign:
        moveAside(QStringLiteral("bu programın geçmişi değil"));
        return m_status.paused ? Step::Failed : Step::Retry;
    case Verdict::Damaged:
        close();
        moveAside(QStringLiteral("bozuk"));
        return m_status.paused ? Step::Failed : Step::Retry;
    }
    return Step::Failed;
}

// Whether the file is this program's history (made here when it is empty), and the
// connection's settings.
History::Verdict History::check(QSqlDatabase &db, QSqlError &error)
{
    QSqlQuery q(db);
    const auto failure = [&q, &error] {
        error = q.lastError();
        return Verdict::Error;
    };
    // Damage is found where it is read rather than handed on; a file from elsewhere
    // runs none of its own functions in our statements.
    for (const char *pragma : {"PRAGMA cell_size_check = ON", "PRAGMA trusted_schema = OFF"})
        if (!q.exec(QString::fromLatin1(pragma)))
            return failure();

    struct Shape
    {
        qint64 applicationId = 0;
        int version = 0;
        QStringList sql;
        bool empty() const { return applicationId == 0 && version == 0 && sql.isEmpty(); }
    };
    const auto shapeOf = [&q](Shape &shape) {
        shape = {};
        if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next())
            return false;
        shape.applicationId = q.value(0).toLongLong();
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return false;
        shape.version = q.value(0).toInt();
        if (!q.exec(QStringLiteral("SELECT sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY name")))
            return false;
        while (q.next())
            shape.sql << q.value(0).toString();
        return !q.lastError().isValid();
    };
    const QStringList ours{figureTableSql(), latestTableSql(), alarmTableSql(), firedTableSql()};
    const QStringList version1{figureTableSql(), latestTableSql()};
    const auto sameTables = [](QStringList a, QStringList b) {
        a.sort();
        b.sort();
        return a == b;
    };

    Shape shape;
    if (!shapeOf(shape))
        return failure();
    if (shape.empty()) {
        // A new file, perhaps being made by another program at this moment too.
        // WAL: readers never wait for a writer, and a commit is one append to the
        // log. Set only here: the mode is kept in the file, and a file not yet known
        // to be sound is not written to.
        if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return failure();
        bool ok = shapeOf(shape);
        if (ok && shape.empty()) {
            ok = q.exec(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId))
                 && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion)) && q.exec(ours[0])
                 && q.exec(ours[1]) && q.exec(ours[2]) && q.exec(ours[3]);
            shape = {ApplicationId, SchemaVersion, ours};
        }
        if (!ok || !q.exec(QStringLiteral("COMMIT"))) {
            error = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            return Verdict::Error;
        }
    }
    if (shape.applicationId == ApplicationId && shape.version == 1 && sameTables(shape.sql, version1)) {
        // The first version's file: the alarm tables added in one transaction,
        // unless another program has just done it. Only a sound file is written
        // to: a damaged one must be put aside as it was found.
        if (!q.exec(QStringLiteral("PRAGMA quick_check(1)")) || !q.next())
            return failure();
        if (q.value(0).toString() != QLatin1String("ok"))
            return Verdict::Damaged;
        q.finish();
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return failure();
        bool ok = shapeOf(shape);
        if (ok && shape.version == 1 && sameTables(shape.sql, version1)) {
            ok = q.exec(alarmTableSql()) && q.exec(firedTableSql())
                 && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
            shape = {ApplicationId, SchemaVersion, ours};
        }
        if (!ok || !q.exec(QStringLiteral("COMMIT"))) {
            error = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            return Verdict::Error;
        }
    }
    if (shape.applicationId == ApplicationId && shape.version > SchemaVersion)
        return Verdict::Newer;
    if (shape.applicationId != ApplicationId || shape.version != SchemaVersion || !sameTables(shape.sql, ours))
        return Verdict::Foreign;
    // With the log, a commit that the next power cut may lose never damages the file.
    q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    return Verdict::Ours;
}

template <typename Body>
bool History::run(Body body)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!open())
            return false;
        QSqlError error;
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            error = body(db);
        }
        if (!error.isValid())
            return true;
        // Only once the body's statements are gone may the connection close.
        if (handle(error) != Step::Retry)
            return false;
    }
    return false;
}

History::Appended History::Append(const UpdateResult &result, const QDateTime &fetched)
{
    if (!result.hasFigures() || result.source < 0 || result.source >= Sources::Count)
        return Appended::Ignored;
    m_pending.append({result, fetched.isValid() ? fetched : QDateTime::currentDateTime()});
    while (m_pending.size() > MaxPending)
        m_pending.removeFirst();

    Appended last = Appended::Paused;
    while (!m_pending.isEmpty()) {
        const PendingRun &next = m_pending.first();
        if (!run([&](QSqlDatabase &db) { return write(db, next.result, next.fetched, last); }))
            return Appended::Paused;
        m_pending.removeFirst();
    }
    return last;
}

QSqlError History::write(QSqlDatabase &db, const UpdateResult &result, const QDateTime &fetched, Appended &appended)
{
    const Sources::Source &source = Sources::At(result.source);
    const QString id = source.id.toString();
    const qint64 stamp = secondsOf(result.stampDate, result.stampTime);
    const qint64 fetchedMs = fetched.toMSecsSinceEpoch();
    const bool bulletin = source.kind == Sources::PageKind::Bulletin;

    QSqlQuery q(db);
    const auto fail = [&q] { return rolledBack(q); };
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return q.lastError();

    // The row this run would repeat: the source's newest, or for the bulletin the
    // newest of its date, so that every date is stored once even when it quotes
    // the day before's figures.
    q.prepare(QStringLiteral("SELECT ") + figureColumns()
              + QStringLiteral(" FROM figure WHERE source = ? AND stamp >= ? AND stamp < ? "
                               "ORDER BY stamp DESC, fetched DESC LIMIT 1"));
    q.addBindValue(id);
    if (bulletin) {
        q.addBindValue(secondsOf(result.stampDate, QTime(0, 0)));
        q.addBindValue(secondsOf(result.stampDate.addDays(1), QTime(0, 0)));
    } else {
        q.addBindValue(std::numeric_limits<qint64>::min());
        q.addBindValue(std::numeric_limits<qint64>::max());
    }
    if (!q.exec())
        return fail();
    bool changed = true;
    if (q.next()) {
        changed = false;
        for (int r = 0; r < Rows && !changed; ++r)
            changed = q.value(2 * r).toString() != result.rows[std::size_t(r)].buy
                      || q.value(2 * r + 1).toString() != result.rows[std::size_t(r)].sell;
    }
    if (q.lastError().isValid())
        return fail();
    q.finish();

    if (changed) {
        QString marks = QStringLiteral("?");
        for (int i = 1; i < 3 + 2 * Rows; ++i)
            marks += QStringLiteral(", ?");
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO figure (source, stamp, fetched, ") + figureColumns()
                  + QStringLiteral(") VALUES (") + marks + u')');
        q.addBindValue(id);
        q.addBindValue(stamp);
        q.addBindValue(fetchedMs);
        for (const RowFigures &row : result.rows) {
            q.addBindValue(row.buy);
            q.addBindValue(row.sell);
        }
        if (!q.exec())
            return fail();
    }
    // A past bulletin filled in later does not make the source's figures look newer.
    q.prepare(QStringLiteral("INSERT INTO latest (source, stamp, fetched) VALUES (?, ?, ?) "
                             "ON CONFLICT (source) DO UPDATE SET stamp = excluded.stamp, fetched = excluded.fetched "
                             "WHERE excluded.stamp >= latest.stamp"));
    q.addBindValue(id);
    q.addBindValue(stamp);
    q.addBindValue(fetchedMs);
    if (!q.exec() || !q.exec(QStringLiteral("COMMIT")))
        return fail();
    appended = changed ? Appended::Added : Appended::Unchanged;
    return {};
}

std::optional<QList<History::Point>> History::Series(int source, int row, const QDateTime &from, const QDateTime &to)
{
    if (source < 0 || source >= Sources::Count || row < 0 || row >= Rows)
        return QList<Point>();
    QList<Point> points;
    const bool ok = run([&](QSqlDatabase &db) {
        points.clear();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT stamp, fetched, buy%1, sell%1 FROM figure "
                                 "WHERE source = ? AND stamp >= ? AND stamp <= ? ORDER BY stamp, fetched")
                      .arg(row));
        q.addBindValue(Sources::At(source).id.toString());
        q.addBindValue(from.isValid() ? from.toSecsSinceEpoch() : std::numeric_limits<qint64>::min());
        q.addBindValue(to.isValid() ? to.toSecsSinceEpoch() : std::numeric_limits<qint64>::max());
        if (q.exec())
            while (q.next())
                points.append({utcSeconds(q.value(0).toLongLong()), utcMillis(q.value(1).toLongLong()),
                               q.value(2).toString(), q.value(3).toString()});
        return q.lastError();
    });
    return ok ? std::optional(points) : std::nullopt;
}

std::optional<QList<History::Latest>> History::LatestFigures(int row)
{
    if (row < 0 || row >= Rows)
        return QList<Latest>();
    QList<Latest> out;
    const bool ok = run([&](QSqlDatabase &db) {
        out.clear();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT f.stamp, f.fetched, f.buy%1, f.sell%1, l.fetched FROM latest l "
                                 "JOIN figure f ON f.source = l.source WHERE l.source = ? "
                                 "ORDER BY f.stamp DESC, f.fetched DESC LIMIT 1")
                      .arg(row));
        for (int source = 0; source < Sources::CurrencySourceCount; ++source) {
            q.addBindValue(Sources::At(source).id.toString());
            if (!q.exec())
                break;
            if (q.next())
                out.append({source,
                            {utcSeconds(q.value(0).toLongLong()), utcMillis(q.value(1).toLongLong()),
                             q.value(2).toString(), q.value(3).toString()},
                            utcMillis(q.value(4).toLongLong())});
            if (q.lastError().isValid())
                break;
            q.finish();
        }
        return q.lastError();
    });
    return ok ? std::optional(out) : std::nullopt;
}

std::optional<QSet<QDate>> History::BulletinDates(QDate from, QDate to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return QSet<QDate>();
    QSet<QDate> dates;
    const bool ok = run([&](QSqlDatabase &db) {
        dates.clear();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT stamp FROM figure WHERE source = ? AND stamp >= ? AND stamp < ?"));
        q.addBindValue(Sources::At(0).id.toString());
        q.addBindValue(secondsOf(from, QTime(0, 0)));
        q.addBindValue(secondsOf(to.addDays(1), QTime(0, 0)));
        if (q.exec())
            while (q.next())
                dates.insert(QDateTime::fromSecsSinceEpoch(q.value(0).toLongLong()).date());
        return q.lastError();
    });
    return ok ? std::optional(dates) : std::nullopt;
}

std::optional<qint64> History::FigureCount()
{
    qint64 rows = 0;
    const bool ok = run([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT count(*) FROM figure")) && q.next())
            rows = q.value(0).toLongLong();
        return q.lastError();
    });
    return ok ? std::optional(rows * Rows) : std::nullopt;
}

namespace {

constexpr QStringView AnySourceKey = u"any";

QString sourceKey(int source)
{
    return (source == Alarms::AnySource ? AnySourceKey : Sources::At(source).id).toString();
}

// -2, which no rule is valid with, for a key no version of the program writes.
int sourceOfKey(const QString &key)
{
    if (key == AnySourceKey)
        return Alarms::AnySource;
    const int source = Sources::IndexOfId(key);
    return source >= 0 ? source : -2;
}

// A row of the alarm table; a rule a newer or damaged file left unusable is skipped.
std::optional<Alarms::Rule> ruleOf(const QSqlQuery &q)
{
    Alarms::Rule rule;
    rule.id = q.value(0).toLongLong();
    rule.source = sourceOfKey(q.value(1).toString());
    rule.row = q.value(2).toInt();
    const int side = q.value(3).toInt(), condition = q.value(4).toInt();
    if (side < 0 || side > 1 || condition < 0 || condition > 2)
        return std::nullopt;
    rule.side = Alarms::Side(side);
    rule.condition = Alarms::Condition(condition);
    rule.level = q.value(5).toDouble();
    rule.enabled = q.value(6).toBool();
    if (!q.value(7).isNull())
        rule.base = q.value(7).toDouble();
    rule.fired = q.value(8).toBool();
    if (!Alarms::IsValid(rule))
        return std::nullopt;
    return rule;
}

QSqlError readRules(QSqlDatabase &db, QList<Alarms::Rule> &rules)
{
    rules.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT id, source, item, side, condition, level, enabled, base, fired FROM alarm ORDER BY id")))
        while (q.next())
            if (const std::optional<Alarms::Rule> rule = ruleOf(q))
                rules.append(*rule);
    return q.lastError();
}

QVariant baseValue(const Alarms::Rule &rule)
{
    return rule.base ? QVariant(*rule.base) : QVariant(QMetaType::fromType<double>());
}

} // namespace

std::optional<QList<Alarms::Rule>> History::AlarmRules()
{
    QList<Alarms::Rule> rules;
    const bool ok = run([&](QSqlDatabase &db) { return readRules(db, rules); });
    return ok ? std::optional(rules) : std::nullopt;
}

std::optional<qint64> History::SaveAlarmRule(Alarms::Rule rule)
{
    if (!Alarms::IsValid(rule))
        return std::nullopt;
    rule.fired = false;
    rule.base.reset();
    qint64 id = rule.id;
    const bool ok = run([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (rule.id > 0) {
            q.prepare(QStringLiteral("UPDATE alarm SET source = ?, item = ?, side = ?, condition = ?, level = ?, "
                                     "enabled = ?, base = NULL, fired = 0 WHERE id = ?"));
        } else {
            q.prepare(QStringLiteral("INSERT INTO alarm (source, item, side, condition, level, enabled, base, fired) "
                                     "VALUES (?, ?, ?, ?, ?, ?, NULL, 0)"));
        }
        q.addBindValue(sourceKey(rule.source));
        q.addBindValue(rule.row);
        q.addBindValue(int(rule.side));
        q.addBindValue(int(rule.condition));
        q.addBindValue(rule.level);
        q.addBindValue(rule.enabled ? 1 : 0);
        if (rule.id > 0)
            q.addBindValue(rule.id);
        if (!q.exec())
            return q.lastError();
        if (rule.id <= 0)
            id = q.lastInsertId().toLongLong();
        else if (q.numRowsAffected() == 0)
            id = 0; // removed meanwhile by the other program
        return QSqlError();
    });
    if (!ok || id <= 0)
        return std::nullopt;
    return id;
}

bool History::RemoveAlarmRule(qint64 id)
{
    bool removed = false;
    const bool ok = run([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM alarm WHERE id = ?"));
        q.addBindValue(id);
        if (!q.exec())
            return q.lastError();
        removed = q.numRowsAffected() > 0;
        return QSqlError();
    });
    return ok && removed;
}

std::optional<QList<Alarms::Firing>> History::CheckAlarms(const RateStoreSnapshot &store, QDate today,
                                                          const QDateTime &now)
{
    QList<Alarms::Firing> fired;
    const bool ok = run([&](QSqlDatabase &db) {
        fired.clear();
        QSqlQuery q(db);
        const auto fail = [&q] { return rolledBack(q); };
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return q.lastError();
        QList<Alarms::Rule> rules;
        if (const QSqlError error = readRules(db, rules); error.isValid()) {
            q.exec(QStringLiteral("ROLLBACK"));
            return error;
        }
        const QList<Alarms::Rule> before = rules;
        fired = Alarms::Check(rules, store, today);
        for (qsizetype i = 0; i < rules.size(); ++i) {
            const Alarms::Rule &rule = rules[i];
            if (rule.fired == before[i].fired && rule.base == before[i].base)
                continue;
            q.prepare(QStringLiteral("UPDATE alarm SET base = ?, fired = ? WHERE id = ?"));
            q.addBindValue(baseValue(rule));
            q.addBindValue(rule.fired ? 1 : 0);
            q.addBindValue(rule.id);
            if (!q.exec())
                return fail();
        }
        for (const Alarms::Firing &firing : fired) {
            q.prepare(QStringLiteral("INSERT INTO fired (rule, at, source, figure, text) VALUES (?, ?, ?, ?, ?)"));
            q.addBindValue(firing.rule.id);
            q.addBindValue(now.toMSecsSinceEpoch());
            q.addBindValue(Sources::At(firing.figure.source).id.toString());
            q.addBindValue(firing.figure.value);
            q.addBindValue(Alarms::Announce(firing));
            if (!q.exec())
                return fail();
        }
        if (!fired.isEmpty()) {
            q.prepare(QStringLiteral("DELETE FROM fired WHERE id <= (SELECT max(id) FROM fired) - ?"));
            q.addBindValue(MaxFired);
            if (!q.exec())
                return fail();
        }
        if (!q.exec(QStringLiteral("COMMIT")))
            return fail();
        return QSqlError();
    });
    return ok ? std::optional(fired) : std::nullopt;
}

std::optional<QList<History::FiredAlarm>> History::FiredAlarms(int limit)
{
    QList<FiredAlarm> out;
    const bool ok = run([&](QSqlDatabase &db) {
        out.clear();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT rule, at, source, figure, text FROM fired ORDER BY id DESC LIMIT ?"));
        q.addBindValue(qMax(0, limit));
        if (q.exec())
            while (q.next())
                out.append({q.value(0).toLongLong(), utcMillis(q.value(1).toLongLong()),
                            Sources::IndexOfId(q.value(2).toString()), q.value(3).toDouble(), q.value(4).toString()});
        return q.lastError();
    });
    return ok ? std::optional(out) : std::nullopt;
}
