#include "app/Hooks.h"
#include "app/FormMain.h"

void RestoreStoredRates(TFormMain &form)
{
    Q_UNUSED(form);
}
