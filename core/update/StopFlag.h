#pragma once
#include <atomic>

// Cleared by every update button before it starts its worker, set by the close
// query; readers test it between downloads.
extern std::atomic<bool> StopFlag;
