#pragma once

class TFormMain;

// The thirteen workers and their update buttons.
void InstallWorkers(TFormMain &form);
// First step of the window's destruction: waits for the runs still active.
void ReleaseWorkers(TFormMain &form);

class QString;
// End-to-end tests point the real buttons at a loopback server. Empty texts
// restore the compiled-in hosts.
void SetUpdateHostsForTesting(const QString &rate, const QString &tcmb, const QString &gold);
