#pragma once
#include "core/sources/Sources.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <array>

// One currency of the central bank's XML bulletin, per ONE unit (the bulletin
// quotes the yen per 100): decimal text with '.', exactly as published, shifted.
struct BulletinFigure
{
    QString buy;  // ForexBuying
    QString sell; // ForexSelling
};

// The central bank's daily bulletin as XML ("/kurlar/YYYYMM/DDMMYYYY.xml",
// "/kurlar/today.xml"). Currencies are taken by their ISO code, never by their
// Turkish name, which changed over the years.
struct BulletinXml
{
    enum class Status { Ok, NotABulletin, OtherDate, MissingCurrency, BadFigure };
    Status status = Status::NotABulletin;
    QDate date;                                          // the bulletin's Tarih, when readable
    std::array<BulletinFigure, Sources::RowCount> rows;  // in the order of Sources::RowCurrencies()
    QString error;                                       // English, for logs; empty when Ok
    int badRow = -1;                                     // MissingCurrency, BadFigure: the row at fault
};

// Reads a bulletin of the date `expected`; an invalid `expected` takes any date.
// A bulletin of another date is OtherDate and nothing more is read of it. A
// document type declaration is refused, so no entity is ever expanded.
BulletinXml ReadBulletinXml(QByteArrayView xml, QDate expected);
