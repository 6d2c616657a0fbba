// The module the program loads when the history window is first opened, so that
// Qt Charts is never loaded at start.
#include "gui/history/HistoryWindowLoader.h"
#include "historywindow/HistoryWindow.h"

extern "C" Q_DECL_EXPORT QWidget *tarvena_history_window(const WindowEnvironment &environment, QWidget *parent)
{
    return new HistoryWindow(environment, parent);
}

// The loader and the module agree on the function's type.
static_assert(std::is_same_v<decltype(&tarvena_history_window), HistoryWindowFactory>);
