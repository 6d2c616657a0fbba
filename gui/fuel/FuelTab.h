#pragma once

class TFormMain;

// The fuel tab's update button.
void InstallFuelTab(TFormMain &form);
