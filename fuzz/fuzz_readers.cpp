// Whole runs of the thirteen readers with every download answering the fuzz
// bytes: no crash, only a PageValueError may end a run, a failed run writes no
// figure, and no run touches another source's sections.
#include "FuzzCommon.h"

#include "core/store/RateStore.h"
#include "core/update/PageText.h"
#include "core/update/ReaderSink.h"
#include "core/update/Readers.h"
#include "core/update/StopFlag.h"

namespace {

class NullSink : public ReaderSink
{
public:
    void setLabelText(const QString &, const QString &) override {}
    void setEditText(const QString &, const QString &) override {}
    void setEditImage(const QString &, int imageIndex) override
    {
        if (imageIndex < 12 || imageIndex > 14)
            Fuzz::Fail("trend image out of range", QString::number(imageIndex));
    }
    void setRadioItem(const QString &, int) override {}
    void recalculate(int) override {}
    void showMessage(const QString &) override {}
};

const QByteArray StoreBefore = "[Fuzz]\r\nKeep=1.2345\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray page = Fuzz::Bytes(data, size);
    static const QString path = Fuzz::ScratchFolder() + QStringLiteral("/Kurlar.INI");
    StopFlag = false;
    NullSink sink;
    RunContext context;
    context.sink = &sink;
    context.get = [&page](const QString &, const QString &) { return page; };
    context.hostPort = QStringLiteral("127.0.0.1:1");
    context.storePath = path + u' ';
    context.bulletinDate = QDate(2010, 3, 24);

    for (int reader = 0; reader < 13; ++reader) {
        Fuzz::PutFile(path, StoreBefore);
        bool failed = false;
        try {
            if (reader < 11)
                RunBankPageReader(reader, context);
            else if (reader == 11)
                RunTcmbReader(context);
            else
                RunGoldReader(context);
        } catch (const PageValueError &) {
            failed = true;
        }
        const QByteArray after = Fuzz::FileBytes(path);
        if (!after.startsWith(StoreBefore))
            Fuzz::Fail("another source's section changed", QString::number(reader));
        // The central bank stamps the attempt before it downloads; no figure, though.
        if (failed && (reader == 11 ? after.contains("Merkez") : after != StoreBefore))
            Fuzz::Fail("a failed run wrote figures", QString::number(reader));
    }
    return 0;
}
