#pragma once
#include <QSettings>

// The user's choices (automatic updates, the tray's item), kept in
// ~/.config/Tarvena/Tarvena.conf whatever the application's names are; never in
// the rate store.
QSettings UserSettings();
