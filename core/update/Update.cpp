#include "core/update/Update.h"

#include "core/net/HttpClient.h"
#include "core/sources/Sources.h"
#include "core/store/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/update/PageText.h"
#include "core/update/ReaderSteps.h"
#include "core/update/StopFlag.h"

#include <exception>
#include <stdexcept>

using namespace ReaderSteps;

namespace {

using Sources::RowCount;

struct ItemCut
{
    QByteArrayView name;  // searched in the page
    int buyPosition;
    int sellPosition;
    int width;
    QString path;
};

ItemCut cutOf(const Sources::Source &source, int row, QDate bulletinDate)
{
    const auto r = std::size_t(row);
    switch (source.kind) {
    case Sources::PageKind::Bank: {
        const Sources::Currency &c = Sources::Currencies()[r];
        return {c.bankName, c.bankBuyPosition, c.bankSellPosition, Sources::BankValueWidth,
                source.pathFor(c.key).toString()};
    }
    case Sources::PageKind::Bulletin:
        return {Sources::Currencies()[r].bulletinLabel, Sources::BulletinBuyPosition, Sources::BulletinSellPosition,
                Sources::BulletinValueWidth, BulletinPath(bulletinDate)};
    case Sources::PageKind::Gold: {
        const Sources::GoldKind &g = Sources::GoldKinds()[r];
        return {g.label, g.buyPosition, g.sellPosition, Sources::GoldValueWidth, source.pagePath.toString()};
    }
    }
    return {};
}

// A page's figure replaces a stored one only when it is a plain positive decimal:
// "abc", "NaN", "-5" or "1e308" would otherwise show as 0 or a 309-digit box.
void requirePlain(QByteArrayView value)
{
    if (!IsPlainPositiveDecimal(Text(value)))
        throw PageValueError("not a plain positive number: " + value.toByteArray().toStdString());
}

QByteArray download(const RunContext &context, const QString &path, QDeadlineTimer deadline)
{
    // Skipped once a close has been asked for: the run then ends as stopped.
    if (StopFlag.load())
        return {};
    // Checked here too, for a get that does not watch the deadline itself.
    if (deadline.hasExpired())
        throw std::runtime_error("Time allowed for the update is over: " + path.toStdString());
    return context.get(context.hostPort, path, deadline);
}

// The figures of a run's copies; the buy figures also as the trend rule reads them.
struct Cut
{
    PageFigures figures;
    std::array<long double, RowCount> fresh{};
};

Cut cutPages(int sourceIndex, const std::array<QByteArray, RowCount> &buyCopies,
             const std::array<QByteArray, RowCount> &sellCopies)
{
    const Sources::Source &source = Sources::At(sourceIndex);
    const auto &downloadOrder = source.isGold() ? Sources::GoldOrder : Sources::CurrencyDownloadOrder;
    Cut out;
    const auto fail = [&out](RunOutcome outcome, const QString &error) {
        out.figures.outcome = outcome;
        out.figures.error = error;
        return out;
    };
    std::array<ItemCut, RowCount> cuts;
    for (int row = 0; row < RowCount; ++row)
        cuts[std::size_t(row)] = cutOf(source, row, {});

    const auto first = std::size_t(downloadOrder[0]);
    if (PageText::FindFirst(sellCopies[first], cuts[first].name) == 0)
        return fail(RunOutcome::NoRates, QStringLiteral("no rates on the page"));

    // Both copies of an item are cut where its name stands in the sell copy.
    std::array<QByteArray, RowCount> buyValues;
    std::array<QByteArray, RowCount> sellValues;
    try {
        for (std::size_t row = 0; row < RowCount; ++row) {
            const ItemCut &cut = cuts[row];
            Figures figures = CutFigures(buyCopies[row], sellCopies[row], cut.name, cut.buyPosition,
                                         cut.sellPosition, cut.width);
            buyValues[row] = std::move(figures.buy);
            sellValues[row] = std::move(figures.sell);
            requirePlain(buyValues[row]);
            requirePlain(sellValues[row]);
            if (!source.isGold() && source.yenDivisor != 1 && Sources::Currencies()[row].key == u"JPY") {
                buyValues[row] = PerUnit(buyValues[row], source.yenDivisor);
                sellValues[row] = PerUnit(sellValues[row], source.yenDivisor);
                // A tiny quotient comes out in exponent form, which is no figure to store.
                requirePlain(buyValues[row]);
                requirePlain(sellValues[row]);
            }
        }
        for (std::size_t row = 0; row < RowCount; ++row)
            out.fresh[row] = WideFigure(buyValues[row]);
    } catch (const std::exception &e) {
        return fail(RunOutcome::BadFigure, QString::fromStdString(e.what()));
    }
    for (std::size_t row = 0; row < RowCount; ++row) {
        out.figures.rows[row].buy = Text(buyValues[row]);
        out.figures.rows[row].sell = Text(sellValues[row]);
    }
    return out;
}

} // namespace

QString BulletinPath(QDate date)
{
    return QStringLiteral("/kurlar/") + date.toString(u"yyyyMM") + u'/' + date.toString(u"ddMMyyyy")
           + QStringLiteral(".html");
}

PageFigures CutPages(int source, const std::array<QByteArray, Sources::RowCount> &buyCopies,
                     const std::array<QByteArray, Sources::RowCount> &sellCopies)
{
    return cutPages(source, buyCopies, sellCopies).figures;
}

