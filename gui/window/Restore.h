#pragma once

class TFormMain;

// The start-up restore of the stored figures, the last step of the window's creation.
void RestoreStoredRates(TFormMain &form);
