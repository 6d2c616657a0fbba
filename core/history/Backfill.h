#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>

#include <atomic>
#include <functional>

class History;

// Past central bank bulletins filled into the history, one weekday at a time.
// Only the history is written; Kurlar.INI keeps the figures of the last update.

struct BackfillProgress
{
    QDate date;     // the weekday being looked at
    int done = 0;   // weekdays behind it
    int total = 0;  // weekdays in the range
};

class UpdateService;

struct BackfillContext
{
    UpdateService *service = nullptr;  // reads each bulletin as an update does
    std::function<void(const BackfillProgress &)> progress;  // optional
    const std::atomic<bool> *cancel = nullptr;  // checked before every request
};

struct BackfillResult
{
    enum class End {
        Done,
        Cancelled,
        FetchFailed,      // a download failed other than by a 404; the dates after it were not tried
        HistoryUnusable,  // the history paused; History::status() says why
    };
    End end = End::Done;
    int weekdays = 0;
    int present = 0;     // already in the history, not fetched
    int stored = 0;      // fetched and appended
    int holidays = 0;    // no bulletin that weekday
    int unreadable = 0;  // a page without the rates, a figure that is not a number, another date's bulletin
    QDate failedDate;    // FetchFailed: the date; unreadable: the last such date
    QString error;       // what failed: FetchFailed and unreadable in a few Turkish words, HistoryUnusable the history's reason
};

// Weekends are skipped without a request, as are the dates the history holds.
BackfillResult Backfill(History &history, QDate from, QDate to, const BackfillContext &context);
