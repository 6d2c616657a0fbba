#include "gui/calc/CalcBinding.h"

#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/window/MessageBox.h"
#include "gui/window/SheetFigures.h"
#include "gui/calc/AmountKeyFilter.h"
#include "core/calc/CrossRates.h"
#include "core/store/DecimalSeparator.h"
#include "core/store/RateStore.h"
#include "core/sources/Sources.h"

#include <QAbstractButton>
#include <QThread>

#include <exception>
#include <optional>

namespace {

// The widgets of one calculator, found by name once: a search of the whole
// window for each of them would cost more than the calculation itself.
struct CalcWidgets
{
    QLineEdit *amount = nullptr;
    TRadioGroup *base = nullptr;
    TRadioGroup *decimals = nullptr;
    std::array<TImageEdit *, CrossRates::CurrencyCount> results{};
};

class CalcWidgetTable final : public QObject
{
public:
    explicit CalcWidgetTable(TFormMain &form)
        : QObject(&form)
    {
        setObjectName(name());
    }
    static QString name() { return QStringLiteral("calcWidgetTable"); }
    // Looked up when first needed: asking for them builds the tab's sheet.
    static const CalcWidgets &of(TFormMain &form, int calcTab)
    {
        auto *table = static_cast<CalcWidgetTable *>(
            form.findChild<QObject *>(name(), Qt::FindDirectChildrenOnly));
        if (!table)
            table = new CalcWidgetTable(form);
        CalcWidgets &w = table->tabs[std::size_t(calcTab)];
        if (!w.amount) {
            const CurrencyTabControls &names = CurrencyTabTable()[std::size_t(calcTab)];
            w.amount = form.control<QLineEdit>(names.amountEdit);
            w.base = form.control<TRadioGroup>(names.currencyGroup);
            w.decimals = form.control<TRadioGroup>(names.decimalsGroup);
            for (std::size_t i = 0; i < w.results.size(); ++i)
                w.results[i] = form.control<TImageEdit>(names.resultBoxes[i]);
        }
        return w;
    }

    std::array<CalcWidgets, CrossRates::CalcTabCount> tabs;
};

RateStoreSnapshot readStore()
{
    // Read afresh on every run, in one access to the file. A folder that cannot be
    // used safely counts as a missing store: the defaults serve.
    RateStoreSnapshot store;
    try {
        store = RateStore::Default().Snapshot();
    } catch (const std::exception &) {
    }
    return store;
}

std::optional<std::array<QString, CrossRates::CurrencyCount>>
resultTexts(int calcTab, const RateStoreSnapshot &store, const QString &amount, int base, int decimals)
{
    const Sources::Source &source = Sources::At(calcTab);
    const CrossRates::Rates rates = CrossRates::ReadRates(store, source.buySection(), source.calcDefaults);
    const QChar decimalSep = DecimalSeparator();
    return CrossRates::ResultTexts(rates, amount, base, decimals, decimalSep, CrossRates::GroupSeparator(decimalSep));
}

void ShowCrossRates(const CalcWidgets &w, const std::array<QString, CrossRates::CurrencyCount> &texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        w.results[i]->setText(texts[i]);
}

void DimBaseResult(const CalcWidgets &w)
{
    const int base = w.base->itemIndex();
    for (int i = 0; i < CrossRates::CurrencyCount; ++i)
        w.results[std::size_t(i)]->setEnabled(base != i);
}

} // namespace

void CalcCrossRates(TFormMain &form, int calcTab)
{
    // The calculator writes widgets; runs never overlap because they all happen here.
    Q_ASSERT(QThread::currentThread() == form.thread());
    if (calcTab < 0 || calcTab >= CrossRates::CalcTabCount)
        return;
    if (!form.isSheetBuilt(calcTab)) {
        CalcCrossRates(form.figures(calcTab), calcTab, readStore());
        return;
    }
    const CalcWidgets &w = CalcWidgetTable::of(form, calcTab);
    const auto texts = resultTexts(calcTab, readStore(), w.amount->text(), w.base->itemIndex(), w.decimals->itemIndex());
    if (!texts) {
        MessageBox::show(form.environment(), &form, QStringLiteral("Warning"), QStringLiteral("Yanlış Değer!"),
                         QMessageBox::Warning);
        return;
    }
    ShowCrossRates(w, *texts);
    DimBaseResult(w);
}

void CalcCrossRates(SheetFigures &figures, int calcTab, const RateStoreSnapshot &store)
{
    // The amount of a sheet not built yet is the one it starts with, always a number.
    if (const auto texts = resultTexts(calcTab, store, figures.amount, figures.base, figures.decimals)) {
        figures.results = *texts;
        figures.calculated = true;
    }
}

void InstallCalculators(TFormMain &form)
{
    form.onSheetBuilt([&form](int calcTab) {
        if (calcTab >= CrossRates::CalcTabCount)
            return;
        const CalcWidgets &w = CalcWidgetTable::of(form, calcTab);
        const auto run = [&form, calcTab] { CalcCrossRates(form, calcTab); };
        QObject::connect(w.base, &TRadioGroup::itemClicked, &form, run);
        QObject::connect(w.decimals, &TRadioGroup::itemClicked, &form, run);
        const QString button = CurrencyTabTable()[std::size_t(calcTab)].calcButton;
        QObject::connect(form.control<QAbstractButton>(button), &QAbstractButton::clicked, &form, run);
        new AmountKeyFilter(w.amount, run);
    });
}
