/*
 * Opens the user-scope native settings under fixed organization and application names.
 */
#include "gui/desktop/UserSettings.h"

QSettings UserSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarvena"), QStringLiteral("Tarvena"));
}
