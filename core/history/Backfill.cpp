#include "core/history/Backfill.h"

#include "core/history/History.h"
#include "core/net/HttpClient.h"
#include "core/sources/Sources.h"
#include "core/update/Update.h"

#include <QDateTime>

#include <exception>

BackfillResult Backfill(History &history, QDate from, QDate to, const BackfillContext &context)
{
    BackfillResult out;
    QList<QDate> weekdays;
    for (QDate d = from; d.isValid() && to.isValid() && d <= to; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            weekdays.append(d);
    out.weekdays = int(weekdays.size());
    if (weekdays.isEmpty())
        return out;

    const std::optional<QSet<QDate>> present = history.BulletinDates(weekdays.first(), weekdays.last());
    if (!present) {
        out.end = BackfillResult::End::HistoryUnusable;
        out.error = history.status().reason;
        return out;
    }
    const auto report = [&](QDate date, int done) {
        if (context.progress)
            context.progress({date, done, out.weekdays});
    };

    constexpr int Tcmb = 0;
    for (int i = 0; i < out.weekdays; ++i) {
        const QDate date = weekdays[i];
        if (context.cancel && context.cancel->load()) {
            out.end = BackfillResult::End::Cancelled;
            return out;
        }
        report(date, i);
        if (present->contains(date)) {
            ++out.present;
            continue;
        }
        const QTime started = QTime::currentTime();
        QByteArray page;
        try {
            page = context.get(context.hostPort, BulletinPath(date));
        } catch (const HttpError &e) {
            if (e.status() == 404) {
                ++out.holidays;
                continue;
            }
            out.end = BackfillResult::End::FetchFailed;
            out.failedDate = date;
            out.error = QString::fromStdString(e.what());
            return out;
        } catch (const std::exception &e) {
            out.end = BackfillResult::End::FetchFailed;
            out.failedDate = date;
            out.error = QString::fromStdString(e.what());
            return out;
        }

        // One download serves every row: the bulletin is one page.
        std::array<QByteArray, Sources::RowCount> copies;
        copies.fill(page);
        const PageFigures figures = CutPages(Tcmb, copies, copies);
        if (figures.outcome != RunOutcome::Stored) {
            ++out.unreadable;
            out.failedDate = date;
            out.error = figures.error;
            continue;
        }
        UpdateResult result;
        result.source = Tcmb;
        result.outcome = RunOutcome::Stored;
        result.rows = figures.rows;
        result.stampDate = date;
        result.stampTime = started;
        if (history.Append(result, QDateTime::currentDateTime()) == History::Appended::Paused) {
            out.end = BackfillResult::End::HistoryUnusable;
            out.error = history.status().reason;
            return out;
        }
        ++out.stored;
    }
    report(weekdays.last(), out.weekdays);
    return out;
}
