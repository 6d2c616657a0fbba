#pragma once
#include <QChar>

// The decimal separator every number the program parses or formats goes by, the
// store's figures included. The thousands separator is never set and stays the one
// of the regional settings.
inline constexpr QChar DecimalSeparator = u'.';
