// The fuel feed of a city as the server could send it: any bytes as XML.
#include "FuzzCommon.h"

#include "core/fuel/FuelFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuelFeed feed = ReadFuelFeed(Fuzz::Bytes(data, size));
    if (!feed.ok() && !feed.rows.isEmpty())
        Fuzz::Fail("rows from a document that is not well-formed");
    if (feed.rows.size() > qsizetype(size))
        Fuzz::Fail("more rows than bytes");
    return 0;
}
