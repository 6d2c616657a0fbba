#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

// Files of the private folder. A link, or anything but a regular file of this
// user, is never read or written through: whoever planted it gets nothing out of
// it and nothing into its target. Replacements are new files renamed onto the
// name, so a link standing there is replaced, never followed.

enum class PrivateFileState {
    Missing, // nothing at the name
    Usable,  // a regular file of this user
    Refused, // a link, a folder, a device, someone else's file, or not statable
};
PrivateFileState PrivateFileStateOf(const QString &path);

// The whole file, or nothing when it is missing, refused, unreadable or larger
// than maxBytes (negative: no limit).
std::optional<QByteArray> ReadPrivateFile(const QString &path, qint64 maxBytes = -1);

// The descriptor of the lock file at path, created when missing (mode 0600);
// -1 when it cannot be opened or is refused. The caller closes it.
int OpenPrivateLockFile(const QString &path);

// A new file beside the target, with a unique name "<target>.XXXXXX", that takes
// the target's place only when commit() succeeds. Until then, and whenever
// anything fails, the target stays as it was and the new file is removed.
class PrivateFileReplacement
{
public:
    explicit PrivateFileReplacement(const QString &target);
    ~PrivateFileReplacement();
    PrivateFileReplacement(const PrivateFileReplacement &) = delete;
    PrivateFileReplacement &operator=(const PrivateFileReplacement &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Writes all of data; false (and the replacement is given up) on any shortfall.
    bool write(QByteArrayView data);
    // Syncs the new file to disk and renames it onto the target.
    bool commit();
    // The new file's name while it exists (for tests and leftovers).
    QString temporaryPath() const { return m_temporary; }

private:
    void discard();

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    bool m_failed = false;
};

// Temporary files of replacements of target left by a killed process: the
// names PrivateFileReplacement uses, of the given minimum age in seconds (0: any).
// Links among them are removed as links.
void RemovePrivateLeftovers(const QString &target, qint64 minimumAgeSeconds);
