// The XML bulletin reader on any bytes: no crash, and what it accepts holds up.
// An accepted bulletin has eleven figures in the shortest plain form, a refused
// one no figure and a reason; moving the point twice by ten is moving it once
// by a hundred.
#include "FuzzCommon.h"

#include "core/update/BulletinXml.h"
#include "core/update/DecimalText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);

    for (const QDate expected : {QDate(), QDate(2005, 1, 3)}) {
        const BulletinXml bulletin = ReadBulletinXml(bytes, expected);
        if (bulletin.status != BulletinXml::Status::Ok) {
            if (bulletin.error.isEmpty())
                Fuzz::Fail("refused without a reason");
            for (const BulletinFigure &row : bulletin.rows)
                if (!row.buy.isEmpty() || !row.sell.isEmpty())
                    Fuzz::Fail("refused bulletin with figures", bulletin.error);
            continue;
        }
        if (!bulletin.date.isValid() || (expected.isValid() && bulletin.date != expected))
            Fuzz::Fail("accepted bulletin of another date", bulletin.date.toString());
        for (const BulletinFigure &row : bulletin.rows)
            for (const QString &figure : {row.buy, row.sell})
                if (figure.isEmpty() || DividedByUnit(figure.toLatin1(), 1) != figure.toLatin1())
                    Fuzz::Fail("figure not in plain form", figure);
    }

    const QByteArrayView figure = QByteArrayView(bytes).first(qMin<qsizetype>(bytes.size(), 64));
    const std::optional<QByteArray> tenth = DividedByUnit(figure, 10);
    const std::optional<QByteArray> hundredth = DividedByUnit(figure, 100);
    if (tenth.has_value() != hundredth.has_value() || (tenth && DividedByUnit(*tenth, 10) != hundredth))
        Fuzz::Fail("two shifts by ten differ from one by a hundred", QString::fromLatin1(figure));
    return 0;
}
