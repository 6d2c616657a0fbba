#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>

class ReaderSink;

// Everything one run of a reader works with.
struct RunContext
{
    ReaderSink *sink = nullptr;
    // GET of a path on hostPort; throws on any failure (HttpError).
    std::function<QByteArray(const QString &hostPort, const QString &pathAndQuery)> get;
    QString hostPort;    // the reader's server: rate site, central bank or gold page
    QString storePath;   // TempFolderPath() + "Kurlar.INI "
    QDate bulletinDate;  // central bank only: the date of `tarih`, read when the run starts
};

// The free-market and bank readers, row 0..10 = workers BMDThread1..BMDThread11.
void RunBankPageReader(int row, RunContext &context);
// The central bank bulletin (BMDThread12) and the gold page (BMDThread15).
void RunTcmbReader(RunContext &context);
void RunGoldReader(RunContext &context);
