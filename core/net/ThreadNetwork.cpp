#include "core/net/ThreadNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QThreadStorage>

namespace {

// QThreadStorage rather than thread_local: it deletes the main thread's manager
// while the application still exists, which a manager's end needs.
QThreadStorage<QNetworkAccessManager *> &storage(NetworkUse use)
{
    static QThreadStorage<QNetworkAccessManager *> pages;
    static QThreadStorage<QNetworkAccessManager *> feeds;
    return use == NetworkUse::Pages ? pages : feeds;
}

} // namespace

QNetworkAccessManager &ThreadNetworkManager(NetworkUse use)
{
    QThreadStorage<QNetworkAccessManager *> &managers = storage(use);
    if (!managers.hasLocalData()) {
        auto *manager = new QNetworkAccessManager;
        if (use == NetworkUse::Pages) {
            manager->setProxy(QNetworkProxy::NoProxy);
            // Redirects are not followed: a moved page is a failed download.
            manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        }
        managers.setLocalData(manager);
    }
    return *managers.localData();
}
