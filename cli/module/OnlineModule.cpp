// The module tarvena-cli loads for the commands that need the network or the
// history, so that the others never load those libraries.
#include "cli/Online.h"

extern "C" Q_DECL_EXPORT int tarvena_cli_run_online(const Cli::Request &request, const Cli::CommandLineEnvironment &environment,
                                                    QTextStream &out, QTextStream &err)
{
    return Cli::RunOnline(request, environment, out, err);
}
