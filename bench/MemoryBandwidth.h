#pragma once

// The memory floor of the benchmark: how fast this machine copies memory right now.

#include <benchmark/benchmark.h>

namespace Zelvane {

// Bytes per second that memcpy copies, best of several copies of a 64 MiB buffer, timed by the
// processor time of the calling thread like the benchmarks.
double MeasureMemcpyBandwidth();

// The bytes each run of the memcpy benchmark copies.
inline constexpr double MemcpyBenchmarkBytes = 64.0 * 1024 * 1024;
// Registers Name: one memcpy of MemcpyBenchmarkBytes per iteration, to be run among the other
// benchmarks like any of them, so that its median meets the same load of the machine as theirs.
benchmark::internal::Benchmark* RegisterMemcpyBenchmark(char const* Name);

} // namespace Zelvane
