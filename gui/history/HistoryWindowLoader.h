#pragma once
#include <QStringList>

class QWidget;
class TFormMain;
struct WindowEnvironment;

// The history window ("Geçmiş") lives in a module of the program's own, so that
// Qt Charts is loaded when the window is first opened, never at start. The module
// exports one function of this type under HistoryWindowSymbol; the window it
// returns is a top-level child of parent, hides when closed and shows the history
// again each time it is shown.
using HistoryWindowFactory = QWidget *(*)(const WindowEnvironment &environment, QWidget *parent);
inline constexpr char HistoryWindowSymbol[] = "tarvena_history_window";

// Where the module is looked for: beside the program (a build folder), then in
// <libdir>/tarvena/ relative to it (installed).
QStringList DefaultHistoryModulePaths();

// Connects the "Araçlar" menu's "Geçmiş" (Ctrl+H): loads the module and builds the
// window at first use, then only shows and raises it. A module that cannot be
// loaded is said in a message box. modulePaths: empty for DefaultHistoryModulePaths().
void InstallHistoryWindow(TFormMain &form, const QStringList &modulePaths = {});
