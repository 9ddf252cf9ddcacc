#pragma once

#include <string>
#include <utility>
#include <vector>

// A line printed after the run: "<name> <ratio>x <what>", from the mean real
// time of two benchmarks of the run.
struct RatioLine {
    std::string slower;
    std::string faster;
    std::string what;
};

// The ratios a benchmark program prints after its run.
std::vector<RatioLine>& Ratios();

// Runs the benchmarks the command line selects, then prints the ratios between them.
int RunBenchmarks(int argc, char** argv);
