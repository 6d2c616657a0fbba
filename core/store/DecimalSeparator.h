#pragma once
#include <QChar>

// The process-wide decimal separator that every number the program parses or
// formats goes by. The window sets it to '.' at start and every currency reader
// sets it again before its closing calculation; the thousands separator is never
// set and stays the one of the regional settings.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);
