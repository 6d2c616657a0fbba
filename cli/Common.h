#pragma once
#include "cli/Commands.h"
#include "core/update/Update.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <exception>

// What the command line's commands share: names, figures and stamps as printed.
namespace Cli::Common {

// Names of the rows as a person reads them, the lira first.
extern const QStringList CurrencyNames;

QString storePathOf(const Environment &environment);
QString itemCode(int source, int row);
QString itemName(int source, int row);
QJsonValue number(const QString &text);
QString turkishFigure(const QString &text);
QString outcomeKey(RunOutcome outcome);
QString outcomeText(const UpdateResult &result);
QDateTime stampOf(const QString &date, const QString &time);
QJsonValue isoOrNull(const QDateTime &stamp);
void storeError(QTextStream &err, const std::exception &e);

} // namespace Cli::Common
