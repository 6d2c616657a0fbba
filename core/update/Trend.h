#pragma once
#include <QString>

// How an item's buy figure moved since the last stored one. None: there was no
// stored figure to compare with (or the run stored nothing).
enum class Trend { None, Rose, Unchanged, Fell };

// Unchanged within 0.001 (inclusive, absolute), else Rose or Fell; compared at
// the widest precision, neither side rounded first.
Trend TrendOf(long double fresh, long double stored);

// The trend as a Turkish reader says it ("yükseldi", "değişmedi", "düştü"); empty for None.
QString TrendWord(Trend trend);
// The command line's and the JSON's word: "rose", "unchanged", "fell"; empty for None.
QString TrendKey(Trend trend);
