/*
 * Wires each currency tab's calculator to its controls and runs the cross-rate calculation on the
 * GUI thread. InstallCalculators connects a tab's base and decimals radio groups, its calculate
 * button and a key filter on its amount edit to one lambda that calls CalcCrossRates with that
 * tab's index. Each run reads the store afresh, turns the rates and the typed amount into twelve
 * result texts, writes them into the result boxes in order and disables the box of the chosen base
 * currency.
 */
#include "calc/CalcBinding.h"

#include "app/ControlTables.h"
#include "app/Controls.h"
#include "app/FormMain.h"
#include "app/Hooks.h"
#include "app/MessageBox.h"
#include "calc/AmountKeyFilter.h"
#include "calc/CrossRates.h"
#include "store/DecimalSeparator.h"
#include "store/RateStore.h"

#include <QAbstractButton>
#include <QThread>

#include <exception>

namespace {

void ShowCrossRates(TFormMain &form, const CurrencyTabControls &names,
                    const std::array<QString, CrossRates::CurrencyCount> &texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        form.control<TImageEdit>(names.resultBoxes[i])->setText(texts[i]);
}

// Every result box is enabled except the one whose index equals the checked base currency.
void DimBaseResult(TFormMain &form, const CurrencyTabControls &names)
{
    const int base = form.control<TRadioGroup>(names.currencyGroup)->itemIndex();
    for (int i = 0; i < CrossRates::CurrencyCount; ++i)
        form.control<TImageEdit>(names.resultBoxes[std::size_t(i)])->setEnabled(base != i);
}

} // namespace

void CalcCrossRates(TFormMain &form, int calcTab)
{
    // The calculator writes widgets; runs never overlap because they all happen here.
    Q_ASSERT(QThread::currentThread() == form.thread());
    // An index outside the tab table does nothing, which keeps both array lookups below in range.
    if (calcTab < 0 || calcTab >= CrossRates::CalcTabCount)
        return;
    const CrossRates::CalcTab &tab = CrossRates::CalcTabs[std::size_t(calcTab)];
    const CurrencyTabControls &names = CurrencyTabTable()[std::size_t(calcTab)];

    // Read afresh on every run, in one access to the file. A folder that cannot be
    // used safely counts as a missing store: the defaults serve.
    RateStoreSnapshot store;
    try {
        store = RateStore::Default().Snapshot();
    } catch (const std::exception &) {
    }
    const CrossRates::Rates rates = CrossRates::ReadRates(store, tab.section, tab.defaults);

    const QChar decimalSep = DecimalSeparator();
    const auto texts = CrossRates::ResultTexts(
        rates, form.control<QLineEdit>(names.amountEdit)->text(),
        form.control<TRadioGroup>(names.currencyGroup)->itemIndex(),
        form.control<TRadioGroup>(names.decimalsGroup)->itemIndex(),
        decimalSep, CrossRates::GroupSeparator(decimalSep));
    // Without texts the earlier results stay in the boxes untouched and only the warning is shown.
    if (!texts) {
        MessageBox::show(&form, QStringLiteral("Warning"), QStringLiteral("Yanlış Değer!"),
                         QMessageBox::Warning);
        return;
    }
    ShowCrossRates(form, names, *texts);
    DimBaseResult(form, names);
}

void InstallCalculators(TFormMain &form)
{
    for (int calcTab = 0; calcTab < CrossRates::CalcTabCount; ++calcTab) {
        const CurrencyTabControls &names = CurrencyTabTable()[std::size_t(calcTab)];
        // The lambda holds form by reference; passing &form as the context of each connect ties
        // the connections to the form's lifetime.
        const auto run = [&form, calcTab] { CalcCrossRates(form, calcTab); };
        QObject::connect(form.control<TRadioGroup>(names.currencyGroup), &TRadioGroup::itemClicked, &form, run);
        QObject::connect(form.control<TRadioGroup>(names.decimalsGroup), &TRadioGroup::itemClicked, &form, run);
        QObject::connect(form.control<QAbstractButton>(names.calcButton), &QAbstractButton::clicked, &form,
                         run);
        new AmountKeyFilter(form.control<QLineEdit>(names.amountEdit), run);
    }
}
