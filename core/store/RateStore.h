#pragma once
#include <QDate>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTime>
#include <functional>
#include <stdexcept>

// A write the file system refused; the message is "Unable to write to <full path>".
class StoreWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A store that is there but cannot be read; what() is a Turkish sentence (UTF-8)
// naming the file and why.
class StoreReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class RateStoreSnapshot;
class RateStoreEdit;

// The rate store "Kurlar.INI": Windows INI text with Windows-1254 names. Every
// operation is a complete access to the file and is atomic against other threads
// and other processes; nothing is held between operations.
class RateStore
{
public:
    // path: the file's path as PathIn gives it.
    explicit RateStore(const QString &path);
    // The store's file in the program's folder made in the temporary folder base
    // (empty: the system's), made and checked first (TempFolderError when it cannot
    // be used safely).
    static QString PathIn(const QString &base);

    QString filePath() const { return m_path; }

    double ReadFloat(QStringView section, QStringView key, double defaultValue) const;
    // ReadFloat straight into the widest floating type, for the trend rule.
    long double ReadLongDouble(QStringView section, QStringView key, long double defaultValue) const;
    QString ReadString(QStringView section, QStringView key, const QString &defaultValue = {}) const;
    void WriteString(QStringView section, QStringView key, const QString &value);
    void WriteDate(QStringView section, QStringView key, QDate date);
    void WriteTime(QStringView section, QStringView key, QTime time);

    // One read of the whole file for callers that read many keys at once.
    RateStoreSnapshot Snapshot() const;
    // The same for callers that must not take an unreadable store for an empty
    // one: a missing file is an empty store, but anything at the name that cannot
    // be read (no permission, a folder or a link in its place, someone else's
    // file, an I/O error) throws StoreReadError.
    RateStoreSnapshot CheckedSnapshot() const;

    // Reads and writes of one run against the file as it stands under the write
    // lock; all the writes reach the file together, in one replacement, when edit
    // returns (nothing when it throws). Throws StoreWriteError.
    void Edit(const std::function<void(RateStoreEdit &)> &edit);

private:
    QString m_path;
};

// The file's contents as read by one access; answers reads as RateStore does.
class RateStoreSnapshot
{
public:
    RateStoreSnapshot() = default; // an empty store
    double ReadFloat(QStringView section, QStringView key, double defaultValue) const;
    long double ReadLongDouble(QStringView section, QStringView key, long double defaultValue) const;
    QString ReadString(QStringView section, QStringView key, const QString &defaultValue = {}) const;

private:
    friend class RateStore;
    explicit RateStoreSnapshot(QByteArray data);
    // A key line of the file: offsets into m_data. Building them allocates
    // nothing per key, which keeps one snapshot cheaper than a dozen reads.
    struct Entry
    {
        qsizetype key, keySize, value, valueSize;
    };
    // The keys of one section: m_entries[begin, end).
    struct Range
    {
        qsizetype begin = 0, end = 0;
    };
    const Entry *find(QStringView section, QStringView key) const;

    QByteArray m_data;                   // the file as read
    QList<Entry> m_entries;              // key lines in file order, repeated sections left out
    QHash<QByteArray, Range> m_sections; // by name with ASCII letters lower-cased
};

// The file's text during an edit: reads see the writes made before them.
class RateStoreEdit
{
public:
    QString ReadString(QStringView section, QStringView key, const QString &defaultValue = {}) const;
    double ReadFloat(QStringView section, QStringView key, double defaultValue) const;
    long double ReadLongDouble(QStringView section, QStringView key, long double defaultValue) const;
    void WriteString(QStringView section, QStringView key, const QString &value);
    void WriteDate(QStringView section, QStringView key, QDate date);
    void WriteTime(QStringView section, QStringView key, QTime time);

private:
    friend class RateStore;
    explicit RateStoreEdit(QByteArray data) : m_data(std::move(data)) {}
    QByteArray m_data;
};

// The regional settings every date, time and digit group of the program follows:
// the system's, or Turkish ones where the system has none (the "C" locale of a
// bare server or a container). Called once at start, before anything is read.
void UseProgramLocale();

// Short date and long time (with seconds, no zone name) as the locale writes them.
QString ShortDateText(QDate date);
QString LongTimeText(QTime time);
