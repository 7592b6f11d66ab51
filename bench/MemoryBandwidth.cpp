/*
 * Times memcpy over 64 MiB buffers in two ways. MeasureMemcpyBandwidth runs its own rounds and
 * returns a rate, while RegisterMemcpyBenchmark leaves repetition and timing to Google Benchmark.
 * Both fill their buffers before the timed copies.
 */
#include "bench/MemoryBandwidth.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <memory>

namespace Zelvane {

namespace {

// Seconds of processor time this thread has used, as the benchmarks are timed.
double ThreadSeconds()
{
    // Processor time leaves out the spells when the thread is not running, so waiting for a core
    // does not lengthen a round.
    timespec Now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
}

} // namespace

double MeasureMemcpyBandwidth()
{
    constexpr std::size_t Bytes = std::size_t { 64 } << 20;
    constexpr int Rounds = 12;
    auto const Source = std::make_unique<unsigned char[]>(Bytes);
    auto const Target = std::make_unique<unsigned char[]>(Bytes);
    // Touch every page first, so that the copies time memory and not page faults.
    std::memset(Source.get(), 1, Bytes);
    std::memset(Target.get(), 2, Bytes);
    // Larger than a real round, so the first one replaces it.
    double Best = 1e30;
    for (int Round = 0; Round < Rounds; ++Round) {
        double const Start = ThreadSeconds();
        std::memcpy(Target.get(), Source.get(), Bytes);
        // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
        Best = std::min(Best, ThreadSeconds() - Start);
    }
    benchmark::DoNotOptimize(Target[Bytes / 2]);
    // A best round of 0.008 s gives 67108864 / 0.008, about 8.4e9 bytes per second.
    return double(Bytes) / Best;
}

benchmark::internal::Benchmark* RegisterMemcpyBenchmark(char const* Name)
{
    return benchmark::RegisterBenchmark(Name, [](benchmark::State& State) {
        auto const Bytes = static_cast<std::size_t>(MemcpyBenchmarkBytes);
        auto const Source = std::make_unique<unsigned char[]>(Bytes);
        auto const Target = std::make_unique<unsigned char[]>(Bytes);
        std::memset(Source.get(), 1, Bytes);
        std::memset(Target.get(), 2, Bytes);
        // Only this loop is timed, which keeps allocation and filling out of the result.
        for (auto _ : State) {
            std::memcpy(Target.get(), Source.get(), Bytes);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(Target[Bytes / 2]);
    });
}

} // namespace Zelvane
