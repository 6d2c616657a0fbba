#pragma once
#include "core/net/HttpClient.h"
#include "core/update/Trend.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>

#include <array>
#include <chrono>
#include <functional>
#include <stop_token>

// One run of a source's update: each page it needs downloaded once, the figures
// read from them, compared with the stored ones and stored in one replacement of
// the store. The run touches nothing else; what it did comes back as a value.

// What a source's last stored run was told of its pages' versions, and the store's
// stamp that run wrote: the pages are asked for on condition only while the store
// still holds that run's figures.
struct KnownPages
{
    QList<QPair<QString, PageValidators>> pages;  // path, validators
    QString storeStamp;                           // "<date> <time>" as the store has it

    PageValidators of(const QString &path) const
    {
        for (const auto &page : pages)
            if (page.first == path)
                return page.second;
        return {};
    }
};

// Everything one run works with.
struct RunContext
{
    // GET of a path on hostPort, given up when deadline passes; throws on any
    // failure (HttpError, whose status tells a missing bulletin). HttpClient::Get fits.
    std::function<QByteArray(const QString &hostPort, const QString &pathAndQuery, QDeadlineTimer deadline)> get;
    // The whole run's downloads together: past it the run ends as DownloadFailed,
    // the download under way cut off. Each download has its own limit as well.
    std::chrono::milliseconds timeLimit{90000};
    QString hostPort;    // the source's server: rate site, central bank or gold page
    QString storePath;   // the store file
    QDate bulletinDate;  // central bank only: the bulletin's date
    QTime startTime;     // when the run was started: the central bank's stamp time
    // The other sources' stamp: when the figures are stored.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // This run's own stop: asked for, the run ends as Stopped before its next
    // download (and a download cut short by it is no fault of the server's).
    std::stop_token stop;
    // Conditional GET (HttpClient::GetIfChanged fits). Set: every page is asked for
    // with it and the run gives back the pages' validators; the pages of known
    // are asked for on condition, and when every one is unchanged the run is
    // Unchanged, nothing read or written. Empty: get, unconditionally.
    std::function<HttpAnswer(const QString &hostPort, const QString &pathAndQuery, const PageValidators &known,
                             QDeadlineTimer deadline)>
        getIfChanged;
    KnownPages known;
    // False: the figures are read and given back, nothing compared or stored
    // (past bulletins go to the history only).
    bool storeFigures = true;
};

enum class RunOutcome {
    Stored,          // figures compared and stored
    Read,            // figures read, storing not asked for
    NoBulletin,      // the server has no bulletin for the date (404 on every path)
    NoRates,         // the first figure's name is not on its page
    DownloadFailed,  // a download failed
    BadFigure,       // an item is missing or its buy or sell figure is not a whole plain positive decimal
    OtherDate,       // the bulletin is of another date than the one asked for
    Implausible,     // a figure over 1,000 times or under 1/1,000 of the stored one
    StoreFailed,     // the store refused the write
    Stopped,         // the run's stop was asked for during the downloads
    Unchanged,       // every page answered 304: nothing read, nothing stored
};

struct RowFigures
{
    QString buy;     // every digit the page gave, per unit (the yen per one yen), as stored
    QString sell;
    Trend trend = Trend::None;
};

struct UpdateResult
{
    int source = -1;
    RunOutcome outcome = RunOutcome::DownloadFailed;
    std::array<RowFigures, 11> rows;  // sheet rows, top to bottom
    QDate stampDate;                  // the stored stamp (the bulletin's date for the central bank)
    QTime stampTime;
    QString error;                    // what failed, for logs
    int httpStatus = 0;               // the failed download's answer (404, 500, …); 0 when none came
    HttpError::Kind downloadFailure = HttpError::Kind::NoConnection;  // DownloadFailed: how
    int badRow = -1;                  // BadFigure, Implausible: the sheet row at fault
    QDate bulletinDate;               // central bank: the bulletin asked for
    QDate publishedDate;              // OtherDate: the date the bulletin carries
    int downloads = 0;                // pages asked for in this run
    KnownPages known;                 // Stored with getIfChanged: what the next run may send

    bool stored() const { return outcome == RunOutcome::Stored; }
    // Figures that were read whole, stored or not.
    bool hasFigures() const { return outcome == RunOutcome::Stored || outcome == RunOutcome::Read; }
    bool trendsKnown() const { return outcome == RunOutcome::Stored; }
};

// A downloaded page of a run.
struct Page
{
    QString path;
    QByteArray body;
};

// The pages a run of source downloads, each once, in the order it asks for them.
// The bulletin's is its XML path; its HTML page is asked for only when that is missing.
QStringList PagesOf(int source, QDate bulletinDate);

// The figures of a source read from its downloaded pages, with no store and no
// comparison: outcome Read when every figure was read, otherwise what failed.
// expectedDate: the bulletin's date (invalid: any).
struct PageFigures
{
    RunOutcome outcome = RunOutcome::Read;
    std::array<RowFigures, 11> rows;
    QString error;
    int badRow = -1;
    QDate publishedDate;
};
PageFigures ReadFigures(int source, const QList<Page> &pages, QDate expectedDate = {});

// The run of source 0..12 (Sources::All()).
UpdateResult RunUpdate(int source, const RunContext &context);

// "/kurlar/YYYYMM/DDMMYYYY.xml", and the older ".html" page of the same date.
QString BulletinPath(QDate date);
QString BulletinHtmlPath(QDate date);
