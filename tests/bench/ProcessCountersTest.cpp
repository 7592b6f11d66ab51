// The process's performance counters: every thread counted, those there before the counters and
// those started after, and a reason instead of counts where the kernel counts nothing. Hardware
// counters are missing on many machines (virtual ones above all), so the counting is checked with
// the kernel's task clock, a software event every kernel with perf_event_open counts.

#include "bench/ProcessCounters.h"

#include <linux/perf_event.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <ctime>
#include <thread>

namespace Zelvane {
namespace {

double ThreadCpuSeconds()
{
    timespec Now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) / 1e9;
}

double ProcessCpuSeconds()
{
    rusage Usage {};
    getrusage(RUSAGE_SELF, &Usage);
    return static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec)
        + static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
}

// Runs on the calling thread until it has used Seconds of processor time; returns what it used.
double Spin(double Seconds)
{
    double const Start = ThreadCpuSeconds();
    volatile unsigned Sink = 0;
    while (ThreadCpuSeconds() - Start < Seconds)
        for (unsigned Index = 0; Index < 10000; ++Index)
            Sink = Sink + Index;
    return ThreadCpuSeconds() - Start;
}

TCounterEvent const TaskClock { PERF_TYPE_SOFTWARE, PERF_COUNT_SW_TASK_CLOCK, "task-clock" };
TCounterEvent const CpuClock { PERF_TYPE_SOFTWARE, PERF_COUNT_SW_CPU_CLOCK, "cpu-clock" };

TEST(ProcessCounters, CountEveryThreadThereBeforeAndStartedAfter)
{
    std::atomic<bool> Go = false;
    double BeforeSeconds = 0;
    double AfterSeconds = 0;
    // There when the counters open, it runs only once they count.
    std::thread Before([&] {
        while (!Go.load())
            std::this_thread::yield();
        BeforeSeconds = Spin(0.08);
    });
    double const ProcessBefore = ProcessCpuSeconds();
    TProcessCounters const Counters({ TaskClock, CpuClock });
    if (!Counters.Unavailable().empty()) {
        Go = true;
        Before.join();
        GTEST_SKIP() << "perf_event_open refuses even a software event here: " << Counters.Unavailable();
    }
    Go = true;
    std::thread After([&] { AfterSeconds = Spin(0.08); });
    Before.join();
    After.join();
    std::optional<std::vector<std::uint64_t>> const Counts = Counters.Read();
    double const Process = ProcessCpuSeconds() - ProcessBefore;
    ASSERT_TRUE(Counts);
    ASSERT_EQ(Counts->size(), 2u);
    // Both threads' time, each of which is about half of what the process used: counting only the
    // thread that opened the counters, or not the threads started later, falls far short; a thread
    // counted twice goes beyond the process's own time (getrusage's ticks are coarser, hence the
    // margin).
    double const Threads = BeforeSeconds + AfterSeconds;
    for (std::size_t Event = 0; Event < 2; ++Event) {
        SCOPED_TRACE(Event == 0 ? "task-clock" : "cpu-clock");
        double const Counted = static_cast<double>((*Counts)[Event]) / 1e9;
        EXPECT_GE(Counted, 0.95 * Threads);
        EXPECT_LE(Counted, Process + 0.02);
    }
}

TEST(ProcessCounters, AnEventTheKernelDoesNotCountGivesAReasonAndNoCounts)
{
    TCounterEvent const Unknown { PERF_TYPE_HARDWARE, PERF_COUNT_HW_MAX + 1000, "no-such-event" };
    TProcessCounters const Counters({ TaskClock, Unknown });
    EXPECT_NE(Counters.Unavailable().find("no-such-event"), std::string::npos) << Counters.Unavailable();
    EXPECT_FALSE(Counters.Read());
}

} // namespace
} // namespace Zelvane
