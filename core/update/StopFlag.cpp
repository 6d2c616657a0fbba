/*
 * Defines the stop flag shared by workers; it starts false, so readers run.
 */
#include "core/update/StopFlag.h"

std::atomic<bool> StopFlag{false};
