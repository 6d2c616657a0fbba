#pragma once
#include "gui/window/ControlTables.h"

#include <QString>

#include <array>

// What a rate or gold sheet shows, kept for a sheet that is not built yet: the
// restore and the runs write here, and the sheet starts from it when built. Once
// a sheet is built its controls hold the figures and this is no longer read.
struct SheetFigures
{
    std::array<QString, RateRows> sell;
    std::array<QString, RateRows> buy;
    std::array<int, RateRows> trend = filled(-1); // picture at the right of both boxes of the row
    QString stamp;
    QString failure; // the last update's failure, empty after a good one

    // The calculator of a currency sheet.
    QString amount = QStringLiteral("1");
    int base = -1;     // currency group; -1 nothing chosen
    int decimals = -1; // decimals group
    bool calculated = false;
    std::array<QString, Currencies> results;

private:
    static std::array<int, RateRows> filled(int value)
    {
        std::array<int, RateRows> a;
        a.fill(value);
        return a;
    }
};

class TFormMain;

// The figures of a source onto its built sheet: boxes, pictures, stamp, the
// calculator's choices and results (the chosen currency's result greyed).
void ShowSheetFigures(TFormMain &form, int source);
