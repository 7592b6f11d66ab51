#pragma once

// The memory floor of the benchmark: how fast this machine copies memory right now.

namespace Zelvane {

// Bytes per second that memcpy copies, best of several copies of a 64 MiB buffer, timed by the
// processor time of the calling thread like the benchmarks.
double MeasureMemcpyBandwidth();

} // namespace Zelvane
