#include "gui/online/OnlineServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <cstdio>

namespace {

constinit OnlineServices *linkedServices = nullptr;

struct Loaded
{
    OnlineServices *services = nullptr;
    QString error;
};

Loaded load()
{
    Loaded loaded;
    const QStringList paths = OnlineModulePaths();
    for (const QString &path : paths) {
        QLibrary module(path);
        // Stays loaded for the rest of the process: its objects live as long.
        if (auto entry = reinterpret_cast<OnlineServicesEntry>(module.resolve(OnlineServicesSymbol))) {
            loaded.services = entry();
            return loaded;
        }
    }
    // The loader's own reason is English: where it was looked for says enough.
    loaded.error = QStringLiteral("Programın ağ ve geçmiş işlerini yapan parçası (%1) yüklenemedi; aranan yerler: %2")
                       .arg(QStringLiteral(TARVENA_ONLINE_MODULE), paths.join(QStringLiteral(", ")));
    std::fprintf(stderr, "tarvena: %s\n", qUtf8Printable(loaded.error));
    return loaded;
}

} // namespace

QStringList OnlineModulePaths()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return {QDir::cleanPath(dir + QStringLiteral("/" TARVENA_ONLINE_MODULE)),
            QDir::cleanPath(dir + QStringLiteral("/" TARVENA_ONLINE_MODULE_INSTALLED))};
}

void SetLinkedOnlineServices(OnlineServices *services)
{
    linkedServices = services;
}

OnlineServices *Online(QString *error)
{
    if (linkedServices)
        return linkedServices;
    // Tried once: a module missing at the first need stays missing.
    static const Loaded loaded = load();
    if (!loaded.services && error)
        *error = loaded.error;
    return loaded.services;
}
