#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QTime>
#include <stdexcept>

// A write the file system refused; the message is "Unable to write to <full path>".
class StoreWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class RateStoreSnapshot;

// The rate store "Kurlar.INI": Windows INI text with Windows-1254 names. Every
// operation is a complete access to the file and is atomic against other threads
// and other processes; nothing is held between operations.
class RateStore
{
public:
    // path: the file's path as the callers build it (TempFolderPath() + "Kurlar.INI ").
    explicit RateStore(const QString &path);
    // The store in the temporary folder.
    static RateStore Default();

    QString filePath() const { return m_path; }

    double ReadFloat(QStringView section, QStringView key, double defaultValue) const;
    QString ReadString(QStringView section, QStringView key, const QString &defaultValue = {}) const;
    void WriteString(QStringView section, QStringView key, const QString &value);
    void WriteDate(QStringView section, QStringView key, QDate date);
    void WriteTime(QStringView section, QStringView key, QTime time);

    // One read of the whole file for callers that read many keys at once.
    RateStoreSnapshot Snapshot() const;

private:
    QString m_path;
};

// The file's contents as read by one access; answers reads as RateStore does.
class RateStoreSnapshot
{
public:
    double ReadFloat(QStringView section, QStringView key, double defaultValue) const;
    QString ReadString(QStringView section, QStringView key, const QString &defaultValue = {}) const;

private:
    friend class RateStore;
    // lower-cased "section\nkey" -> value
    QHash<QString, QString> m_values;
};

// Short date and long time (with seconds, no zone name) as the locale writes them.
QString ShortDateText(QDate date);
QString LongTimeText(QTime time);

// 13 unchanged (within 0.001, inclusive), 12 rose, 14 fell.
int TrendImageIndex(long double newValue, long double storedValue);
