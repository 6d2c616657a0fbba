#pragma once
#include <functional>

class QWidget;

// Runs work on the GUI thread once window has been painted for the first time (at
// once, queued, if it has been already). Downloads, hidden windows and modules that
// nobody needs in order to see the window start here, so they never delay it. If the
// window is not painted within a second of the call (shown on another desktop, or
// never shown) the work runs anyway.
void AfterFirstPaint(QWidget &window, std::function<void()> work);

// Starts watching window for its first paint. AfterFirstPaint does it as well, but
// it may be called while the window's own events are being delivered (a Show, say),
// when no filter may be installed on it: windows that do so call this first.
void WatchFirstPaint(QWidget &window);
