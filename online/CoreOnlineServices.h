/*
 * Declares the OnlineServices implementation on the core library, whose methods delegate to core
 * code or to the adapters beside it. The loadable module returns one static instance of it, and
 * linked programs register one the same way.
 */
#pragma once
#include "gui/online/OnlineServices.h"

// The online services on the core: what the module carries, and what tests and
// tools link in directly.
class CoreOnlineServices final : public OnlineServices
{
public:
    std::unique_ptr<UpdateRuns> updateRuns(UpdateService::Settings settings) override;
    QString failureReason(const UpdateResult &result) override;
    FuelDownload downloadFuelFeed(const QString &hostPort, int cityEntry, const QString &copyPath,
                                  int timeoutMs) override;
    void downloadAdvFeed(const QString &hostPort, const QString &path, int timeoutMs, QObject *context,
                         std::function<void(bool)> done) override;
    std::optional<AdvEntry> readAdvEntryFile(const QString &path) override;
    void fetchPage(const QUrl &url, int timeoutMs, qint64 sizeLimit, QObject *context,
                   std::function<void(const FetchedPage &)> done) override;
    // Each call opens a separate history connection with its own busy time-out, owned by the
    // returned object.
    std::unique_ptr<HistoryAccess> openHistory(const QString &path, int busyTimeoutMs) override;
    bool sendNotification(const QString &summary, const QString &body, int timeoutMs) override;
};
