#pragma once

// The memory floor of the benchmark: how fast this machine copies memory right now.

namespace Zelvane {

// Bytes per second that memcpy copies, best of several copies of a 64 MiB buffer, timed by the
// processor time of the calling thread like the benchmarks.
double MeasureMemcpyBandwidth();

// The bytes each run of the memcpy benchmark copies.
inline constexpr double MemcpyBenchmarkBytes = 64.0 * 1024 * 1024;
// Registers "memcpy/64MiB": one memcpy of MemcpyBenchmarkBytes per iteration, run among the other
// benchmarks like any of them, so that its median meets the same load of the machine as theirs.
void RegisterMemcpyBenchmark(char const* Name);

} // namespace Zelvane
