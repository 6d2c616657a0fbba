#pragma once
#include <QUrl>
#include <functional>

// What the program hands to the desktop: opening addresses and the default beep.
// Tests install hooks to see what would be opened or heard.
namespace Shell {
using OpenHook = std::function<void(const QUrl &url)>;
using BeepHook = std::function<void()>;
void setOpenHook(OpenHook hook);
void setBeepHook(BeepHook hook);

// Opens http, https and mailto addresses with the desktop's handler; anything
// else (a local file, a program) is refused and nothing happens. Failures are silent.
// Returns whether the address was handed on.
bool open(const QUrl &url);
void beep();
}
