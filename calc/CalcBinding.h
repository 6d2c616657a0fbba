#pragma once
#include <QString>
#include <array>

class TFormMain;

// The cross-rate calculation of currency tab calcTab (page order: 0 "TCMB",
// 1 "Serbest Piyasa", 2 "ŞekerBank", 3 "AkBank", 4 "İşBankası", 5 "Garanti",
// 6 "YapıKredi", 7 "Ziraat", 8 "TEB", 9 "HalkBank", 10 "VakıfBank", 11 "FinansBank").
// GUI thread only.
void CalcCrossRates(TFormMain &form, int calcTab);

// Names of the controls of one tab's calculator.
struct CalcControlNames
{
    QString amountEdit;
    QString baseGroup;
    QString decimalsGroup;
    QString calculateButton;
    std::array<QString, 12> resultBoxes;  // currency order, top to bottom
};
// calcTab in page order, as for CalcCrossRates.
const CalcControlNames &CalcControls(int calcTab);