UpdateResult RunUpdate(int sourceIndex, const RunContext &context)
{
    const Sources::Source &source = Sources::At(sourceIndex);
    const bool bulletin = source.kind == Sources::PageKind::Bulletin;
    const auto &downloadOrder = source.isGold() ? Sources::GoldOrder : Sources::CurrencyDownloadOrder;
    const auto &writeOrder = source.isGold() ? Sources::GoldOrder : Sources::CurrencyWriteOrder;
    RateStore store(context.storePath);

    UpdateResult result;
    result.source = sourceIndex;
    // No store to compare with and write to: nothing is asked of the server.
    if (context.storePath.isEmpty()) {
        result.outcome = RunOutcome::StoreFailed;
        result.error = QStringLiteral("no store");
        return result;
    }
    if (bulletin) {
        result.stampDate = context.bulletinDate;
        result.stampTime = context.startTime;
    }
    const auto fail = [&result](RunOutcome outcome, const QString &error) {
        result.outcome = outcome;
        result.error = error;
    };

    // Every figure is a download of its own, buy copy then sell copy.
    std::array<ItemCut, RowCount> cuts;
    std::array<QByteArray, RowCount> buyCopies;
    std::array<QByteArray, RowCount> sellCopies;
    for (int row = 0; row < RowCount; ++row)
        cuts[std::size_t(row)] = cutOf(source, row, context.bulletinDate);
    const QDeadlineTimer deadline(context.timeLimit);
    try {
        for (std::size_t k = 0; k < downloadOrder.size(); ++k) {
            const auto row = std::size_t(downloadOrder[k]);
            try {
                // The bulletin's first download decides "not found"; it is never skipped.
                buyCopies[row] = bulletin && k == 0 ? context.get(context.hostPort, cuts[row].path, deadline)
                                                    : download(context, cuts[row].path, deadline);
            } catch (const std::exception &e) {
                // "No bulletin for this date" only when the server says so; no
                // connection or a server error is a failed download like any other.
                const auto *http = dynamic_cast<const HttpError *>(&e);
                result.httpStatus = http ? http->status() : 0;
                if (bulletin && k == 0 && http && http->status() == 404)
                    fail(RunOutcome::NoBulletin, QString::fromStdString(e.what()));
                else
                    fail(RunOutcome::DownloadFailed, QString::fromStdString(e.what()));
                throw;
            }
            sellCopies[row] = download(context, cuts[row].path, deadline);
        }
    } catch (const std::exception &e) {
        if (result.error.isEmpty()) {
            const auto *http = dynamic_cast<const HttpError *>(&e);
            result.httpStatus = http ? http->status() : 0;
            fail(RunOutcome::DownloadFailed, QString::fromStdString(e.what()));
        }
    }

    // What is stored even when nothing else is: the central bank's stamp is the
    // bulletin's date, kept whether or not the bulletin exists.
    const auto storeStampOnly = [&] {
        if (!bulletin)
            return;
        try {
            store.Edit([&](RateStoreEdit &edit) {
                edit.WriteDate(source.stampSection, u"Tarih", result.stampDate);
                edit.WriteTime(source.stampSection, u"Saat", result.stampTime);
            });
        } catch (const std::exception &) {
        }
    };
    if (!result.error.isEmpty()) {
        // A download cut short by a close is a stop, not a fault of the server.
        if (StopFlag.load() && result.outcome == RunOutcome::DownloadFailed)
            result.outcome = RunOutcome::Stopped;
        storeStampOnly();
        return result;
    }
    if (StopFlag.load()) {
        fail(RunOutcome::Stopped, QStringLiteral("stopped"));
        storeStampOnly();
        return result;
    }

    const Cut cut = cutPages(sourceIndex, buyCopies, sellCopies);
    if (cut.figures.outcome != RunOutcome::Stored) {
        fail(cut.figures.outcome, cut.figures.error);
        storeStampOnly();
        return result;
    }
    const std::array<long double, RowCount> &fresh = cut.fresh;
    for (std::size_t row = 0; row < RowCount; ++row) {
        result.rows[row].buy = cut.figures.rows[row].buy;
        result.rows[row].sell = cut.figures.rows[row].sell;
    }

    const QString buySection = source.buySection();
    const QString sellSection = source.sellSection();
    const QString stampSection = source.stamp();
    try {
        store.Edit([&](RateStoreEdit &edit) {
            if (bulletin) {
                edit.WriteDate(stampSection, u"Tarih", result.stampDate);
                edit.WriteTime(stampSection, u"Saat", result.stampTime);
            }
            // All comparisons before the first write, so each is with the previous run.
            for (const int row : writeOrder) {
                const auto r = std::size_t(row);
                const long double fallback = source.isGold() ? Sources::GoldKinds()[r].trendDefault : 0;
                const long double stored = edit.ReadLongDouble(buySection, Sources::ItemKey(sourceIndex, row), fallback);
                result.rows[r].trend = TrendImageIndex(fresh[r], stored);
            }
            for (const int row : writeOrder) {
                const QStringView key = Sources::ItemKey(sourceIndex, row);
                edit.WriteString(buySection, key, result.rows[std::size_t(row)].buy);
                edit.WriteString(sellSection, key, result.rows[std::size_t(row)].sell);
            }
            if (!bulletin) {
                result.stampDate = QDate::currentDate();
                result.stampTime = QTime::currentTime();
                edit.WriteDate(stampSection, u"Tarih", result.stampDate);
                edit.WriteTime(stampSection, u"Saat", result.stampTime);
            }
        });
    } catch (const std::exception &e) {
        // Pictures of a comparison whose figures were not kept would tell of a change
        // the store never saw.
        for (RowFigures &row : result.rows)
            row.trend = -1;
        fail(RunOutcome::StoreFailed, QString::fromStdString(e.what()));
        return result;
    }
    result.outcome = RunOutcome::Stored;
    return result;
}
