// The advertisement feed as the server could send it: any bytes as XML.
#include "FuzzCommon.h"

#include "core/adv/AdvFeedReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml = Fuzz::Bytes(data, size);
    AdvRandom random(quint32(size) * 2654435761u);
    const std::optional<AdvEntry> entry = ReadAdvEntry(xml, random);
    if (entry && entry->colour > 0xFFFFFFu)
        Fuzz::Fail("entry without a colour");
    // The two small readers on the first bytes as well.
    const QString head = QString::fromUtf8(xml.first(qMin<qsizetype>(xml.size(), 24)));
    if (const auto colour = ParseAdvColour(head); colour && *colour > 0xFFFFFFu)
        Fuzz::Fail("invalid colour accepted", head);
    ParseAdvStyle(head);
    return 0;
}
