#include "core/update/Update.h"

#include "core/net/HttpClient.h"
#include "core/sources/Sources.h"
#include "core/util/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/update/BulletinXml.h"
#include "core/update/DecimalText.h"
#include "core/update/PageText.h"
#include "core/update/ReaderSteps.h"

#include <exception>
#include <optional>
#include <stdexcept>

using namespace ReaderSteps;

namespace {

using Sources::RowCount;

// Where an item stands on a fixed-width page: its name and its figures' positions
// in the trimmed text behind the name.
struct ItemCut
{
    QByteArrayView name;
    int buyPosition;
    int sellPosition;
};

ItemCut cutOf(const Sources::Source &source, int row)
{
    const auto r = std::size_t(row);
    switch (source.kind) {
    case Sources::PageKind::Bank: {
        const Sources::Currency &c = Sources::RowCurrencies()[r];
        return {c.bankName, c.bankBuyPosition, c.bankSellPosition};
    }
    case Sources::PageKind::Bulletin:
        return {Sources::RowCurrencies()[r].bulletinLabel, Sources::BulletinBuyPosition, Sources::BulletinSellPosition};
    case Sources::PageKind::Gold: {
        const Sources::GoldKind &g = Sources::GoldKinds()[r];
        return {g.label, g.buyPosition, g.sellPosition};
    }
    }
    return {};
}

// The page a row is read from.
QString pathOf(const Sources::Source &source, int row, QDate bulletinDate)
{
    switch (source.kind) {
    case Sources::PageKind::Bank:
        return source.pathFor(Sources::RowCurrencies()[std::size_t(row)].key).toString();
    case Sources::PageKind::Bulletin:
        return BulletinPath(bulletinDate);
    case Sources::PageKind::Gold:
        return source.pagePath.toString();
    }
    return {};
}

const std::array<int, RowCount> &readOrderOf(const Sources::Source &source)
{
    return source.isGold() ? Sources::GoldOrder : Sources::CurrencyDownloadOrder;
}

// The columns of the HTML bulletin by its header line ("D.Alış", "D.Satış",
// "E.Alış"), 1-based from the line's start: a figure is taken as a buy or a sell
// only when it stands under its heading, so a row with an empty column fails
// instead of reading the next column's figure in its place.
struct Columns
{
    qsizetype buyFrom = 0;
    qsizetype sellFrom = 0;
    qsizetype sellTo = 0;  // 0: open
};

qsizetype lineColumn(QByteArrayView page, qsizetype offset)
{
    return offset - (page.first(offset).lastIndexOf('\n') + 1) + 1;
}

std::optional<Columns> bulletinColumns(QByteArrayView page)
{
    const qsizetype buy = page.indexOf("D.Al\xFD\xFE");
    const qsizetype sell = page.indexOf("D.Sat\xFD\xFE");
    if (buy < 0 || sell < buy || page.sliced(buy, sell - buy).contains('\n'))
        return std::nullopt;
    const qsizetype next = page.indexOf("E.Al\xFD\xFE", sell);
    Columns c;
    // Figures stand a blank or two right of their heading's first letter.
    c.buyFrom = lineColumn(page, buy) - 2;
    c.sellFrom = lineColumn(page, sell) - 2;
    if (next > sell && !page.sliced(sell, next - sell).contains('\n'))
        c.sellTo = lineColumn(page, next) - 2;
    return c;
}

bool inColumn(QByteArrayView page, qsizetype offset, qsizetype from, qsizetype to)
{
    const qsizetype column = lineColumn(page, offset);
    return column >= from && (to == 0 || column < to);
}

// A fixed-width page's figures: bank pages, the gold page and the HTML bulletin.
PageFigures readFixedWidth(int sourceIndex, const QList<Page> &pages)
{
    const Sources::Source &source = Sources::At(sourceIndex);
    const auto rowName = [sourceIndex](int row) { return Sources::ItemKey(sourceIndex, row).toString(); };
    PageFigures out;
    const auto fail = [&out](RunOutcome outcome, int row, const QString &error) {
        out.outcome = outcome;
        out.badRow = row;
        out.error = error;
        return out;
    };
    const auto pageOf = [&pages](const QString &path) -> QByteArrayView {
        for (const Page &page : pages)
            if (page.path == path)
                return page.body;
        return {};
    };
    const bool bulletin = source.kind == Sources::PageKind::Bulletin;
    const auto &order = readOrderOf(source);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int row = order[k];
        const ItemCut cut = cutOf(source, row);
        const QByteArrayView page = bulletin ? QByteArrayView(pages.value(0).body) : pageOf(pathOf(source, row, {}));
        const Figures figures = CutFigures(page, cut.name, cut.buyPosition, cut.sellPosition);
        // The first item missing means a page without rates (a notice, an error page).
        if (!figures.nameFound && k == 0)
            return fail(RunOutcome::NoRates, row, QStringLiteral("no rates on the page"));
        if (!figures.nameFound)
            return fail(RunOutcome::BadFigure, row, rowName(row) + QStringLiteral(": not on the page"));
        for (const PageText::Number *n : {&figures.buy, &figures.sell}) {
            if (n->text.isEmpty())
                return fail(RunOutcome::BadFigure, row, rowName(row) + QStringLiteral(": no figure"));
            if (!n->complete)
                return fail(RunOutcome::BadFigure, row, rowName(row) + QStringLiteral(": the page ends in a figure"));
            if (n->runsOn)
                return fail(RunOutcome::BadFigure, row,
                            rowName(row) + QStringLiteral(": other text runs on behind ") + Text(n->text));
            if (!IsPlainPositiveDecimal(Text(n->text)))
                return fail(RunOutcome::BadFigure, row,
                            rowName(row) + QStringLiteral(": not a positive number: ") + Text(n->text));
        }
        if (bulletin) {
            if (const std::optional<Columns> columns = bulletinColumns(page)) {
                if (!inColumn(page, figures.buyOffset, columns->buyFrom, columns->sellFrom)
                    || !inColumn(page, figures.sellOffset, columns->sellFrom, columns->sellTo))
                    return fail(RunOutcome::BadFigure, row, rowName(row) + QStringLiteral(": a column is empty"));
            }
        }
        QByteArray buy = figures.buy.text;
        QByteArray sell = figures.sell.text;
        // The yen is quoted for 100 yen on these pages and kept for one.
        const int unit = source.yenDivisor;
        if (!source.isGold() && unit != 1 && Sources::RowCurrencies()[std::size_t(row)].key == u"JPY") {
            const std::optional<QByteArray> buyPerUnit = DividedByUnit(buy, unit);
            const std::optional<QByteArray> sellPerUnit = DividedByUnit(sell, unit);
            if (!buyPerUnit || !sellPerUnit)
                return fail(RunOutcome::BadFigure, row, rowName(row) + QStringLiteral(": not a figure per unit"));
            buy = *buyPerUnit;
            sell = *sellPerUnit;
        }
        out.rows[std::size_t(row)].buy = Text(buy);
        out.rows[std::size_t(row)].sell = Text(sell);
    }
    return out;
}

