#include "gui/calc/CalcBinding.h"

#include "gui/window/ControlTables.h"
#include "gui/window/Widgets.h"
#include "gui/window/FormMain.h"
#include "gui/window/MessageBox.h"
#include "gui/calc/AmountKeyFilter.h"
#include "core/calc/CrossRates.h"
#include "core/store/DecimalSeparator.h"
#include "core/store/RateStore.h"
#include "core/sources/Sources.h"

#include <QAbstractButton>
#include <QThread>

#include <exception>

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
        for (std::size_t t = 0; t < tabs.size(); ++t) {
            const CurrencyTabControls &names = CurrencyTabTable()[t];
            tabs[t].amount = form.control<QLineEdit>(names.amountEdit);
            tabs[t].base = form.control<TRadioGroup>(names.currencyGroup);
            tabs[t].decimals = form.control<TRadioGroup>(names.decimalsGroup);
            for (std::size_t i = 0; i < tabs[t].results.size(); ++i)
                tabs[t].results[i] = form.control<TImageEdit>(names.resultBoxes[i]);
        }
    }
    static QString name() { return QStringLiteral("calcWidgetTable"); }
    static const CalcWidgets &of(TFormMain &form, int calcTab)
    {
        auto *table = static_cast<CalcWidgetTable *>(
            form.findChild<QObject *>(name(), Qt::FindDirectChildrenOnly));
        if (!table)
            table = new CalcWidgetTable(form);
        return table->tabs[std::size_t(calcTab)];
    }

    std::array<CalcWidgets, CrossRates::CalcTabCount> tabs;
};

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
    const Sources::Source &source = Sources::At(calcTab);
    const CalcWidgets &w = CalcWidgetTable::of(form, calcTab);

    // Read afresh on every run, in one access to the file. A folder that cannot be
    // used safely counts as a missing store: the defaults serve.
    RateStoreSnapshot store;
    try {
        store = RateStore::Default().Snapshot();
    } catch (const std::exception &) {
    }
    const CrossRates::Rates rates =
        CrossRates::ReadRates(store, source.buySection(), source.calcDefaults);

    const QChar decimalSep = DecimalSeparator();
    const auto texts = CrossRates::ResultTexts(rates, w.amount->text(), w.base->itemIndex(),
                                               w.decimals->itemIndex(), decimalSep,
                                               CrossRates::GroupSeparator(decimalSep));
    if (!texts) {
        MessageBox::show(form.environment(), &form, QStringLiteral("Warning"), QStringLiteral("Yanlış Değer!"),
                         QMessageBox::Warning);
        return;
    }
    ShowCrossRates(w, *texts);
    DimBaseResult(w);
}

void InstallCalculators(TFormMain &form)
{
    for (int calcTab = 0; calcTab < CrossRates::CalcTabCount; ++calcTab) {
        const CalcWidgets &w = CalcWidgetTable::of(form, calcTab);
        const auto run = [&form, calcTab] { CalcCrossRates(form, calcTab); };
        QObject::connect(w.base, &TRadioGroup::itemClicked, &form, run);
        QObject::connect(w.decimals, &TRadioGroup::itemClicked, &form, run);
        const QString button = CurrencyTabTable()[std::size_t(calcTab)].calcButton;
        QObject::connect(form.control<QAbstractButton>(button), &QAbstractButton::clicked, &form, run);
        new AmountKeyFilter(w.amount, run);
    }
}
