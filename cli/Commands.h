#pragma once
#include "cli/CommandLine.h"
#include "core/Environment.h"

#include <QString>
#include <QTextStream>

#include <atomic>
#include <functional>

// The commands of tarvena-cli on the core: the same runs, store and arithmetic as
// the window, printed instead of shown.
namespace Cli {

// StoreUnusable: the rate store, or for history and backfill the history.
// Interrupted: Ctrl+C, as shells count it (128 + SIGINT).
enum ExitStatus { Success = 0, SourceFailed = 1, UsageError = 2, StoreUnusable = 3, Interrupted = 130 };

// The program's hosts and time-outs, and what the command line adds to them.
struct CommandLineEnvironment : ::Environment
{
    QString storePath;  // empty: Kurlar.INI in the program's temporary folder
    QString historyPath;  // empty: History::DefaultPath()
    bool progress = false;  // a progress line on the error stream during updates
    bool escapes = false;   // the error stream is a terminal that takes escape sequences
    QDate today;        // empty: the system's date
    // Raised by Ctrl+C (from the signal handler, hence a lock-free flag); the runs
    // under way are asked to stop. Null: nothing stops them.
    const std::atomic<bool> *stopAsked = nullptr;
    // Shows a fired alarm on the desktop; false when nobody took it. Empty: the
    // desktop's notification service (SendDesktopNotification).
    std::function<bool(const QString &summary, const QString &body)> notify;
};

inline bool stopAsked(const CommandLineEnvironment &environment)
{
    return environment.stopAsked && environment.stopAsked->load();
}

// The hosts compiled into the program, the store in the temporary folder.
CommandLineEnvironment CompiledEnvironment();

// Runs a parsed request; messages for people go to err, in Turkish.
int Run(const Request &request, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err);

// The whole program: parse args (without the program's name), run, report.
int Main(const QStringList &args, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err);

// The commands that need the network or the history (update, fuel, history,
// backfill). The program loads them from a module of its own at their first use;
// tests and benchmarks that link them set them here.
using OnlineRunner = int (*)(const Request &, const CommandLineEnvironment &, QTextStream &, QTextStream &);
void SetOnlineRunner(OnlineRunner runner);
// The runner of the module at path; nullptr (and why in error) when it cannot be loaded.
OnlineRunner LoadOnlineModule(const QString &path, QString *error);

// The bulletin an update asks for when no date is given: today's, or on a weekend
// the last Friday's, as bulletins come out on weekdays only.
QDate DefaultBulletinDate(QDate today);

} // namespace Cli
