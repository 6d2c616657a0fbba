#pragma once
#include <QByteArray>
#include <QDate>
#include <QDeadlineTimer>
#include <QString>
#include <QTime>

#include <array>
#include <chrono>
#include <functional>

// One run of a source's update: the pages downloaded, the figures cut from them,
// compared with the stored ones and stored in one replacement of the store. The
// run touches nothing else; what it did comes back as a value.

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
};

enum class RunOutcome {
    Stored,          // figures compared and stored
    NoBulletin,      // the server has no bulletin for the date (404 on the first download)
    NoRates,         // the first figure's name is not on its page
    DownloadFailed,  // a later download failed
    BadFigure,       // a buy or sell figure is not a plain positive decimal
    StoreFailed,     // the store refused the write
    Stopped,         // StopFlag was set during the downloads
};

struct RowFigures
{
    QString buy;     // as the page gave them (the yen per unit), as stored
    QString sell;
    int trend = -1;  // 12 rose, 13 unchanged, 14 fell; -1 not compared
};

struct UpdateResult
{
    int source = -1;
    RunOutcome outcome = RunOutcome::DownloadFailed;
    std::array<RowFigures, 11> rows;  // sheet rows, top to bottom
    QDate stampDate;                  // the stored stamp (the bulletin's date for the central bank)
    QTime stampTime;
    QString error;                    // what failed, for logs and the command line
    int httpStatus = 0;               // the failed download's answer (404, 500, …); 0 when none came

    bool stored() const { return outcome == RunOutcome::Stored; }
    bool trendsKnown() const { return outcome == RunOutcome::Stored; }
};

// The figures of a source's downloaded copies (the buy and the sell copy of every
// sheet row), cut as a run cuts them, with no store and no comparison: outcome
// Stored when every figure was read, NoRates or BadFigure otherwise.
struct PageFigures
{
    RunOutcome outcome = RunOutcome::Stored;
    std::array<RowFigures, 11> rows;
    QString error;
};
PageFigures CutPages(int source, const std::array<QByteArray, 11> &buyCopies,
                     const std::array<QByteArray, 11> &sellCopies);

// The run of source 0..12 (Sources::All()).
UpdateResult RunUpdate(int source, const RunContext &context);

// "/kurlar/YYYYMM/DDMMYYYY.html"
QString BulletinPath(QDate date);