PageFigures readBulletinXml(const QByteArray &xml, QDate expectedDate)
{
    PageFigures out;
    const BulletinXml bulletin = ReadBulletinXml(xml, expectedDate);
    out.error = bulletin.error;
    out.publishedDate = bulletin.date;
    switch (bulletin.status) {
    case BulletinXml::Status::Ok:
        break;
    case BulletinXml::Status::NotABulletin:
        out.outcome = RunOutcome::NoRates;
        return out;
    case BulletinXml::Status::OtherDate:
        out.outcome = RunOutcome::OtherDate;
        return out;
    case BulletinXml::Status::MissingCurrency:
    case BulletinXml::Status::BadFigure:
        out.outcome = RunOutcome::BadFigure;
        out.badRow = bulletin.badRow;
        return out;
    }
    for (std::size_t row = 0; row < RowCount; ++row) {
        const BulletinFigure &figure = bulletin.rows[row];
        // The reader's figures are checked as a page's are: nothing else is stored.
        if (!IsPlainPositiveDecimal(figure.buy) || !IsPlainPositiveDecimal(figure.sell)) {
            out.outcome = RunOutcome::BadFigure;
            out.badRow = int(row);
            out.error = Sources::RowCurrencies()[row].code.toString() + QStringLiteral(": not a positive number");
            return out;
        }
        out.rows[row].buy = figure.buy;
        out.rows[row].sell = figure.sell;
    }
    return out;
}

// A figure read whole but far from the stored one is a page gone wrong (a price
// in kuruş, a misplaced point) rather than a market's move.
constexpr long double PlausibleFactor = 1000;

// The source's stamp as the store has it, to tell whether anyone wrote since
// (a RateStore before the run, its edit as the run writes).
template <typename Store>
QString storeStampOf(const Store &store, const Sources::Source &source)
{
    const QString section = source.stampSectionName();
    return store.ReadString(section, u"Tarih") + u' ' + store.ReadString(section, u"Saat");
}

