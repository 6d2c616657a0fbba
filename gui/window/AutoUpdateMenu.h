#pragma once

class QMenu;
class QWidget;
class TFormMain;
class UpdateBinding;

// "Otomatik Güncelle" (Alt+O in "Araçlar"): "5 dakika", "15 dakika", "30 dakika",
// "60 dakika" and "Kapalı", one checked at a time (OtoGuncelle5 … OtoGuncelleKapali).
void AddAutoUpdateMenu(QMenu &tools, QWidget &owner);

// The schedule behind that menu on the window's runs: the saved choice checked
// and followed from the start, a new one saved; every currency tab and gold in
// turn, the fuel tab never. Stops with the window's close.
void InstallAutoUpdate(TFormMain &form, UpdateBinding &updates);
