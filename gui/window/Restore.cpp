#include "gui/window/Restore.h"

#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/calc/CalcBinding.h"
#include "core/calc/CrossRates.h"
#include "core/store/DecimalSeparator.h"
#include "core/store/RateStore.h"
#include "core/store/Sources.h"

#include <QHash>
#include <QLabel>

#include <array>
#include <exception>

namespace {

constexpr std::size_t RowCount = RateRows;

// What one tab shows of the store: which section fills which column of its grid.
struct StoredTab
{
    QString sellSection;
    QString buySection;
    QString stampSection;
    QString label;                           // last-update label
    std::array<QString, RowCount> sellBoxes; // grid rows, top to bottom
    std::array<QString, RowCount> buyBoxes;
    bool gold = false;
};

std::array<StoredTab, 13> storedTabs()
{
    std::array<StoredTab, 13> tabs;
    for (std::size_t t = 0; t < tabs.size(); ++t) {
        const StoreSource &source = StoreSources()[t];
        tabs[t].sellSection = source.sellSection();
        tabs[t].buySection = source.buySection();
        tabs[t].stampSection = source.stamp.toString();
        if (t == GoldSource) {
            tabs[t].gold = true;
            tabs[t].label = QStringLiteral("bsSkinStdLabel144");
            for (std::size_t r = 0; r < RowCount; ++r) {
                tabs[t].sellBoxes[r] = GoldRows()[r].sellBox;
                tabs[t].buyBoxes[r] = GoldRows()[r].buyBox;
            }
        } else {
            const CurrencyTabControls &controls = CurrencyTabTable()[t];
            tabs[t].label = controls.lastUpdateLabel;
            tabs[t].sellBoxes = controls.sellBoxes;
            tabs[t].buyBoxes = controls.buyBoxes;
        }
    }
    return tabs;
}

// Keys of the grid rows, top to bottom.
const std::array<QString, RowCount> &currencyKeys()
{
    static const std::array<QString, RowCount> keys = [] {
        std::array<QString, RowCount> k;
        for (std::size_t r = 0; r < RowCount; ++r)
            k[r] = QString::fromUtf16(CrossRates::Currencies[r + 1].key);
        return k;
    }();
    return keys;
}

const std::array<QString, RowCount> &goldKeys()
{
    static const std::array<QString, RowCount> keys = {
        QStringLiteral("Ata Cumhuriyet"), QStringLiteral("Çeyrek Altın"), QStringLiteral("Gremse Altın"),
        QStringLiteral("Gram Altın (Has)"), QStringLiteral("Hamit Altın"), QStringLiteral("Reşat Altın"),
        QStringLiteral("Tam Altın"), QStringLiteral("Yarım Altın"), QStringLiteral("14 Ayar Altın"),
        QStringLiteral("18 Ayar Altın"), QStringLiteral("22 Ayar Bilezik")};
    return keys;
}

double restoreDefault(const StoredTab &tab, const QString &section, const QString &key)
{
    if (tab.gold && section == tab.buySection && key == u"Gram Altın (Has)")
        return 2.425;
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
    const std::array<StoredTab, 13> tabs = storedTabs();
    for (const StoredTab &tab : tabs) {
        const auto &keys = tab.gold ? goldKeys() : currencyKeys();
        const auto fill = [&](const QString &section, const std::array<QString, RowCount> &names) {
            for (std::size_t r = 0; r < RowCount; ++r) {
                const double value = store.ReadFloat(section, keys[r], restoreDefault(tab, section, keys[r]));
                const QString number = CrossRates::FormatFixed4(value, decimalSep);
                controls.get<TImageEdit>(names[r])->setText(number.isEmpty() ? number : number + suffix);
            }
        };
        fill(tab.sellSection, tab.sellBoxes);
        fill(tab.buySection, tab.buyBoxes);
    }

    // "TCMB", "Serbest Piyasa", "Garanti", "ŞekerBank", "AkBank", "İşBankası", … in page-order indexes.
    static constexpr int calcOrder[CrossRates::CalcTabCount] = {0, 1, 5, 2, 3, 4, 6, 7, 8, 9, 10, 11};
    for (const int calcTab : calcOrder) {
        const CurrencyTabControls &names = CurrencyTabTable()[std::size_t(calcTab)];
        controls.get<TRadioGroup>(names.currencyGroup)->setItemIndex(0);
        controls.get<TRadioGroup>(names.decimalsGroup)->setItemIndex(3);
        CalcCrossRates(form, calcTab);
    }

    for (const StoredTab &tab : tabs) {
        const QString date = store.ReadString(tab.stampSection, u"Tarih");
        const QString time = store.ReadString(tab.stampSection, u"Saat");
        controls.get<QLabel>(tab.label)->setText(QStringLiteral("Son Güncelleme Tarihi : ") + date
                                                    + QStringLiteral(" Saat : ") + time);
    }
}
