#include "calc/CalcBinding.h"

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

QString editName(int number)
{
    return QStringLiteral("bsSkinEdit") + QString::number(number);
}

// The free-market and bank tabs number their controls from two bases: the edits
// from b (the result boxes are b+22 to b+33, the amount edit b+34) and the radio
// groups from n (base group n, decimals group n+1, calculate button n+2).
CalcControlNames numberedTab(int b, int n)
{
    CalcControlNames names;
    names.amountEdit = editName(b + 34);
    names.baseGroup = QStringLiteral("bsSkinRadioGroup") + QString::number(n);
    names.decimalsGroup = QStringLiteral("bsSkinRadioGroup") + QString::number(n + 1);
    names.calculateButton = QStringLiteral("bsSkinSpeedButton") + QString::number(n + 2);
    for (int i = 0; i < 12; ++i)
        names.resultBoxes[std::size_t(i)] = editName(b + 22 + i);
    return names;
}

const std::array<CalcControlNames, CrossRates::CalcTabCount> &controlTable()
{
    static const std::array<CalcControlNames, CrossRates::CalcTabCount> table = [] {
        std::array<CalcControlNames, CrossRates::CalcTabCount> t;
        // On the central bank's tab the top box is "eur" although it shows the lira
        // row, and "tl" shows the euro: boxes go by position.
        t[0] = {QStringLiteral("EdInput"), QStringLiteral("RGCurrency"), QStringLiteral("RGDecimals"),
                QStringLiteral("BtnConvert"),
                {QStringLiteral("eur"), QStringLiteral("tl"), QStringLiteral("us"), QStringLiteral("sa"),
                 QStringLiteral("gb"), QStringLiteral("jp"), QStringLiteral("ch"), QStringLiteral("cA"),
                 QStringLiteral("no"), QStringLiteral("au"), QStringLiteral("dk"), QStringLiteral("se")}};
        t[1] = numberedTab(246, 15);   // Serbest Piyasa
        t[2] = numberedTab(211, 13);   // ŞekerBank
        t[3] = numberedTab(1, 1);      // AkBank
        t[4] = numberedTab(36, 3);     // İşBankası
        t[5] = numberedTab(71, 5);     // Garanti
        t[6] = numberedTab(106, 7);    // YapıKredi
        t[7] = numberedTab(281, 17);   // Ziraat
        t[8] = numberedTab(141, 9);    // TEB
        t[9] = numberedTab(316, 19);   // HalkBank
        t[10] = numberedTab(176, 11);  // VakıfBank
        t[11] = numberedTab(351, 21);  // FinansBank
        return t;
    }();
    return table;
}

void ShowCrossRates(TFormMain &form, const CalcControlNames &names,
                    const std::array<QString, CrossRates::CurrencyCount> &texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        form.control<TImageEdit>(names.resultBoxes[i])->setText(texts[i]);
}

void DimBaseResult(TFormMain &form, const CalcControlNames &names)
{
    const int base = form.control<TRadioGroup>(names.baseGroup)->itemIndex();
    for (int i = 0; i < CrossRates::CurrencyCount; ++i)
        form.control<TImageEdit>(names.resultBoxes[std::size_t(i)])->setEnabled(base != i);
}

} // namespace

const CalcControlNames &CalcControls(int calcTab)
{
    Q_ASSERT(calcTab >= 0 && calcTab < CrossRates::CalcTabCount);
    return controlTable()[std::size_t(calcTab)];
}

void CalcCrossRates(TFormMain &form, int calcTab)
{
    // The calculator writes widgets; runs never overlap because they all happen here.
    Q_ASSERT(QThread::currentThread() == form.thread());
    if (calcTab < 0 || calcTab >= CrossRates::CalcTabCount)
        return;
    const CrossRates::CalcTab &tab = CrossRates::CalcTabs[std::size_t(calcTab)];
    const CalcControlNames &names = CalcControls(calcTab);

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
        form.control<TRadioGroup>(names.baseGroup)->itemIndex(),
        form.control<TRadioGroup>(names.decimalsGroup)->itemIndex(),
        decimalSep, CrossRates::GroupSeparator(decimalSep));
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
        const CalcControlNames &names = CalcControls(calcTab);
        const auto run = [&form, calcTab] { CalcCrossRates(form, calcTab); };
        QObject::connect(form.control<TRadioGroup>(names.baseGroup), &TRadioGroup::itemClicked, &form, run);
        QObject::connect(form.control<TRadioGroup>(names.decimalsGroup), &TRadioGroup::itemClicked, &form, run);
        QObject::connect(form.control<QAbstractButton>(names.calculateButton), &QAbstractButton::clicked, &form,
                         run);
        new AmountKeyFilter(form.control<QLineEdit>(names.amountEdit), run);
    }
}
