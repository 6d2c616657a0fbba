/*
 * Reads the gold prices page the same way the bank readers read theirs: /fiyat is downloaded twice
 * per gold kind, the figures are cut from each pair, and each buy figure is compared with the
 * stored one to set the trend image of both edits. Writing waits until every comparison is done,
 * so each trend is against the previous run, and then the stamp and the edit texts follow.
 */
#include "store/RateStore.h"
#include "store/Sources.h"
#include "update/PageText.h"
#include "update/ReaderSink.h"
#include "update/ReaderSteps.h"
#include "update/ReaderTables.h"
#include "update/Readers.h"
#include "update/StopFlag.h"

using namespace ReaderSteps;

void RunGoldReader(RunContext &context)
{
    ReaderSink &sink = *context.sink;
    constexpr std::size_t count = GoldKinds.size();
    const QString path = QStringLiteral("/fiyat");
    RateStore store(context.storePath);

    sink.setLabelText(QStringLiteral("bsSkinStdLabel144"), StampText(QDate::currentDate(), QTime::currentTime()));

    std::array<QByteArray, count> buyCopies;
    std::array<QByteArray, count> sellCopies;
    for (std::size_t i = 0; i < count; ++i) {
        // Every kind gets its own pair of downloads of the same page, buy copy then sell copy.
        buyCopies[i] = Download(context, path);
        sellCopies[i] = Download(context, path);
    }
    // A stop leaves the store and the edits untouched after the stamp label is set.
    if (StopFlag.load())
        return;

    // Only the first kind's label is checked in its sell copy, and when it is absent nothing is
    // cut, stored or shown.
    if (PageText::FindFirst(sellCopies[0], GoldKinds[0].label) == 0) {
        sink.showMessage(QStringLiteral("Kur bilgisi yok"));
        return;
    }

    std::array<QByteArray, count> buyValues;
    std::array<QByteArray, count> sellValues;
    for (std::size_t i = 0; i < count; ++i) {
        const GoldKind &kind = GoldKinds[i];
        Figures cut = CutFigures(buyCopies[i], sellCopies[i], kind.label, kind.buyPosition, kind.sellPosition,
                                 GoldValueWidth);
        buyValues[i] = std::move(cut.buy);
        sellValues[i] = std::move(cut.sell);
    }

    const StoreSource &source = StoreSources()[GoldSource];
    const QString buySection = source.buySection();
    const QString sellSection = source.sellSection();
    for (std::size_t i = 0; i < count; ++i) {
        const GoldKind &kind = GoldKinds[i];
        // Unlike the bank reader, a kind with no stored figure compares against its own
        // trendDefault rather than 0.
        const int image = TrendImageIndex(WideFigure(buyValues[i]), store.ReadLongDouble(buySection, kind.key, kind.trendDefault));
        sink.setEditImage(kind.buyEdit.toString(), image);
        sink.setEditImage(kind.sellEdit.toString(), image);
    }
    for (std::size_t i = 0; i < count; ++i) {
        store.WriteString(buySection, GoldKinds[i].key, Text(buyValues[i]));
        store.WriteString(sellSection, GoldKinds[i].key, Text(sellValues[i]));
    }
    store.WriteDate(source.stamp, u"Tarih", QDate::currentDate());
    store.WriteTime(source.stamp, u"Saat", QTime::currentTime());

    for (std::size_t i = 0; i < count; ++i) {
        sink.setEditText(GoldKinds[i].buyEdit.toString(), Text(buyValues[i]) + QStringLiteral("  TL"));
        sink.setEditText(GoldKinds[i].sellEdit.toString(), Text(sellValues[i]) + QStringLiteral("  TL"));
    }
}
