#include "core/store/DecimalSeparator.h"

#include <atomic>

namespace {
// Written by the GUI thread and by workers; a lone character needs no more than atomicity.
std::atomic<char16_t> g_decimalSeparator{u'.'};
}

QChar DecimalSeparator()
{
    return QChar(g_decimalSeparator.load(std::memory_order_relaxed));
}

void SetDecimalSeparator(QChar separator)
{
    g_decimalSeparator.store(separator.unicode(), std::memory_order_relaxed);
}
