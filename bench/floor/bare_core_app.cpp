// The floor of a command-line program: a QCoreApplication that prints one line.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "{}\n";
    return 0;
}
