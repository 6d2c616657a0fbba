#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>

// A file of tests/data (path relative to it); a missing one ends the test run.
inline QByteArray Fixture(QStringView path)
{
    QFile file(QStringLiteral(TARVENA_TEST_DATA "/") + path.toString());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path.toString()));
    return file.readAll();
}
