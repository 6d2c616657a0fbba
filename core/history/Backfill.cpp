/*
 * Walks the weekdays from one date to another in order. It asks the history once which bulletin
 * dates it already holds and fetches only the others through the update service, counting each
 * outcome. It stops early on cancellation, a failed download or a paused history. Progress is
 * reported before each date and once more after the last.
 */
#include "core/history/Backfill.h"

#include "core/history/History.h"
#include "core/net/HttpClient.h"
#include "core/sources/Sources.h"
#include "core/update/UpdateService.h"

#include <QDateTime>

#include <exception>

BackfillResult Backfill(History &history, QDate from, QDate to, const BackfillContext &context)
{
    BackfillResult out;
    QList<QDate> weekdays;
    // An invalid bound, or from after to, leaves no weekdays, and the result is Done with every
    // count zero.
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

    for (int i = 0; i < out.weekdays; ++i) {
        const QDate date = weekdays[i];
        // Checked before each date, present ones too; the counts so far are kept on return.
        if (context.cancel && context.cancel->load()) {
            out.end = BackfillResult::End::Cancelled;
            return out;
        }
        // done is the number of weekdays before this one, so the first report says 0.
        report(date, i);
        if (present->contains(date)) {
            ++out.present;
            continue;
        }
        // Precondition: context.service must be set. From here to the loop's end, the name report
        // means the service's report, not the progress lambda.
        const UpdateService::Report report = context.service->RunPastBulletin(date, history);
        const UpdateResult &result = report.result;
        if (result.outcome == RunOutcome::NoBulletin) {
            ++out.holidays;
            continue;
        }
        // The dates after this one are left untried.
        if (result.outcome == RunOutcome::DownloadFailed || result.outcome == RunOutcome::Stopped) {
            out.end = BackfillResult::End::FetchFailed;
            out.failedDate = date;
            out.error = FailureReason(result);
            return out;
        }
        // The loop goes on, and failedDate and error are overwritten each time, so the last
        // unreadable date is the one kept.
        if (!result.hasFigures()) {
            ++out.unreadable;
            out.failedDate = date;
            out.error = FailureReason(result);
            continue;
        }
        // The figures were read, but the history could not take them.
        if (report.history == History::Appended::Paused) {
            out.end = BackfillResult::End::HistoryUnusable;
            out.error = history.status().reason;
            return out;
        }
        ++out.stored;
    }
    // Sent only when the loop finishes, with done equal to total.
    report(weekdays.last(), out.weekdays);
    return out;
}
