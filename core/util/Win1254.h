#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1254 (Turkish) single-byte text, used for the store file's names and
// for the pages the readers cut. All 256 byte values convert both ways.
QByteArray ToWin1254(QStringView text);
QString FromWin1254(QByteArrayView bytes);
