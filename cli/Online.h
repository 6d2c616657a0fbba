#pragma once
#include "cli/Commands.h"

// The commands that go out to the network or to the history: update, fuel,
// history and backfill.
namespace Cli {

int RunOnline(const Request &request, const CommandLineEnvironment &environment, QTextStream &out, QTextStream &err);

} // namespace Cli
