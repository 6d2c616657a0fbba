#include "gui/desktop/Shell.h"

bool Shell::open(const WindowEnvironment &environment, const QUrl &url)
{
    // Addresses may come from an unauthenticated feed: never let one start a
    // local program or open a local file.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")
                           && scheme != QLatin1String("mailto")))
        return false;
    if (environment.openUrl)
        environment.openUrl(url);
    return true;
}
