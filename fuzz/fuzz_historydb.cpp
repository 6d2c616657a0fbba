// The history opening whatever file lies where its database should be: no crash,
// every query answered or refused, an append either kept or paused, and a file
// it will not use renamed aside byte for byte.
#include "FuzzCommon.h"

#include "core/history/History.h"
#include "core/sources/Sources.h"
#include "core/store/RateStore.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Qt Sql finds its SQLite driver as a plugin, which needs an application object.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz_historydb";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

QStringList Aside(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".bozuk-*")}, QDir::Files);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnsureApplication();
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const QString folder = Fuzz::ScratchFolder() + QStringLiteral("/history");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/history.sqlite");
    Fuzz::PutFile(path, bytes);

    History history(path, 0);
    // The first read decides whether the file is used; nothing has written to it yet.
    const auto series = history.Series(3, 1);
    const QStringList aside = Aside(path);
    if (!aside.isEmpty() && Fuzz::FileBytes(folder + u'/' + aside.first()) != bytes)
        Fuzz::Fail("a file put aside differs from the one found");
    if (!series && !history.status().paused)
        Fuzz::Fail("a refused read without a reason");
    history.LatestFigures(10);
    history.BulletinDates(QDate(2026, 11, 2), QDate(2026, 11, 27));
    // Alarm rows are read back only when they make a sound rule.
    if (const auto rules = history.AlarmRules())
        for (const Alarms::Rule &rule : *rules)
            if (!Alarms::IsValid(rule))
                Fuzz::Fail("an unusable alarm rule read back");
    history.FiredAlarms(5);

    UpdateResult run;
    run.source = 3;
    run.outcome = RunOutcome::Stored;
    run.stampDate = QDate(2026, 12, 7);
    run.stampTime = QTime(10, 30);
    for (int row = 0; row < Sources::RowCount; ++row) {
        run.rows[std::size_t(row)].buy = QString::number(40 + row) + QStringLiteral(".1234");
        run.rows[std::size_t(row)].sell = QString::number(40 + row) + QStringLiteral(".5678");
    }
    const History::Appended appended = history.Append(run, QDateTime(run.stampDate, QTime(10, 30, 1)));
    history.CheckAlarms(RateStoreSnapshot(), run.stampDate, QDateTime(run.stampDate, QTime(10, 30, 2)));
    if (appended == History::Appended::Paused) {
        if (!history.status().paused || history.status().reason.isEmpty())
            Fuzz::Fail("paused without a reason");
        return 0;
    }
    // Kept: the figure reads back, unless the file's damage showed only now.
    const auto after = history.Series(3, 1, QDateTime(run.stampDate, run.stampTime), QDateTime(run.stampDate, run.stampTime));
    if (after && Aside(path).size() == aside.size()
        && (after->isEmpty() || after->last().buy != run.rows[1].buy))
        Fuzz::Fail("an appended figure is not in the history");
    return 0;
}
