#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// The fuel price feed of one city: <rss><channel>…<item><title/><description/></item>…</channel></rss>.

// "http://" + the feed host (Environment::fuelHost) +
// "/feed/benzin.php?cityid=<id>&cityid2=<id2>" for the city list's entry; an entry
// outside the list leaves both identifiers empty.
QString FuelFeedUrl(const QString &hostPort, int cityEntry);

struct FuelRow
{
    QString title;       // "Cinsi"
    QString description; // "Fiyat  (Litre)"
    bool operator==(const FuelRow &) const = default;
};

struct FuelFeed
{
    QList<FuelRow> rows; // in feed order
    QString error;       // the XML reader's message for a document that is not well-formed
    bool ok() const { return error.isNull(); }
};

// Rows start at the first "item" among the children of the document element's
// first child, and take in every element after it. Texts are kept as they stand.
FuelFeed ReadFuelFeed(const QByteArray &xml);