class Implausible : public std::runtime_error
{
public:
    Implausible(int row, const std::string &what) : std::runtime_error(what), row(row) {}
    int row;
};

} // namespace

QString BulletinPath(QDate date)
{
    return QStringLiteral("/kurlar/") + date.toString(u"yyyyMM") + u'/' + date.toString(u"ddMMyyyy")
           + QStringLiteral(".xml");
}

QString BulletinHtmlPath(QDate date)
{
    QString path = BulletinPath(date);
    path.chop(3);
    return path + QStringLiteral("html");
}

QStringList PagesOf(int sourceIndex, QDate bulletinDate)
{
    const Sources::Source &source = Sources::At(sourceIndex);
    QStringList paths;
    for (const int row : readOrderOf(source)) {
        const QString path = pathOf(source, row, bulletinDate);
        if (!paths.contains(path))
            paths.append(path);
    }
    return paths;
}

PageFigures ReadFigures(int sourceIndex, const QList<Page> &pages, QDate expectedDate)
{
    const Sources::Source &source = Sources::At(sourceIndex);
    if (source.kind == Sources::PageKind::Bulletin && !pages.isEmpty() && pages.first().path.endsWith(u".xml"))
        return readBulletinXml(pages.first().body, expectedDate);
    return readFixedWidth(sourceIndex, pages);
}

