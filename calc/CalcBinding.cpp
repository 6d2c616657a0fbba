#include "app/Hooks.h"
#include "app/FormMain.h"

void InstallCalculators(TFormMain &form)
{
    Q_UNUSED(form);
}
