/*
 * Takes the main and supporters windows and attaches nothing to either.
 */
#include "app/FormMain.h"
#include "app/Hooks.h"
#include "app/Unit1.h"

void InstallMenuActions(TFormMain &form, TForm1 &form1)
{
    Q_UNUSED(form);
    Q_UNUSED(form1);
}
