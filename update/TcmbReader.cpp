/*
 * Downloads the rate bulletin for the context's date, cuts a buy and a sell figure for each listed
 * currency, then shows and stores them. Only the first fetch can end the run with a not-found
 * message. A raised stop flag or a missing first label also returns early, before any rate is
 * written. Trend images are chosen against the previously stored buy values, and only after that
 * are the new values stored and shown.
 */
#include "store/DecimalSeparator.h"
#include "store/RateStore.h"
#include "store/Sources.h"
#include "update/PageText.h"
#include "update/ReaderSink.h"
#include "update/ReaderSteps.h"
#include "update/ReaderTables.h"
#include "update/Readers.h"
#include "update/StopFlag.h"

#include <exception>

using namespace ReaderSteps;

void RunTcmbReader(RunContext &context)
{
    ReaderSink &sink = *context.sink;
    constexpr std::size_t count = TcmbCurrencies.size();
    const QString label = QStringLiteral("bsSkinStdLabel12");
    RateStore store(context.storePath);

    // The stamp is the bulletin's date, kept whether or not the bulletin exists.
    const QDate date = context.bulletinDate;
    const QTime time = QTime::currentTime();
    sink.setLabelText(label, StampText(date, time));
    const StoreSource &source = StoreSources()[0];
    store.WriteDate(source.stamp, u"Tarih", date);
    store.WriteTime(source.stamp, u"Saat", time);

    // The page sits in a yyyyMM folder under /kurlar/ and is named ddMMyyyy.html.
    const QString path = QStringLiteral("/kurlar/") + date.toString(u"yyyyMM") + u'/' + date.toString(u"ddMMyyyy") + QStringLiteral(".html");

    // Both arrays are indexed by currency position, but they are filled in TcmbDownloadOrder
    // sequence.
    std::array<QByteArray, count> buyCopies;
    std::array<QByteArray, count> sellCopies;
    const std::size_t first = std::size_t(TcmbDownloadOrder[0]);
    // Only this first request calls context.get directly, so a failure here is caught and ends the
    // run; the later Download calls are not wrapped.
    try {
        buyCopies[first] = context.get(context.hostPort, path);
    } catch (const std::exception &) {
        // No bulletin for that date (weekend, holiday, future) or no connection.
        sink.setLabelText(label, QStringLiteral("Bu Tarihe Ait Döviz Kuru Bulunamadı !"));
        return;
    }
    sellCopies[first] = Download(context, path);
    for (std::size_t k = 1; k < count; ++k) {
        const std::size_t i = std::size_t(TcmbDownloadOrder[k]);
        buyCopies[i] = Download(context, path);
        sellCopies[i] = Download(context, path);
    }
    if (StopFlag.load())
        return;

    // A zero result from FindFirst counts as the first currency's label being absent from its sell
    // copy.
    if (PageText::FindFirst(sellCopies[first], TcmbCurrencies[first].label) == 0) {
        sink.showMessage(QStringLiteral("Kur bilgisi yok"));
        return;
    }

    std::array<QByteArray, count> buyValues;
    std::array<QByteArray, count> sellValues;
    for (std::size_t i = 0; i < count; ++i) {
        Figures cut = CutFigures(buyCopies[i], sellCopies[i], TcmbCurrencies[i].label, TcmbBuyPosition,
                                 TcmbSellPosition, TcmbValueWidth);
        buyValues[i] = std::move(cut.buy);
        sellValues[i] = std::move(cut.sell);
        // The bulletin quotes the yen per 100 yen.
        if (TcmbCurrencies[i].key == u"JPY") {
            buyValues[i] = PerUnit(buyValues[i], 100);
            sellValues[i] = PerUnit(sellValues[i], 100);
        }
    }

    const QString buySection = source.buySection();
    const QString sellSection = source.sellSection();
    for (std::size_t i = 0; i < count; ++i) {
        const TcmbCurrency &currency = TcmbCurrencies[i];
        // Compares the new buy figure with the stored buy value (default 0), so this loop must run
        // before the write loop below overwrites it; both edits get this buy-based image.
        const int image = TrendImageIndex(WideFigure(buyValues[i]), store.ReadLongDouble(buySection, currency.key, 0));
        sink.setEditImage(currency.buyEdit.toString(), image);
        sink.setEditImage(currency.sellEdit.toString(), image);
    }
    for (std::size_t i = 0; i < count; ++i) {
        store.WriteString(buySection, TcmbCurrencies[i].key, Text(buyValues[i]));
        store.WriteString(sellSection, TcmbCurrencies[i].key, Text(sellValues[i]));
    }
    for (std::size_t i = 0; i < count; ++i) {
        sink.setEditText(TcmbCurrencies[i].buyEdit.toString(), Text(buyValues[i]) + QStringLiteral("  TL"));
        sink.setEditText(TcmbCurrencies[i].sellEdit.toString(), Text(sellValues[i]) + QStringLiteral("  TL"));
    }

    // Figures were written with a dot, so item 3 of RGDecimals is selected before the form
    // recalculates.
    SetDecimalSeparator(u'.');
    sink.setRadioItem(QStringLiteral("RGDecimals"), 3);
    sink.recalculate(0);
}
