#include "core/util/TempFolder.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

// The message reaches the user (the fuel tab shows it), so it is Turkish, UTF-8.
[[noreturn]] void refuse(const QString &folder, const QString &reason)
{
    throw TempFolderError(QStringLiteral("Geçici klasör kullanılamıyor: %1 (%2)").arg(folder, reason).toStdString());
}

// The C library words its errors in English; the common ones in Turkish.
QString systemError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("erişim izni yok");
    case ENOENT:
        return QStringLiteral("yol bulunamadı");
    case ENOTDIR:
        return QStringLiteral("yoldaki bir öğe klasör değil");
    case ENOSPC:
        return QStringLiteral("diskte yer yok");
    case EROFS:
        return QStringLiteral("salt okunur dosya sistemi");
    case ELOOP:
        return QStringLiteral("yolda bağlantı döngüsü var");
    case ENAMETOOLONG:
        return QStringLiteral("yol çok uzun");
    default:
        return QStringLiteral("sistem hatası %1").arg(error);
    }
}

} // namespace
#endif

QString TempFolderPath(const QString &givenBase)
{
#ifdef Q_OS_UNIX
    // The shared temporary folder is writable by everyone: a file name of our own
    // directly in it could be planted by another user as a link to their liking.
    // So everything lives in a folder only this user can enter.
    QString base = givenBase.isEmpty() ? QDir::tempPath() : QDir(givenBase).absolutePath();
    // A TMPDIR that names no folder comes back empty; the folder would then be
    // made at the root of the file system.
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    const QString folder = base + QStringLiteral("/tarvena-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        refuse(folder, systemError(errno));
    // Checked through a descriptor opened without following links, so the folder
    // cannot be swapped between the check and the repair.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        refuse(folder, errno == ELOOP || errno == ENOTDIR ? QStringLiteral("klasör değil (bir bağlantı ya da dosya)")
                                                          : systemError(errno));
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    const int statErrno = errno;
    QString problem;
    if (!statted)
        problem = systemError(statErrno);
    else if (!S_ISDIR(st.st_mode))
        problem = QStringLiteral("klasör değil");
    // Writable by others is refused, not repaired: what they may have put inside
    // meanwhile cannot be told apart from the user's own files afterwards.
    else if (st.st_uid != ::getuid() || (st.st_mode & 022) != 0)
        problem = QStringLiteral("başka bir kullanıcıya ait ya da başkalarının yazmasına açık");
    // Readable by others only: nothing can have been planted; closing it is enough.
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        problem = QStringLiteral("başka kullanıcılara açık ve kapatılamıyor");
    ::close(fd);
    if (!problem.isEmpty())
        refuse(folder, problem);
    return folder + QLatin1Char('/');
#else
    return QDir::toNativeSeparators(givenBase.isEmpty() ? QDir::tempPath() : givenBase) + QDir::separator();
#endif
}
