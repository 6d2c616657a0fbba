#include "core/store/TempFolder.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

[[noreturn]] void refuse(const QString &folder, const char *reason)
{
    throw std::runtime_error("Unsafe temporary folder " + folder.toStdString() + ": " + reason);
}

} // namespace
#endif

QString TempFolderPath()
{
#ifdef Q_OS_UNIX
    // The shared temporary folder is writable by everyone: a file name of our own
    // directly in it could be planted by another user as a link to their liking.
    // So everything lives in a folder only this user can enter.
    QString base = QDir::tempPath();
    // A TMPDIR that names no folder comes back empty; the folder would then be
    // made at the root of the file system.
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    const QString folder = base + QStringLiteral("/tarvena-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        refuse(folder, std::strerror(errno));
    // Checked through a descriptor opened without following links, so the folder
    // cannot be swapped between the check and the repair.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        refuse(folder, errno == ELOOP || errno == ENOTDIR ? "not a directory (a link or a file)" : std::strerror(errno));
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    const int statErrno = errno;
    const char *problem = nullptr;
    if (!statted)
        problem = std::strerror(statErrno);
    else if (!S_ISDIR(st.st_mode))
        problem = "not a directory";
    else if (st.st_uid != ::getuid())
        problem = "owned by another user";
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        problem = "open to other users and cannot be made private";
    ::close(fd);
    if (problem)
        refuse(folder, problem);
    return folder + QLatin1Char('/');
#else
    return QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator();
#endif
}
