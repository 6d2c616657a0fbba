/*
 * Builds a city's fuel feed address from its entry in the city list and reads the returned XML
 * into title and description rows. When the XML is not well-formed, the reader's message with its
 * line and column is returned instead, with no rows.
 */
#include "core/fuel/FuelFeed.h"

#include "core/fuel/Cities.h"

#include <QDomDocument>

QString FuelFeedUrl(const QString &host, int cityEntry)
{
    QString suffix;
    // An entry outside the list leaves the address ending in "cityid=", with no cityid2 parameter
    // at all.
    if (cityEntry >= 0 && cityEntry < int(Cities().size())) {
        const City &city = Cities()[std::size_t(cityEntry)];
        suffix = city.cityId.toString() + QStringLiteral("&cityid2=") + city.cityId2.toString();
    }
    return QStringLiteral("http://") + host + QStringLiteral("/feed/benzin.php?cityid=") + suffix;
}

FuelFeed ReadFuelFeed(const QByteArray &xml)
{
    FuelFeed feed;
    // QDomDocument neither fetches external entities nor a DTD and caps entity
    // expansion; the feed travels unauthenticated, so it must stay that way.
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(xml, &message, &line, &column)) {
        // Rows stay empty, so ok() is false only through this message.
        feed.error = QStringLiteral("%1 (satır %2, sütun %3)").arg(message).arg(line).arg(column);
        return feed;
    }
    // Only the root's first child is searched; items under any other child are not read.
    const QDomNode container = doc.documentElement().firstChild();
    // Without a tag name, nextSiblingElement takes every following element whatever its name. A
    // missing title or description gives empty text.
    for (QDomElement row = container.firstChildElement(QStringLiteral("item")); !row.isNull();
         row = row.nextSiblingElement()) {
        feed.rows.append({row.firstChildElement(QStringLiteral("title")).text(),
                          row.firstChildElement(QStringLiteral("description")).text()});
    }
    return feed;
}
