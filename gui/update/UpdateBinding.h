#pragma once

class TFormMain;

// The thirteen workers and their update buttons.
void InstallWorkers(TFormMain &form);
// First step of the window's destruction: waits for the runs still active.
void ReleaseWorkers(TFormMain &form);
