// tarvena-cli: the program's updates, figures and calculator without a window.
#include "cli/Commands.h"
#include "core/store/RateStore.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvena"));
    UseProgramLocale();

    QTextStream out(stdout);
    QTextStream err(stderr);
    Cli::Environment environment = Cli::CompiledEnvironment();
    environment.progress = ::isatty(STDERR_FILENO) == 1;
    return Cli::Main(QCoreApplication::arguments().mid(1), environment, out, err);
}
