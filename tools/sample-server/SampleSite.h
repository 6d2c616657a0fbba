#pragma once
#include "sample-server/SampleHttpServer.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Every outside interface of the program, answered from the sample figures:
// the free-market and bank pages, the central bank bulletin, the gold page,
// the fuel feed, the advertisement feed, the supporters page and the site's
// front page. A pure function of the request and the clock.
namespace SampleSite {

SampleResponse respond(const SampleRequest &request, const QDateTime &now);

// Pieces, for the server and for checking by hand.
QByteArray bankPage(int readerRow, const QDateTime &now); // row of the reader table, 0 = free market
QByteArray bulletinPage(QDate date, const QDateTime &now);
// The same bulletin as the central bank's XML, ISO-8859-9 like the real one.
QByteArray bulletinXml(QDate date, const QDateTime &now);
QByteArray goldPage(const QDateTime &now);
QByteArray fuelFeed(int cityIndex, QDate date);
QByteArray advertisementFeed();
QByteArray supportersPage();
QByteArray frontPage();

// The bulletin date a path names ("/kurlar/YYYYMM/DDMMYYYY.html" or ".xml";
// "/kurlar/today.xml" names the last weekday up to today), or an invalid date when
// the path is not a bulletin path or names no weekday from the first bulletin of
// the new lira up to today.
QDate bulletinDate(const QByteArray &path, QDate today);
inline const QDate FirstBulletin{2005, 1, 3};

}
