/*
 * Classifies a fresh buy figure against the stored one, then names that trend in Turkish or as a
 * command-line key, with None giving empty text in both.
 */
#include "core/update/Trend.h"

#include <cmath>

Trend TrendOf(long double fresh, long double stored)
{
    // For example, 1.0009 against 1.000 differs by 0.0009, so Unchanged; 1.0011 gives Rose.
    if (std::fabs(fresh - stored) <= 0.001L)
        return Trend::Unchanged;
    return fresh > stored ? Trend::Rose : Trend::Fell;
}

QString TrendWord(Trend trend)
{
    switch (trend) {
    case Trend::Rose: return QStringLiteral("yükseldi");
    case Trend::Unchanged: return QStringLiteral("değişmedi");
    case Trend::Fell: return QStringLiteral("düştü");
    case Trend::None: break;
    }
    return {};
}

QString TrendKey(Trend trend)
{
    switch (trend) {
    case Trend::Rose: return QStringLiteral("rose");
    case Trend::Unchanged: return QStringLiteral("unchanged");
    case Trend::Fell: return QStringLiteral("fell");
    case Trend::None: break;
    }
    return {};
}
