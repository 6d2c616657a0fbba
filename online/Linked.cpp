// Linked into programs that carry the online services themselves (tests, tools,
// benchmarks): they share the process's core with their caller, no module is loaded.
#include "online/CoreOnlineServices.h"

namespace {

[[maybe_unused]] const bool linked = [] {
    static CoreOnlineServices services;
    SetLinkedOnlineServices(&services);
    return true;
}();

} // namespace
