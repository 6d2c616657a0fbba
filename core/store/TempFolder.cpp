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

[[noreturn]] void refuse(const QString &folder, const QString &reason)
{
    throw TempFolderError((QStringLiteral("Geçici klasör kullanılamıyor: ") + folder + u' ' + reason).toStdString());
}

// One message for a folder of another user and one that others may write to:
// either way someone else may have put something in it.
const QString NotPrivate = QStringLiteral(
    "başka bir kullanıcıya ait ya da başkalarının yazmasına açık. Klasörü silip programı yeniden başlatın.");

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
        refuse(folder, QStringLiteral("oluşturulamadı (%1).").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Checked through a descriptor opened without following links, so the folder
    // cannot be swapped between the check and the repair.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            refuse(folder, QStringLiteral("bir klasör değil (bir bağlantı ya da dosya). Onu silip programı yeniden başlatın."));
        refuse(folder, QStringLiteral("açılamadı (%1).").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    const int statErrno = errno;
    QString problem;
    if (!statted)
        problem = QStringLiteral("açılamadı (%1).").arg(QString::fromLocal8Bit(std::strerror(statErrno)));
    else if (!S_ISDIR(st.st_mode))
        problem = QStringLiteral("bir klasör değil.");
    // Writable by others is refused, not repaired: what they may have put inside
    // meanwhile cannot be told apart from the user's own files afterwards.
    else if (st.st_uid != ::getuid() || (st.st_mode & 022) != 0)
        problem = NotPrivate;
    // Readable by others only: nothing can have been planted; closing it is enough.
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        problem = QStringLiteral("başkalarına açık ve kapatılamadı (%1).").arg(QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    if (!problem.isEmpty())
        refuse(folder, problem);
    return folder + QLatin1Char('/');
#else
    return QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator();
#endif
}
