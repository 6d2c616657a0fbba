#include "gui/window/Shell.h"

#include <QApplication>
#include <QDesktopServices>

namespace {
Shell::OpenHook &openHook()
{
    static Shell::OpenHook h;
    return h;
}
Shell::BeepHook &beepHook()
{
    static Shell::BeepHook h;
    return h;
}
}

void Shell::setOpenHook(OpenHook hook)
{
    openHook() = std::move(hook);
}

void Shell::setBeepHook(BeepHook hook)
{
    beepHook() = std::move(hook);
}

bool Shell::open(const QUrl &url)
{
    // Addresses may come from an unauthenticated feed: never let one start a
    // local program or open a local file.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")
                           && scheme != QLatin1String("mailto")))
        return false;
    if (openHook())
        openHook()(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

void Shell::beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}
