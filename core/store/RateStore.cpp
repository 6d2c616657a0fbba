#include "core/store/RateStore.h"

#include "core/util/DecimalSeparator.h"
#include "core/util/NumberSyntax.h"
#include "core/util/PrivateFile.h"
#include "core/util/TempFolder.h"
#include "core/util/Win1254.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- INI text as bytes -----------------------------------------------------

struct Line
{
    qsizetype begin; // first byte
    qsizetype end;   // end of the text, without CR/LF
    qsizetype next;  // first byte of the following line
};

std::vector<Line> splitLines(QByteArrayView data)
{
    std::vector<Line> lines;
    qsizetype pos = 0;
    const qsizetype size = data.size();
    while (pos < size) {
        qsizetype lf = data.indexOf('\n', pos);
        const qsizetype next = lf < 0 ? size : lf + 1;
        qsizetype end = lf < 0 ? size : lf;
        if (end > pos && data[end - 1] == '\r')
            --end;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

// Only the space: a tab is part of the text (and so makes a number unreadable).
bool isBlank(char c)
{
    return c == ' ';
}

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Names match without regard to the case of ASCII letters only: Turkish letters
// have no case pairing that every system agrees on, so they compare exactly.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// A name with ASCII letters lower-cased: names that match fold alike.
QByteArray foldedName(QByteArrayView name)
{
    QByteArray folded = name.toByteArray();
    for (char &c : folded)
        c = asciiLower(c);
    return folded;
}

// The name of a section header line, or nothing for any other line.
std::optional<QByteArrayView> sectionName(QByteArrayView text)
{
    text = trimmed(text);
    if (text.isEmpty() || text.front() != '[')
        return std::nullopt;
    text = text.sliced(1);
    const qsizetype close = text.indexOf(']');
    if (close >= 0)
        text = text.first(close);
    return trimmed(text);
}

struct KeyLine
{
    QByteArrayView name;
    QByteArrayView value;
};

std::optional<KeyLine> keyLine(QByteArrayView text)
{
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    const QByteArrayView name = trimmed(text.first(eq));
    if (name.isEmpty() || name.front() == ';')
        return std::nullopt;
    QByteArrayView value = trimmed(text.sliced(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return KeyLine{name, value};
}

// Where a key stands in the file. Only the first section of a name counts, and
// within it the first line of the key, as for the system's own profile calls.
struct Location
{
    qsizetype sectionLine = -1;
    qsizetype sectionEnd = -1; // index of the line after the section's block
    qsizetype keyLine = -1;
    QByteArrayView keyName; // as spelt in the file
    QByteArrayView value;
};

Location locate(QByteArrayView data, const std::vector<Line> &lines, QByteArrayView section, QByteArrayView key)
{
    Location loc;
    const auto count = qsizetype(lines.size());
    for (qsizetype i = 0; i < count; ++i) {
        const Line &l = lines[std::size_t(i)];
        const QByteArrayView text = data.sliced(l.begin, l.end - l.begin);
        if (const auto name = sectionName(text)) {
            if (loc.sectionLine >= 0) {
                loc.sectionEnd = i;
                return loc;
            }
            if (sameName(*name, section))
                loc.sectionLine = i;
            continue;
        }
        if (loc.sectionLine < 0 || loc.keyLine >= 0)
            continue;
        if (const auto kl = keyLine(text); kl && sameName(kl->name, key)) {
            loc.keyLine = i;
            loc.keyName = kl->name;
            loc.value = kl->value;
        }
    }
    if (loc.sectionLine >= 0)
        loc.sectionEnd = count;
    return loc;
}

// ---- file access -----------------------------------------------------------

// The whole file as one read, or nothing when it cannot be read (missing, a
// folder or a link in its place, someone else's file, no permission): readers
// then see their defaults.
std::optional<QByteArray> readFile(const QString &path)
{
    return ReadPrivateFile(path);
}

[[noreturn]] void writeRefused(const QString &path)
{
    throw StoreWriteError("Unable to write to " + QDir::toNativeSeparators(path).toStdString());
}

// Serialises the read-modify-replace of one write against every other write, in
// this process and in others. The lock lives on a file beside the store, because
// the store itself is replaced by every write.
class WriteLock
{
public:
    explicit WriteLock(const QString &storePath)
    {
        // A link or someone else's file at the lock's name refuses the write: it
        // is neither followed nor swapped for a fresh file that another program,
        // still locking the old one, would not see.
        m_fd = OpenPrivateLockFile(storePath + QStringLiteral(".lock"));
        if (m_fd < 0)
            writeRefused(storePath);
        int rc;
        do {
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(m_fd);
            writeRefused(storePath);
        }
    }
    ~WriteLock()
    {
        ::close(m_fd); // releases the lock
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

private:
    int m_fd = -1;
};

// A line break in a name or value would split the line and plant or break keys;
// such characters are stored as blanks.
QByteArray storable(QStringView text)
{
    QByteArray bytes = ToWin1254(text);
    for (char &c : bytes)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return bytes;
}

// Ends an unfinished last line before text is appended. A last line that stops
// at a bare CR only needs its LF: a second CR would stay in its value.
void endLine(QByteArray &out)
{
    if (out.isEmpty() || out.endsWith('\n'))
        return;
    out.append(out.endsWith('\r') ? QByteArrayView("\n") : QByteArrayView("\r\n"));
}

QByteArray withValue(const QByteArray &data, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    static constexpr QByteArrayView crlf("\r\n");
    const std::vector<Line> lines = splitLines(data);
    const Location loc = locate(data, lines, section, key);
    QByteArray keyText;
    keyText.reserve(key.size() + value.size() + 3);
    // An existing key keeps its spelling; only its value changes.
    keyText.append(loc.keyLine >= 0 ? loc.keyName : key).append('=').append(value).append(crlf);

    QByteArray out;
    out.reserve(data.size() + keyText.size() + section.size() + 4);
    if (loc.keyLine >= 0) {
        const Line &l = lines[std::size_t(loc.keyLine)];
        out.append(QByteArrayView(data).first(l.begin)).append(keyText).append(QByteArrayView(data).sliced(l.next));
        return out;
    }
    if (loc.sectionLine >= 0) {
        // After the section's last line that is not blank, so that a blank line
        // that sets it apart from the next section stays where it was.
        qsizetype after = loc.sectionLine;
        for (qsizetype i = loc.sectionLine + 1; i < loc.sectionEnd; ++i) {
            const Line &l = lines[std::size_t(i)];
            if (!trimmed(QByteArrayView(data).sliced(l.begin, l.end - l.begin)).isEmpty())
                after = i;
        }
        const Line &l = lines[std::size_t(after)];
        out.append(QByteArrayView(data).first(l.next));
        endLine(out);
        out.append(keyText).append(QByteArrayView(data).sliced(l.next));
        return out;
    }
    out.append(data);
    endLine(out);
    out.append('[').append(section).append(']').append(crlf).append(keyText);
    return out;
}

// Windows drops trailing blanks of a file name; so does the store, so that the
// callers' "Kurlar.INI " names the file "Kurlar.INI" here too.
QString normalisedPath(const QString &path)
{
    QString p = path;
    while (p.endsWith(u' '))
        p.chop(1);
    return QFileInfo(p).absoluteFilePath();
}

// A key's value in an INI text, as a read of the file finds it.
QString valueIn(QByteArrayView data, QStringView section, QStringView key, const QString &defaultValue)
{
    const std::vector<Line> lines = splitLines(data);
    const Location loc = locate(data, lines, ToWin1254(section), ToWin1254(key));
    return loc.keyLine < 0 ? defaultValue : FromWin1254(loc.value);
}

double toFloat(const QString &text, double defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    return ParseNumber(text, DecimalSeparator).value_or(defaultValue);
}

long double toLongDouble(const QString &text, long double defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    return ParseLongDouble(text, DecimalSeparator).value_or(defaultValue);
}

} // namespace

RateStore::RateStore(const QString &path)
    : m_path(normalisedPath(path))
{
}

QString RateStore::PathIn(const QString &base)
{
    // The trailing blank is the name the window always gave it; the file has none.
    return TempFolderPath(base) + QStringLiteral("Kurlar.INI ");
}

QString RateStore::ReadString(QStringView section, QStringView key, const QString &defaultValue) const
{
    const std::optional<QByteArray> data = readFile(m_path);
    return data ? valueIn(*data, section, key, defaultValue) : defaultValue;
}

double RateStore::ReadFloat(QStringView section, QStringView key, double defaultValue) const
{
    return toFloat(ReadString(section, key), defaultValue);
}

long double RateStore::ReadLongDouble(QStringView section, QStringView key, long double defaultValue) const
{
    return toLongDouble(ReadString(section, key), defaultValue);
}

void RateStore::WriteString(QStringView section, QStringView key, const QString &value)
{
    Edit([&](RateStoreEdit &edit) { edit.WriteString(section, key, value); });
}

void RateStore::Edit(const std::function<void(RateStoreEdit &)> &edit)
{
    const WriteLock lock(m_path);
    // Every writer holds the lock while its temporary file exists, so under the
    // lock any such file is a leftover of a killed process.
    RemovePrivateLeftovers(m_path, 0);
    QByteArray old;
    if (PrivateFileStateOf(m_path) != PrivateFileState::Missing) {
        // A file that is there but cannot be read (or is a link, or someone
        // else's) must not be replaced by one holding only this run's keys.
        const std::optional<QByteArray> data = readFile(m_path);
        if (!data)
            writeRefused(m_path);
        old = *data;
    }
    RateStoreEdit changes(old);
    edit(changes);
    const QByteArray &updated = changes.m_data;
    if (updated == old && !old.isEmpty())
        return;

    // The new text goes to a temporary file that then replaces the old one in a
    // single rename: a reader or a crash sees the old file or the new, never half.
    PrivateFileReplacement file(m_path);
    if (!file.isOpen() || !file.write(updated) || !file.commit())
        writeRefused(m_path);
}

QString RateStoreEdit::ReadString(QStringView section, QStringView key, const QString &defaultValue) const
{
    return valueIn(m_data, section, key, defaultValue);
}

double RateStoreEdit::ReadFloat(QStringView section, QStringView key, double defaultValue) const
{
    return toFloat(ReadString(section, key), defaultValue);
}

long double RateStoreEdit::ReadLongDouble(QStringView section, QStringView key, long double defaultValue) const
{
    return toLongDouble(ReadString(section, key), defaultValue);
}

void RateStoreEdit::WriteString(QStringView section, QStringView key, const QString &value)
{
    m_data = withValue(m_data, storable(section), storable(key), storable(value));
}

void RateStoreEdit::WriteDate(QStringView section, QStringView key, QDate date)
{
    WriteString(section, key, ShortDateText(date));
}

void RateStoreEdit::WriteTime(QStringView section, QStringView key, QTime time)
{
    WriteString(section, key, LongTimeText(time));
}

void RateStore::WriteDate(QStringView section, QStringView key, QDate date)
{
    WriteString(section, key, ShortDateText(date));
}

void RateStore::WriteTime(QStringView section, QStringView key, QTime time)
{
    WriteString(section, key, LongTimeText(time));
}

RateStoreSnapshot RateStore::Snapshot() const
{
    std::optional<QByteArray> data = readFile(m_path);
    return data ? RateStoreSnapshot(std::move(*data)) : RateStoreSnapshot();
}

RateStoreSnapshot RateStore::CheckedSnapshot() const
{
    const auto refused = [this](const QString &why) {
        throw StoreReadError(QStringLiteral("Kur deposu okunamıyor: %1 (%2).")
                                 .arg(QDir::toNativeSeparators(m_path), why)
                                 .toStdString());
    };
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        refused(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (S_ISDIR(st.st_mode))
        refused(QStringLiteral("yerinde bir klasör var"));
    if (S_ISLNK(st.st_mode))
        refused(QStringLiteral("yerinde bir bağlantı var"));
    if (PrivateFileStateOf(m_path) != PrivateFileState::Usable)
        refused(QStringLiteral("bu kullanıcının sıradan bir dosyası değil"));
    std::optional<QByteArray> data = readFile(m_path);
    if (data)
        return RateStoreSnapshot(std::move(*data));
    // Why, from a read of our own: the reader above keeps no reason.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int why = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    if (why == ENOENT)
        return {}; // removed meanwhile: a store never written
    if (why == EACCES || why == EPERM)
        refused(QStringLiteral("okuma izni yok"));
    refused(QStringLiteral("okuma hatası") + (why ? QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(why)) : QString()));
    return {};
}

RateStoreSnapshot::RateStoreSnapshot(QByteArray data)
    : m_data(std::move(data))
{
    RateStoreSnapshot &snapshot = *this;
    const QByteArrayView all(snapshot.m_data);
    const std::vector<Line> lines = splitLines(all);
    snapshot.m_entries.reserve(qsizetype(lines.size()));
    // Sections by their ASCII-lower-cased name: a repeated section is found in
    // constant time, so a large file reads in time linear in its size. The keys
    // of a section that counts stand together in m_entries.
    QByteArray current; // the section whose keys are being taken
    bool taking = false;
    const auto close = [&] {
        if (taking)
            snapshot.m_sections[current].end = snapshot.m_entries.size();
    };
    for (const Line &l : lines) {
        const QByteArrayView text = all.sliced(l.begin, l.end - l.begin);
        if (const auto name = sectionName(text)) {
            close();
            current = foldedName(*name);
            // A repeated section is ignored, as the file's readers do.
            taking = !snapshot.m_sections.contains(current);
            if (taking)
                snapshot.m_sections.insert(current, {snapshot.m_entries.size(), snapshot.m_entries.size()});
            continue;
        }
        if (!taking)
            continue;
        if (const auto kl = keyLine(text)) {
            const auto offset = [&](QByteArrayView part) { return qsizetype(part.data() - all.data()); };
            snapshot.m_entries.append({offset(kl->name), kl->name.size(), offset(kl->value), kl->value.size()});
        }
    }
    close();
}

const RateStoreSnapshot::Entry *RateStoreSnapshot::find(QStringView section, QStringView key) const
{
    const auto range = m_sections.constFind(foldedName(ToWin1254(section)));
    if (range == m_sections.cend())
        return nullptr;
    const QByteArray keyBytes = ToWin1254(key);
    const QByteArrayView all(m_data);
    // The first line of the key is the one a read of the file finds.
    for (qsizetype i = range->begin; i < range->end; ++i) {
        const Entry &e = m_entries[i];
        if (sameName(all.sliced(e.key, e.keySize), keyBytes))
            return &e;
    }
    return nullptr;
}

QString RateStoreSnapshot::ReadString(QStringView section, QStringView key, const QString &defaultValue) const
{
    const Entry *e = find(section, key);
    return e ? FromWin1254(QByteArrayView(m_data).sliced(e->value, e->valueSize)) : defaultValue;
}

double RateStoreSnapshot::ReadFloat(QStringView section, QStringView key, double defaultValue) const
{
    return toFloat(ReadString(section, key), defaultValue);
}

long double RateStoreSnapshot::ReadLongDouble(QStringView section, QStringView key, long double defaultValue) const
{
    return toLongDouble(ReadString(section, key), defaultValue);
}

void UseProgramLocale()
{
    // The program's users are Turkish: stamps such as "13 Dec 2026" would be foreign.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

QString ShortDateText(QDate date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString LongTimeText(QTime time)
{
    // The long format may name the time zone ("t"); a time of day has none.
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString cleaned;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            cleaned.append(c);
            continue;
        }
        if (quoted || c != u't') {
            cleaned.append(c);
            continue;
        }
        while (!cleaned.isEmpty() && cleaned.back().isSpace())
            cleaned.chop(1);
        while (i + 1 < format.size() && format.at(i + 1) == u't')
            ++i;
        while (i + 1 < format.size() && format.at(i + 1).isSpace())
            ++i;
        // Keep one blank between what came before and what follows.
        if (!cleaned.isEmpty() && i + 1 < format.size())
            cleaned.append(u' ');
    }
    return QLocale().toString(time, cleaned.trimmed());
}
