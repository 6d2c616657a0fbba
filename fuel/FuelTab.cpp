/*
 * Gives the fuel tab hook a body that leaves the form untouched.
 */
#include "app/Hooks.h"
#include "app/FormMain.h"

void InstallFuelTab(TFormMain &form)
{
    Q_UNUSED(form);
}
