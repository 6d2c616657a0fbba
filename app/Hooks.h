#pragma once

class TFormMain;
class TForm1;

// Each subsystem attaches its behaviour to the built window here.
void InstallCalculators(TFormMain &form);   // calc/: triggers and key filters of the 12 calculators
void InstallWorkers(TFormMain &form);       // update/: the 13 workers and their buttons
void ReleaseWorkers(TFormMain &form);       // update/: first step of the window's destruction: waits for active runs
void InstallFuelTab(TFormMain &form);       // fuel/: the fuel tab's button
void InstallAdvertisement(TFormMain &form); // app/: feed download on show, Timer1, link bar
void RestoreStoredRates(TFormMain &form);   // app/: start-up restore, last step of creation
void InstallMenuActions(TFormMain &form, TForm1 &form1); // app/: the "Hakkında" menu
