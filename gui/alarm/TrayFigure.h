#pragma once
#include <QString>

class RateStoreSnapshot;

// The item whose last figures the tray icon's tooltip carries: a source and a row
// of its sheet. Kept in the user's configuration (~/.config/Tarvena/), never in
// the rate store.
struct TrayPick
{
    int source = 0; // the central bank
    int row = 1;    // the dollar
    bool operator==(const TrayPick &) const = default;
};

TrayPick LoadTrayPick();
void SaveTrayPick(TrayPick pick);

// The item's Turkish name ("ABD Doları", "Çeyrek Altın").
QString TrayItemName(int source, int row);
// "Tarvena\nT.C. Merkez Bankası, ABD Doları\nalış 42,1234 · satış 42,3456 (13.12.2026 14:05)".
QString TrayToolTip(const RateStoreSnapshot &store, TrayPick pick);
