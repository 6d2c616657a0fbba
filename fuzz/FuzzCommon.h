#pragma once
// Pieces the harnesses share: a scratch folder, file helpers and the failure report.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "core/util/Win1254.h"

#include <utility>
#include <vector>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

// A folder of this process for harnesses that need files; in memory where the
// system has /dev/shm, so that the store's file replacement stays fast. Removed at exit.
inline QString ScratchFolder()
{
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/tarvena-fuzz-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/tarvena-fuzz-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        std::abort();
    }
    return dir.path();
}

inline void PutFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

inline QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A broken property: reported like a crash, so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "PROPERTY FAILED: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// (section, key) pairs that an INI text seems to hold, as queries for the store:
// every key line under the section header above it. A rough cut on purpose; the
// harnesses compare answers to the same queries, not this cut with the store's.
inline std::vector<std::pair<QString, QString>> NamesIn(const QByteArray &ini, std::size_t limit = 48)
{
    std::vector<std::pair<QString, QString>> names;
    QByteArray section;
    for (QByteArray line : ini.split('\n')) {
        if (names.size() >= limit)
            break;
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray text = line.trimmed();
        if (text.startsWith('[')) {
            const qsizetype close = text.indexOf(']');
            section = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq >= 0)
            names.emplace_back(FromWin1254(section), FromWin1254(line.first(eq).trimmed()));
    }
    return names;
}

} // namespace Fuzz
