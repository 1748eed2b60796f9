#pragma once

// Runs the benchmarks the command line selects, once the main has made its application object.
// Returns the process's exit code: 1 for an argument the benchmark library does not know.
int runBenchmarks(int &argc, char **argv);