UpdateResult RunUpdate(int sourceIndex, const RunContext &context)
{
    const Sources::Source &source = Sources::At(sourceIndex);
    const bool bulletin = source.kind == Sources::PageKind::Bulletin;
    const auto &writeOrder = source.isGold() ? Sources::GoldOrder : Sources::CurrencyWriteOrder;

    UpdateResult result;
    result.source = sourceIndex;
    if (bulletin)
        result.bulletinDate = context.bulletinDate;
    const auto fail = [&result](RunOutcome outcome, const QString &error) {
        result.outcome = outcome;
        result.error = error;
        return result;
    };
    // No store to compare with and write to: nothing is asked of the server.
    if (context.storeFigures && context.storePath.isEmpty())
        return fail(RunOutcome::StoreFailed, QStringLiteral("no store"));

    // Every page once; the stop token is looked at before each download.
    QList<Page> pages;
    QList<bool> unchanged; // beside pages: answered 304
    const QDeadlineTimer deadline(context.timeLimit);
    const bool conditional = bool(context.getIfChanged);
    // A 304 says the page is the one a stored run read; that is worth something only
    // while the store still holds what that run wrote (no one else wrote since).
    const bool onCondition = conditional && context.storeFigures && !context.known.pages.isEmpty()
                             && storeStampOf(RateStore(context.storePath), source) == context.known.storeStamp;
    const auto download = [&](const QString &path, bool ask) -> std::optional<QByteArray> {
        if (deadline.hasExpired())
            throw HttpError(HttpError::Kind::TimeUp, "Time allowed for the update is over: " + path.toStdString());
        ++result.downloads;
        if (!conditional)
            return context.get(context.hostPort, path, deadline);
        HttpAnswer answer = context.getIfChanged(context.hostPort, path,
                                                 ask && onCondition ? context.known.of(path) : PageValidators{}, deadline);
        result.known.pages.removeIf([&path](const auto &page) { return page.first == path; });
        if (!answer.validators.isEmpty())
            result.known.pages.append({path, answer.validators});
        if (answer.notModified)
            return std::nullopt;
        return std::move(answer.body);
    };
    const auto add = [&](const QString &path, std::optional<QByteArray> body) {
        unchanged.append(!body);
        pages.append({path, body.value_or(QByteArray())});
    };
    try {
        for (const QString &path : PagesOf(sourceIndex, context.bulletinDate)) {
            if (context.stop.stop_requested())
                return fail(RunOutcome::Stopped, QStringLiteral("stopped"));
            if (bulletin) {
                // Servers and archives without the XML may still have the older page.
                try {
                    add(path, download(path, true));
                } catch (const HttpError &e) {
                    if (e.status() != 404 || context.stop.stop_requested())
                        throw;
                    const QString html = BulletinHtmlPath(context.bulletinDate);
                    add(html, download(html, true));
                }
            } else {
                add(path, download(path, true));
            }
        }
        if (!unchanged.contains(false)) {
            result.outcome = RunOutcome::Unchanged;
            result.known = {};
            return result;
        }
        // Figures are read from one set of pages, never from some of this run and
        // some of an earlier one: the unchanged ones come again in full.
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (!unchanged[i])
                continue;
            if (context.stop.stop_requested())
                return fail(RunOutcome::Stopped, QStringLiteral("stopped"));
            pages[i].body = download(pages[i].path, false).value_or(QByteArray());
        }
    } catch (const std::exception &e) {
        const auto *http = dynamic_cast<const HttpError *>(&e);
        result.httpStatus = http ? http->status() : 0;
        result.downloadFailure = http ? http->kind() : HttpError::Kind::NoConnection;
        // A download cut short by a close is a stop, not a fault of the server;
        // nor is a missing XML whose HTML page the stop kept from being asked for.
        if (context.stop.stop_requested())
            return fail(RunOutcome::Stopped, QString::fromStdString(e.what()));
        // "No bulletin for this date" only when the server says so; no
        // connection or a server error is a failed download like any other.
        if (bulletin && http && http->status() == 404)
            return fail(RunOutcome::NoBulletin, QString::fromStdString(e.what()));
        return fail(RunOutcome::DownloadFailed, QString::fromStdString(e.what()));
    }
    if (context.stop.stop_requested())
        return fail(RunOutcome::Stopped, QStringLiteral("stopped"));

    const PageFigures figures = ReadFigures(sourceIndex, pages, bulletin ? context.bulletinDate : QDate());
    if (figures.outcome != RunOutcome::Read) {
        result.badRow = figures.badRow;
        result.publishedDate = figures.publishedDate;
        return fail(figures.outcome, figures.error);
    }
    for (std::size_t row = 0; row < RowCount; ++row) {
        result.rows[row].buy = figures.rows[row].buy;
        result.rows[row].sell = figures.rows[row].sell;
    }
    if (bulletin) {
        result.stampDate = context.bulletinDate;
        result.stampTime = context.startTime;
    }
    if (!context.storeFigures) {
        result.outcome = RunOutcome::Read;
        return result;
    }

    std::array<long double, RowCount> fresh{};
    for (std::size_t row = 0; row < RowCount; ++row)
        fresh[row] = WideFigure(result.rows[row].buy.toLatin1());

    const QString buySection = source.buySection();
    const QString sellSection = source.sellSection();
    const QString stampSection = source.stampSectionName();
    RateStore store(context.storePath);
    try {
        store.Edit([&](RateStoreEdit &edit) {
            // The central bank's stamp leads its figures, as a new store has always
            // had them; one edit either way, so a refused run writes neither.
            if (bulletin) {
                edit.WriteDate(stampSection, u"Tarih", result.stampDate);
                edit.WriteTime(stampSection, u"Saat", result.stampTime);
            }
            // All comparisons before the first write, so each is with the previous run.
            // An item never stored has nothing to have risen or fallen from.
            for (const int row : writeOrder) {
                const auto r = std::size_t(row);
                const QString stored = edit.ReadString(buySection, Sources::ItemKey(sourceIndex, row));
                const std::optional<long double> before = ParseLongDouble(stored, u'.');
                if (!before || !IsPlainPositiveDecimal(stored))
                    continue;
                if (fresh[r] > *before * PlausibleFactor || fresh[r] * PlausibleFactor < *before)
                    throw Implausible(row, (Sources::ItemKey(sourceIndex, row).toString() + QStringLiteral(": ")
                                            + result.rows[r].buy + QStringLiteral(" after ") + stored.trimmed())
                                               .toStdString());
                result.rows[r].trend = TrendOf(fresh[r], *before);
            }
            for (const int row : writeOrder) {
                const QStringView key = Sources::ItemKey(sourceIndex, row);
                edit.WriteString(buySection, key, result.rows[std::size_t(row)].buy);
                edit.WriteString(sellSection, key, result.rows[std::size_t(row)].sell);
            }
            if (!bulletin) {
                const QDateTime now = context.clock();
                result.stampDate = now.date();
                result.stampTime = now.time();
                edit.WriteDate(stampSection, u"Tarih", result.stampDate);
                edit.WriteTime(stampSection, u"Saat", result.stampTime);
            }
            result.known.storeStamp = storeStampOf(edit, source);
        });
    } catch (const Implausible &e) {
        for (RowFigures &row : result.rows)
            row.trend = Trend::None;
        result.badRow = e.row;
        return fail(RunOutcome::Implausible, QString::fromStdString(e.what()));
    } catch (const std::exception &e) {
        // Trends of a comparison whose figures were not kept would tell of a change
        // the store never saw.
        for (RowFigures &row : result.rows)
            row.trend = Trend::None;
        return fail(RunOutcome::StoreFailed, QString::fromStdString(e.what()));
    }
    result.outcome = RunOutcome::Stored;
    return result;
}
