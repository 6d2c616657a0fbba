/*
 * Supplies InstallWorkers, which takes the main form and leaves it untouched.
 */
#include "app/Hooks.h"
#include "app/FormMain.h"

void InstallWorkers(TFormMain &form)
{
    Q_UNUSED(form);
}
