#pragma once

class QWidget;

// Start-up measurement hook (bench/bench_startup). With TARVENA_EXIT_WHEN_SHOWN=1 in
// the environment the program ends right after the first paint of its main window
// and prints one line on stdout:
//
//   shown <CLOCK_MONOTONIC in ns> <peak resident memory (VmHWM) in KiB>
//
// The starter subtracts its own reading of the same clock taken before the start;
// the kernel's own start stamp is only good to 10 ms. Nothing is written, and the
// advertisement feed is asked of a closed local port instead of its server.
bool StartupProbeRequested();

// Arms the hook for window; call before it is shown. Does nothing unless requested.
void ExitWhenShown(QWidget &window);
