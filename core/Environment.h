#pragma once
#include "Hosts.h"
#include "core/sources/Sources.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Where the program goes out to and how long it waits there. A default-built value
// is the program's own: the compiled hosts ("host" or "host:port") and time-outs;
// tests and tools build their own and hand it down, nothing is set process-wide.
struct Environment
{
    QString tcmbHost = QString::fromLatin1(Hosts::Tcmb); // central bank bulletin
    QString rateHost = QString::fromLatin1(Hosts::Rate); // free-market and bank pages
    QString goldHost = QString::fromLatin1(Hosts::Gold);
    QString fuelHost = QString::fromLatin1(Hosts::Fuel);
    QString adHost = QString::fromLatin1(Hosts::Ad);
    QString siteHost = QString::fromLatin1(Hosts::Site); // web site and supporters page

    // Connect and inactivity limit of a rate page, in milliseconds; a whole page
    // is given at most four times as long.
    int httpTimeoutMs = 15000;
    // The same for a file download (the feeds); the supporters page is bounded by it whole.
    int downloadTimeoutMs = 15000;

    // The clock: the stamps of the runs and the day they are of. Tests pin it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // The host a source's page comes from.
    QString pageHost(Sources::PageKind kind) const
    {
        switch (kind) {
        case Sources::PageKind::Bank:
            return rateHost;
        case Sources::PageKind::Bulletin:
            return tcmbHost;
        case Sources::PageKind::Gold:
            return goldHost;
        }
        return {};
    }

    // Every host the same ("127.0.0.1:port"): a loopback stand-in for all outside servers.
    static Environment AllAt(const QString &hostPort)
    {
        Environment e;
        e.tcmbHost = e.rateHost = e.goldHost = e.fuelHost = e.adHost = e.siteHost = hostPort;
        return e;
    }
};
