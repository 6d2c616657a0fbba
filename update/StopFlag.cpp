/*
 * Defines the shared atomic stop request, which starts out false.
 */
#include "update/StopFlag.h"

std::atomic<bool> StopFlag{false};
