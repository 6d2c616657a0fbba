// The module the window loads at its first download, run or history use, so that
// Qt Network, Sql and Xml are never loaded before its first paint.
#include "online/CoreOnlineServices.h"

extern "C" Q_DECL_EXPORT OnlineServices *tarvena_online_services()
{
    static CoreOnlineServices services;
    return &services;
}

// The loader and the module agree on the function's type.
static_assert(std::is_same_v<decltype(&tarvena_online_services), OnlineServicesEntry>);
