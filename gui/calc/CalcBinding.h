#pragma once

class RateStoreSnapshot;
class TFormMain;
struct SheetFigures;

// The cross-rate calculation of currency tab calcTab (page order: 0 "TCMB",
// 1 "Serbest Piyasa", 2 "ŞekerBank", 3 "AkBank", 4 "İşBankası", 5 "Garanti",
// 6 "YapıKredi", 7 "Ziraat", 8 "TEB", 9 "HalkBank", 10 "VakıfBank", 11 "FinansBank").
// GUI thread only. A sheet not built yet gets the results in its figures.
void CalcCrossRates(TFormMain &form, int calcTab);
// The same into the figures of a sheet not built yet, from the given store.
void CalcCrossRates(SheetFigures &figures, int calcTab, const RateStoreSnapshot &store);

// The triggers and key filters of the twelve calculators, each set when its sheet is built.
void InstallCalculators(TFormMain &form);
