#pragma once

class TFormMain;

// The cross-rate calculation of currency tab calcTab (page order: 0 "TCMB",
// 1 "Serbest Piyasa", 2 "ŞekerBank", 3 "AkBank", 4 "İşBankası", 5 "Garanti",
// 6 "YapıKredi", 7 "Ziraat", 8 "TEB", 9 "HalkBank", 10 "VakıfBank", 11 "FinansBank").
// GUI thread only.
void CalcCrossRates(TFormMain &form, int calcTab);

// The triggers and key filters of the twelve calculators.
void InstallCalculators(TFormMain &form);
