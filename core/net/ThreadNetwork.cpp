#include "core/net/ThreadNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QThreadStorage>

namespace {

// The desktop's proxy settings, or http_proxy and no_proxy, asked at every
// request: a manager of its own follows them without changing the application's.
class SystemProxies final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return systemProxyForQuery(query);
    }
};

// QThreadStorage rather than thread_local: it deletes the main thread's manager
// while the application still exists, which a manager's end needs.
QThreadStorage<QNetworkAccessManager *> &storage(NetworkUse use)
{
    static QThreadStorage<QNetworkAccessManager *> pages;
    static QThreadStorage<QNetworkAccessManager *> feeds;
    return use == NetworkUse::Pages ? pages : feeds;
}

} // namespace

void UseSystemProxies(QNetworkAccessManager &manager)
{
    manager.setProxyFactory(new SystemProxies); // the manager owns it
}

QNetworkAccessManager &ThreadNetworkManager(NetworkUse use)
{
    QThreadStorage<QNetworkAccessManager *> &managers = storage(use);
    if (!managers.hasLocalData()) {
        auto *manager = new QNetworkAccessManager;
        UseSystemProxies(*manager);
        if (use == NetworkUse::Pages) {
            // Redirects are not followed: a moved page is a failed download.
            manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        }
        managers.setLocalData(manager);
    }
    return *managers.localData();
}
