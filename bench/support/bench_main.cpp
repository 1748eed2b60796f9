// The one main of every benchmark: benchmarks of Qt code need an application object (event loop,
// network, child processes), and the others do not mind one.
#include "bench_run.h"

#include "base/log/console_output.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    const hl::ConsoleOutput consoleOutput;
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
