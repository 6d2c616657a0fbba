#include "gui/window/Restore.h"

#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/calc/CalcBinding.h"
#include "core/calc/CrossRates.h"
#include "core/store/DecimalSeparator.h"
#include "core/store/RateStore.h"
#include "core/sources/Sources.h"

#include <QHash>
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

// The window's named controls from one walk through it: some three hundred
// searches of the whole window, one per control, cost more than the rest of the restore.
class WidgetsByName
{
public:
    explicit WidgetsByName(const QWidget &root)
    {
        for (QWidget *w : root.findChildren<QWidget *>()) {
            if (!w->objectName().isEmpty())
                m_widgets.insert(w->objectName(), w);
        }
    }
    template<class T>
    T *get(const QString &name) const
    {
        T *w = qobject_cast<T *>(m_widgets.value(name));
        Q_ASSERT_X(w, "RestoreStoredRates", qPrintable(name));
        return w;
    }

private:
    QHash<QString, QWidget *> m_widgets;
};

} // namespace

void RestoreStoredRates(TFormMain &form)
{
    // One access for everything shown here; a folder that cannot be used safely
    // shows the defaults and the start goes on.
    RateStoreSnapshot store;
    try {
        store = RateStore::Default().Snapshot();
    } catch (const std::exception &) {
    }

    const WidgetsByName controls(form);
    const QChar decimalSep = DecimalSeparator();
    const QString suffix = QStringLiteral("  TL");
    for (int source = 0; source < Sources::Count; ++source) {
        const SourceControls &names = ControlsOf(source);
        const auto fill = [&](bool buy, const std::array<QString, RowCount> &boxes) {
            const QString section = buy ? Sources::At(source).buySection() : Sources::At(source).sellSection();
            for (std::size_t r = 0; r < RowCount; ++r) {
                const double value = store.ReadFloat(section, Sources::ItemKey(source, int(r)),
                                                     restoreDefault(source, buy, int(r)));
                const QString number = CrossRates::FormatFixed4(value, decimalSep);
                controls.get<TImageEdit>(boxes[r])->setText(number.isEmpty() ? number : number + suffix);
            }
        };
        fill(false, names.sellBoxes);
        fill(true, names.buyBoxes);
    }

    // "TCMB", "Serbest Piyasa", "Garanti", "ŞekerBank", "AkBank", "İşBankası", … in page-order indexes.
    static constexpr int calcOrder[CrossRates::CalcTabCount] = {0, 1, 5, 2, 3, 4, 6, 7, 8, 9, 10, 11};
    for (const int calcTab : calcOrder) {
        const CurrencyTabControls &names = CurrencyTabTable()[std::size_t(calcTab)];
        controls.get<TRadioGroup>(names.currencyGroup)->setItemIndex(0);
        controls.get<TRadioGroup>(names.decimalsGroup)->setItemIndex(3);
        CalcCrossRates(form, calcTab);
    }

    for (int source = 0; source < Sources::Count; ++source) {
        const QString stamp = Sources::At(source).stamp();
        const QString date = store.ReadString(stamp, u"Tarih");
        const QString time = store.ReadString(stamp, u"Saat");
        controls.get<QLabel>(ControlsOf(source).stampLabel)
            ->setText(QStringLiteral("Son Güncelleme Tarihi : ") + date + QStringLiteral(" Saat : ") + time);
    }
}
