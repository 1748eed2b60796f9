// The main of the benchmarks that measure widgets: they need a QApplication, which the shared main
// cannot be (it also runs where no display is wanted).
#include "bench_run.h"

#include "base/log/console_output.h"

#include <QApplication>

int main(int argc, char **argv)
{
    const hl::ConsoleOutput consoleOutput;
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
