// tarvena-cli: the program's updates, figures and calculator without a window.
#include "cli/Commands.h"
#include "core/store/RateStore.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

std::atomic<bool> g_stopAsked{false};

// Ctrl+C stops the runs under way, which leave the store as it was; the command
// then clears its progress line and ends. A second Ctrl+C ends the program at once.
void stop(int)
{
    g_stopAsked = true;
}

bool set(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

} // namespace

int main(int argc, char *argv[])
{
    static_assert(std::atomic<bool>::is_always_lock_free);
    struct sigaction action = {};
    action.sa_handler = stop;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvena"));
    UseProgramLocale();

    QTextStream out(stdout);
    QTextStream err(stderr);
    Cli::CommandLineEnvironment environment = Cli::CompiledEnvironment();
    environment.stopAsked = &g_stopAsked;
    environment.progress = ::isatty(STDERR_FILENO) == 1;
    // No escape sequence where it would show as litter: a dumb terminal, or a user
    // who asked for plain output.
    const char *term = std::getenv("TERM");
    environment.escapes = environment.progress && !set("NO_COLOR") && term && std::strcmp(term, "dumb") != 0;
    return Cli::Main(QCoreApplication::arguments().mid(1), environment, out, err);
}
