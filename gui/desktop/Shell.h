#pragma once
#include "gui/desktop/WindowEnvironment.h"

#include <QUrl>

// What the program hands to the desktop, through the window's environment.
namespace Shell {
// Opens http, https and mailto addresses with the desktop's handler; anything
// else (a local file, a program) is refused and nothing happens. Failures are silent.
// Returns whether the address was handed on.
bool open(const WindowEnvironment &environment, const QUrl &url);
}
