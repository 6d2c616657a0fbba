#pragma once
#include "core/Environment.h"
#include "core/history/History.h"
#include "core/sources/Sources.h"
#include "core/update/Update.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <stop_token>

// The one way a source is updated, for the window and the command line alike:
// the pages downloaded, the figures read, one store transaction, the history's
// append. A run happens on the calling thread; runs of different sources may go
// on at once on threads of their own.
class UpdateService
{
public:
    struct Settings
    {
        Environment environment;       // hosts and time-outs
        QString storePath;             // Kurlar.INI, as TempFolderPath() + "Kurlar.INI " gives it
        QString historyPath;           // empty: History::DefaultPath()
        bool keepHistory = true;
        int historyBusyTimeoutMs = 5000;
        std::chrono::milliseconds timeLimit{90000};  // the whole run's downloads
        // Stands in for the HTTP client (tests, benchmarks); empty: a client per run.
        std::function<QByteArray(const QString &hostPort, const QString &path, QDeadlineTimer deadline)> get;
        // Pages asked for on condition (If-Modified-Since, If-None-Match) once a
        // stored run of this service has had the server's validators for them.
        bool conditionalGets = true;
    };

    // What a run did, with what the history made of it.
    struct Report
    {
        UpdateResult result;
        QDateTime fetched;                                  // when the run ended
        History::Appended history = History::Appended::Ignored;
        QString historyNotice;                              // Turkish, to be said once; empty if none
    };

    explicit UpdateService(Settings settings);

    // One run of source 0..12. bulletinDate: the central bank's bulletin (ignored
    // by the others); startTime: the central bank's stamp time. storePath: the store
    // to use this time (empty: the settings'). stop: this run's own.
    Report Run(int source, QDate bulletinDate, QTime startTime, const QString &storePath = {},
               std::stop_token stop = {});

    // A past bulletin read into the history only; the store is left alone.
    Report RunPastBulletin(QDate date, History &history);

    const Settings &settings() const { return m_settings; }

private:
    RunContext contextFor(int source, QDate bulletinDate, QTime startTime) const;
    UpdateResult runWithClient(int source, RunContext context) const;
    void append(Report &report);

    Settings m_settings;
    // Per source, what its last stored run was told of its pages: a few short
    // headers each, replaced at every stored run.
    std::mutex m_knownMutex;
    std::array<KnownPages, Sources::Count> m_known;
    // Runs the history could not take yet, for the next run's history to retry.
    std::mutex m_pendingMutex;
    QList<History::PendingRun> m_pending;
};

// What a failed run says to the user, in a few Turkish words ("sayfa okunamadı
// (ABD Doları)", "bu tarihte bülten yok"); empty for a stored run and a stop.
QString FailureReason(const UpdateResult &result);
