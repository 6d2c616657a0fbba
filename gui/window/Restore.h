#pragma once

class TFormMain;

// The start-up restore of the stored figures, the last step of the window's creation:
// one read of the store into the figures of every sheet and the twelve calculations
// from it; the sheets built already show them at once, the others when built.
void RestoreStoredRates(TFormMain &form);
