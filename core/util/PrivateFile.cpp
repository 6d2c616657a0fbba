/*
 * Handles files in the private folder with POSIX calls. Reads and lock files go through
 * openNoFollow, which refuses a symbolic link at the name and then checks the opened descriptor
 * with trusted(): a regular file owned by the effective user. Writes go to a new file opened with
 * O_EXCL under a random suffix, which is synced, closed and renamed onto the target.
 * RemovePrivateLeftovers deletes such temporaries by the same name pattern.
 */
#include "core/util/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool trusted(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// O_NONBLOCK keeps a planted FIFO from holding the open; it means nothing for a
// regular file, the only kind that gets past the check.
int openNoFollow(const QString &path, int flags, mode_t mode = 0)
{
    // The open is retried on EINTR. The check runs on the descriptor itself, so the file inspected
    // is the one that was opened.
    const QByteArray name = native(path);
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !trusted(st)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

constexpr char NameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The leftover pattern in RemovePrivateLeftovers uses the same length.
constexpr int SuffixLength = 6;

// sizeof counts the terminating NUL, so bounded() draws only from the 62 letters and digits.
QString randomSuffix()
{
    QString suffix;
    for (int i = 0; i < SuffixLength; ++i)
        suffix.append(QLatin1Char(NameLetters[QRandomGenerator::global()->bounded(int(sizeof NameLetters - 1))]));
    return suffix;
}

} // namespace

// lstat examines a link itself rather than its target. ENOENT means Missing; any other failure is
// Refused.
PrivateFileState PrivateFileStateOf(const QString &path)
{
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        return errno == ENOENT ? PrivateFileState::Missing : PrivateFileState::Refused;
    return trusted(st) ? PrivateFileState::Usable : PrivateFileState::Refused;
}

// The file is read in 64 KiB chunks until end of file. The limit is checked after each chunk, so a
// file of exactly maxBytes is accepted.
std::optional<QByteArray> ReadPrivateFile(const QString &path, qint64 maxBytes)
{
    const int fd = openNoFollow(path, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(buffer, qsizetype(n));
        if (maxBytes >= 0 && data.size() > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return data;
}

// O_CREAT makes the file with mode 0600, subject to the umask. A file already at the name must
// still pass the check.
int OpenPrivateLockFile(const QString &path)
{
    return openNoFollow(path, O_RDWR | O_CREAT, 0600);
}

// Up to 100 names are tried, and only EEXIST moves on to another one. If none opens, isOpen() is
// false and write and commit return false.
PrivateFileReplacement::PrivateFileReplacement(const QString &target)
    : m_target(target)
{
    // O_EXCL with O_NOFOLLOW: a name that is taken, by a leftover or a planted
    // link, is never opened; another name is drawn instead.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QString candidate = target + u'.' + randomSuffix();
        int fd;
        do {
            fd = ::open(native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = candidate;
        } else if (errno != EEXIST) {
            break;
        }
    }
}

PrivateFileReplacement::~PrivateFileReplacement()
{
    discard();
}

// Setting m_failed makes every later write or commit fail. The destructor calls this too.
void PrivateFileReplacement::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(native(m_temporary).constData());
    m_temporary.clear();
    m_failed = true;
}

// The loop handles short writes. A return of zero is treated as a failure.
bool PrivateFileReplacement::write(QByteArrayView data)
{
    if (m_fd < 0 || m_failed)
        return false;
    const char *p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            discard();
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The order is fsync, then close, then rename. A failure at any step removes the new file and
// leaves the target as it was.
bool PrivateFileReplacement::commit()
{
    if (m_fd < 0 || m_failed)
        return false;
    // A full disk may only show at the sync or the close; either keeps the old file.
    if (::fsync(m_fd) != 0) {
        discard();
        return false;
    }
    const int rc = ::close(m_fd);
    m_fd = -1;
    if (rc != 0) {
        discard();
        return false;
    }
    // rename() replaces a link at the target by the new file; it never writes
    // into whatever the link points at.
    if (::rename(native(m_temporary).constData(), native(m_target).constData()) != 0) {
        discard();
        return false;
    }
    // Clearing the name keeps the destructor's discard from unlinking anything once the rename has
    // taken place.
    m_temporary.clear();
    return true;
}

// The "?" pattern matches any six characters, not only those randomSuffix draws. Hidden and system
// entries are listed too. For example, with minimumAgeSeconds 3600, a file modified ten minutes
// ago is kept.
void RemovePrivateLeftovers(const QString &target, qint64 minimumAgeSeconds)
{
    const QFileInfo info(target);
    QDir folder = info.dir();
    QString pattern = info.fileName() + u'.';
    pattern.append(QString(SuffixLength, u'?'));
    const QStringList names = folder.entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const std::time_t now = std::time(nullptr);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        struct stat st {};
        if (::lstat(native(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (minimumAgeSeconds > 0 && now - st.st_mtime < minimumAgeSeconds)
            continue;
        ::unlink(native(path).constData()); // a link goes, its target stays
    }
}
