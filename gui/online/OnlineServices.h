#pragma once
#include "core/adv/AdvFeedReader.h"
#include "core/alarm/AlarmRules.h"
#include "core/fuel/FuelFeed.h"
#include "core/net/DownloadToFile.h"
#include "core/update/UpdateService.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QObject;
class RateStoreSnapshot;

// What the window does with Qt Network, Sql and Xml, behind one interface that a
// module of the program's own (tarvena-online.so) carries: the window starts and
// paints without loading those libraries, and loads the module at the first
// download, run or history use. Every call is virtual, so nothing of the code
// behind it is linked into the program.

// The update runs of one window (UpdateService): runs of different sources may go
// on at once on threads of their own.
class UpdateRuns
{
public:
    virtual ~UpdateRuns() = default;
    virtual UpdateService::Report run(int source, QDate bulletinDate, QTime startTime, const QString &storePath,
                                      std::stop_token stop) = 0;
};

// The history file as the window's own code uses it (alarms, notices); one object
// per thread, as History.
class HistoryAccess
{
public:
    virtual ~HistoryAccess() = default;
    virtual std::optional<QList<Alarms::Rule>> alarmRules() = 0;
    virtual std::optional<qint64> saveAlarmRule(const Alarms::Rule &rule) = 0;
    virtual bool removeAlarmRule(qint64 id) = 0;
    virtual std::optional<QList<Alarms::Firing>> checkAlarms(const RateStoreSnapshot &store, QDate today,
                                                             const QDateTime &now) = 0;
    virtual std::optional<QList<History::FiredAlarm>> firedAlarms(int limit) = 0;
    virtual QString takeNotice() = 0;
    // Why the file cannot be used (Turkish); empty while it can.
    virtual QString unusableReason() = 0;
};

// A page fetched for showing (the supporters page and its pictures).
struct FetchedPage
{
    bool ok = false;          // a whole 2xx answer within the limits
    QByteArray body;
    QByteArray contentType;   // the Content-Type header, as sent
};

class OnlineServices
{
public:
    virtual ~OnlineServices() = default;

    virtual std::unique_ptr<UpdateRuns> updateRuns(UpdateService::Settings settings) = 0;
    // FailureReason: what a failed run says to the user.
    virtual QString failureReason(const UpdateResult &result) = 0;

    // The fuel feed of a city entry downloaded into copyPath (waiting in a local
    // event loop, as DownloadToFileWithResult) and read from the bytes downloaded.
    struct FuelDownload
    {
        DownloadResult result = DownloadResult::DownloadFailed;
        FuelFeed feed; // when Done
    };
    virtual FuelDownload downloadFuelFeed(const QString &hostPort, int cityEntry, const QString &copyPath,
                                          int timeoutMs) = 0;
    // The advertisement feed into path in the background, as DownloadToFileInBackground.
    virtual void downloadAdvFeed(const QString &hostPort, const QString &path, int timeoutMs, QObject *context,
                                 std::function<void(bool)> done) = 0;
    // One entry of the feed file, picked by the process's one generator.
    virtual std::optional<AdvEntry> readAdvEntryFile(const QString &path) = 0;

    // A GET in the background through the system's proxy, redirects only to the
    // same origin, bounded whole by timeoutMs and sizeLimit. done runs from the
    // event loop; destroying context cancels the fetch, and done is then never called.
    virtual void fetchPage(const QUrl &url, int timeoutMs, qint64 sizeLimit, QObject *context,
                           std::function<void(const FetchedPage &)> done) = 0;

    // path: empty for History::DefaultPath().
    virtual std::unique_ptr<HistoryAccess> openHistory(const QString &path, int busyTimeoutMs) = 0;

    // A desktop notification over the session bus (SendDesktopNotification):
    // false when no service took it within timeoutMs.
    virtual bool sendNotification(const QString &summary, const QString &body, int timeoutMs) = 0;
};

// The services: those linked into the program when it has them (tests, tools),
// otherwise the module's, loaded at the first call. nullptr when the module cannot
// be loaded; error then gets a Turkish line that says so, also written once to stderr.
OnlineServices *Online(QString *error = nullptr);

// Where the module is looked for: beside the program (a build folder), then in
// <libdir>/tarvena/ relative to it (installed).
QStringList OnlineModulePaths();

// For a program that links the services in (online/Linked.cpp does it at start).
void SetLinkedOnlineServices(OnlineServices *services);

// The module exports one function of this type under this name.
using OnlineServicesEntry = OnlineServices *(*)();
inline constexpr char OnlineServicesSymbol[] = "tarvena_online_services";
