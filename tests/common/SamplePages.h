#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Pages in the layout the readers cut, Windows-1254 bytes with HTML-looking
// filler, every figure standing exactly at its reader's position. Used by the
// reader tests and by anything that has to serve believable rate pages. A
// figure longer than its field runs over it into the filler behind; an empty
// one leaves its field blank.
namespace SamplePages {

struct Quote
{
    QByteArray buy;
    QByteArray sell;
};
// By store key: "USD", "EURO", ... for currencies, "Çeyrek Altın", ... for gold.
// A key missing from the map leaves its row out of the page.
using Quotes = QMap<QString, Quote>;

// A bank or free-market page ("/banka...").
QByteArray BankPage(const Quotes &quotes);
// A central bank daily bulletin ("/kurlar/YYYYMM/DDMMYYYY.html").
QByteArray BulletinPage(const Quotes &quotes);
// The gold price page ("/fiyat").
QByteArray GoldPage(const Quotes &quotes);

// Believable figures. Each bank page path gets figures of its own; the yen is
// quoted per 100 yen on the pages whose reader divides it, per yen elsewhere.
Quotes BankQuotes(const QString &pagePath);
Quotes BulletinQuotes();
Quotes GoldQuotes();

// Every page path of the rate site ("/banka", "/banka/garanti", ...).
QList<QString> BankPagePaths();
// The bank sources (indexes of the source table) in worker order, BMDThread1 to 11.
QList<int> BankSources();

// The sample file of a page path: "/banka/garanti" -> "banka_garanti.html".
QString FileNameFor(const QString &path);

} // namespace SamplePages
