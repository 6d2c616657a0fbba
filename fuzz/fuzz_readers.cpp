// Whole runs of the thirteen sources with every download answering the fuzz
// bytes: no crash, a failed run writes no figure, and no run touches another
// source's sections.
#include "FuzzCommon.h"

#include "core/sources/Sources.h"
#include "core/store/RateStore.h"
#include "core/update/Update.h"

namespace {

const QByteArray StoreBefore = "[Fuzz]\r\nKeep=1.2345\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray page = Fuzz::Bytes(data, size);
    static const QString path = Fuzz::ScratchFolder() + QStringLiteral("/Kurlar.INI");
    RunContext context;
    context.get = [&page](const QString &, const QString &, QDeadlineTimer) { return page; };
    context.hostPort = QStringLiteral("127.0.0.1:1");
    context.storePath = path + u' ';
    context.bulletinDate = QDate(2010, 3, 24);
    context.startTime = QTime(10, 0);

    for (int source = 0; source < Sources::Count; ++source) {
        Fuzz::PutFile(path, StoreBefore);
        const UpdateResult result = RunUpdate(source, context);
        for (const RowFigures &row : result.rows)
            if (!result.trendsKnown() && row.trend != Trend::None)
                Fuzz::Fail("a trend from a run that stored nothing", QString::number(source));
        const QByteArray after = Fuzz::FileBytes(path);
        if (!after.startsWith(StoreBefore))
            Fuzz::Fail("another source's section changed", QString::number(source));
        if (!result.stored() && after != StoreBefore)
            Fuzz::Fail("a failed run wrote figures", QString::number(source));
    }
    return 0;
}
