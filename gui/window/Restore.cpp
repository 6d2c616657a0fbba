#include "gui/window/Restore.h"

#include "gui/calc/CalcBinding.h"
#include "gui/model/SourceModel.h"
#include "core/calc/CrossRates.h"
#include "core/util/DecimalSeparator.h"
#include "core/util/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/sources/Sources.h"

#include <array>
#include <exception>

namespace {

constexpr std::size_t RowCount = SourceModel::Rows;

double restoreDefault(int source, bool buy, int row)
{
    if (source == Sources::Gold && buy && Sources::ItemKey(source, row) == u"Gram Altın (Has)")
        return Sources::GoldGramRestoreDefault;
    return 0;
}

} // namespace

void RestoreStoredRates(SourceModels &models, const std::function<QString()> &storePath)
{
    // One access for everything shown here. A folder that cannot be used safely, or
    // a store that is there but cannot be read, shows the defaults and the start
    // goes on, but every tab's line says why: zeros are not the stored figures.
    RateStoreSnapshot store;
    QString unreadable;
    try {
        store = RateStore(storePath()).CheckedSnapshot();
    } catch (const std::exception &e) {
        unreadable = QString::fromUtf8(e.what());
    }

    const QChar decimalSep = DecimalSeparator;
    const QString suffix = QStringLiteral("  TL");
    for (int source = 0; source < Sources::Count; ++source) {
        SourceModel &model = models.at(source);
        SourceModel::Grid rows;
        const auto fill = [&](bool buy) {
            const QString section = buy ? Sources::At(source).buySection() : Sources::At(source).sellSection();
            for (std::size_t r = 0; r < RowCount; ++r) {
                QString &text = buy ? rows[r].buy : rows[r].sell;
                // A stored figure shows as it was stored, every digit, as right
                // after its update; anything else the default, as the window always has.
                const QString stored = store.ReadString(section, Sources::ItemKey(source, int(r))).trimmed();
                if (IsPlainPositiveDecimal(stored)) {
                    text = stored + suffix;
                    continue;
                }
                const double value = store.ReadFloat(section, Sources::ItemKey(source, int(r)),
                                                     restoreDefault(source, buy, int(r)));
                const QString number = CrossRates::FormatFixed4(value, decimalSep);
                text = number.isEmpty() ? number : number + suffix;
            }
        };
        fill(false);
        fill(true);
        model.setRows(rows);
        const QString stamp = Sources::At(source).stampSectionName();
        model.setStamp(QStringLiteral("Son Güncelleme Tarihi : ") + store.ReadString(stamp, u"Tarih")
                       + QStringLiteral(" Saat : ") + store.ReadString(stamp, u"Saat"));
        if (!unreadable.isEmpty())
            model.setFailure(unreadable);
    }

    // The twelve calculators from the same snapshot.
    for (int calcTab = 0; calcTab < CrossRates::CalcTabCount; ++calcTab) {
        SourceModel &model = models.at(calcTab);
        model.setBase(0);
        model.setDecimals(3);
        Calculators::Calculate(model, store);
    }
}
