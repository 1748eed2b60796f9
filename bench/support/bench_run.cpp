/*
 * Runs the selected benchmarks once Initialize has taken its own flags out of argv, leaving only
 * unknown ones to reject.
 */
#include "bench_run.h"

#include <benchmark/benchmark.h>

int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
