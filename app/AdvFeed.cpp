/*
 * Takes the main window and attaches nothing to it.
 */
#include "app/Hooks.h"
#include "app/FormMain.h"

void InstallAdvertisement(TFormMain &form)
{
    Q_UNUSED(form);
}
