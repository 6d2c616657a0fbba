#include "gui/window/Restore.h"

#include "gui/window/ControlTables.h"
#include "gui/window/FormMain.h"
#include "gui/window/SheetFigures.h"
#include "gui/window/Widgets.h"
#include "gui/calc/CalcBinding.h"
#include "core/calc/CrossRates.h"
#include "core/store/DecimalSeparator.h"
#include "core/store/NumberSyntax.h"
#include "core/store/RateStore.h"
#include "core/sources/Sources.h"

#include <QLabel>

#include <array>
#include <exception>

namespace {

constexpr std::size_t RowCount = RateRows;

double restoreDefault(int source, bool buy, int row)
{
    if (source == Sources::Gold && buy && Sources::ItemKey(source, row) == u"Gram Altın (Has)")
        return Sources::GoldGramRestoreDefault;
    return 0;
}

} // namespace

void RestoreStoredRates(TFormMain &form)
{
    // One access for everything shown here. A folder that cannot be used safely, or
    // a store that is there but cannot be read, shows the defaults and the start
    // goes on, but every tab's line says why: zeros are not the stored figures.
    RateStoreSnapshot store;
    QString unreadable;
    try {
        store = RateStore::Default().CheckedSnapshot();
    } catch (const std::exception &e) {
        unreadable = QString::fromUtf8(e.what());
    }

    const QChar decimalSep = DecimalSeparator();
    const QString suffix = QStringLiteral("  TL");
    for (int source = 0; source < Sources::Count; ++source) {
        SheetFigures &figures = form.figures(source);
        const auto fill = [&](bool buy, std::array<QString, RowCount> &texts) {
            const QString section = buy ? Sources::At(source).buySection() : Sources::At(source).sellSection();
            for (std::size_t r = 0; r < RowCount; ++r) {
                // A stored figure shows as it was stored, every digit, as right
                // after its update; anything else the default, as the window always has.
                const QString stored = store.ReadString(section, Sources::ItemKey(source, int(r))).trimmed();
                if (IsPlainPositiveDecimal(stored)) {
                    texts[r] = stored + suffix;
                    continue;
                }
                const double value = store.ReadFloat(section, Sources::ItemKey(source, int(r)),
                                                     restoreDefault(source, buy, int(r)));
                const QString number = CrossRates::FormatFixed4(value, decimalSep);
                texts[r] = number.isEmpty() ? number : number + suffix;
            }
        };
        fill(false, figures.sell);
        fill(true, figures.buy);
        const QString stamp = Sources::At(source).stamp();
        figures.stamp = QStringLiteral("Son Güncelleme Tarihi : ") + store.ReadString(stamp, u"Tarih")
                        + QStringLiteral(" Saat : ") + store.ReadString(stamp, u"Saat");
        if (!unreadable.isEmpty())
            figures.failure = unreadable;
    }

    // The twelve calculators from the same snapshot.
    for (int calcTab = 0; calcTab < CrossRates::CalcTabCount; ++calcTab) {
        SheetFigures &figures = form.figures(calcTab);
        figures.base = 0;
        figures.decimals = 3;
        CalcCrossRates(figures, calcTab, store);
    }

    for (int source = 0; source < Sources::Count; ++source) {
        if (form.isSheetBuilt(source))
            ShowSheetFigures(form, source);
    }
}

void ShowSheetFigures(TFormMain &form, int source)
{
    const SheetFigures &figures = form.figures(source);
    const SourceControls &names = ControlsOf(source);
    for (std::size_t r = 0; r < RowCount; ++r) {
        auto *sell = form.control<TImageEdit>(names.sellBoxes[r]);
        auto *buy = form.control<TImageEdit>(names.buyBoxes[r]);
        sell->setText(figures.sell[r]);
        buy->setText(figures.buy[r]);
        sell->setRightImage(figures.trend[r]);
        buy->setRightImage(figures.trend[r]);
    }
    form.control<QLabel>(names.stampLabel)->setText(figures.stamp);
    form.control<QLabel>(FailureLineName(source))->setText(figures.failure);
    if (source >= Sources::CurrencySourceCount)
        return;

    const CurrencyTabControls &tab = CurrencyTabTable()[std::size_t(source)];
    form.control<QLineEdit>(tab.amountEdit)->setText(figures.amount);
    form.control<TRadioGroup>(tab.currencyGroup)->setItemIndex(figures.base);
    form.control<TRadioGroup>(tab.decimalsGroup)->setItemIndex(figures.decimals);
    if (!figures.calculated)
        return;
    for (std::size_t i = 0; i < figures.results.size(); ++i) {
        auto *result = form.control<TImageEdit>(tab.resultBoxes[i]);
        result->setText(figures.results[i]);
        result->setEnabled(figures.base != int(i));
    }
}
