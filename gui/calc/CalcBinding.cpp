/*
 * Runs the cross-rate calculators: each tab's model asks, a calculation reads the store afresh and
 * writes result texts back into that model. The instance path warns on a wrong amount and emits
 * `calculated` only on success. The static `Calculate` uses a given snapshot and stays silent.
 */
#include "gui/calc/CalcBinding.h"

#include "gui/model/SourceModel.h"
#include "core/calc/CrossRates.h"
#include "core/util/DecimalSeparator.h"
#include "core/store/RateStore.h"
#include "core/sources/Sources.h"

#include <QThread>

#include <exception>
#include <optional>

namespace {

// Uses the source's buy section with its `calcDefaults`; nullopt comes back when `ResultTexts`
// gives none, which the callers treat as a wrong amount.
std::optional<std::array<QString, CrossRates::CurrencyCount>> resultTexts(const SourceModel &model,
                                                                          const RateStoreSnapshot &store)
{
    const Sources::Source &source = Sources::At(model.source());
    const CrossRates::Rates rates = CrossRates::ReadRates(store, source.buySection(), source.calcDefaults);
    // The group separator is derived from the decimal one, so the two always differ.
    const QChar decimalSep = DecimalSeparator;
    return CrossRates::ResultTexts(rates, model.amount(), model.base(), model.decimals(), decimalSep,
                                   CrossRates::GroupSeparator(decimalSep));
}

} // namespace

Calculators::Calculators(SourceModels &models, std::function<QString()> storePath,
                         std::function<void(const QString &)> warn, QObject *parent)
    : QObject(parent)
    , m_models(models)
    , m_storePath(std::move(storePath))
    , m_warn(std::move(warn))
{
    // One connection per calculator tab; the captured index picks the model and the signal
    // argument.
    for (int calcTab = 0; calcTab < CrossRates::CalcTabCount; ++calcTab) {
        connect(&models.at(calcTab), &SourceModel::calculationAsked, this, [this, calcTab] {
            if (calculate(calcTab))
                emit calculated(calcTab);
        });
    }
}

bool Calculators::calculate(int calcTab)
{
    // Runs never overlap because they all happen on the window's thread.
    Q_ASSERT(QThread::currentThread() == thread());
    // An out-of-range tab fails without a warning.
    if (calcTab < 0 || calcTab >= CrossRates::CalcTabCount)
        return false;
    // Read afresh on every run, in one access to the file. A folder that cannot be
    // used safely counts as a missing store: the defaults serve.
    RateStoreSnapshot store;
    try {
        // On an exception `store` stays default-constructed, and that empty snapshot is passed on.
        store = RateStore(m_storePath()).Snapshot();
    } catch (const std::exception &) {
    }
    SourceModel &model = m_models.at(calcTab);
    const auto texts = resultTexts(model, store);
    if (!texts) {
        // Only this path warns; the static `Calculate` leaves old results in place instead.
        m_warn(QStringLiteral("Yanlış Değer!"));
        return false;
    }
    model.setResults(*texts);
    return true;
}

void Calculators::Calculate(SourceModel &model, const RateStoreSnapshot &store)
{
    if (const auto texts = resultTexts(model, store))
        model.setResults(*texts);
}
