#include "app/Hooks.h"
#include "app/FormMain.h"

void InstallCalculators(TFormMain &form)
{
    Q_UNUSED(form);
}

#include "calc/CalcBinding.h"

void CalcCrossRates(TFormMain &form, int calcTab)
{
    Q_UNUSED(form);
    Q_UNUSED(calcTab);
}
