/*
 * Opens one kernel counter per event for each thread listed under /proc/self/task and adds their
 * values up per event. The constructor does all the opening; the first refusal fills FUnavailable
 * and empties FCounters, so Read never sums a partly opened set. Each counter carries the index of
 * its event, which tells Read the sum it belongs to.
 */
#include "bench/ProcessCounters.h"

#include <dirent.h>
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Zelvane {

namespace {

struct TCloseDir {
    void operator()(DIR* Dir) const { closedir(Dir); }
};

// The thread ids of this process now.
std::vector<pid_t> Threads()
{
    std::vector<pid_t> Result;
    std::unique_ptr<DIR, TCloseDir> const Dir(opendir("/proc/self/task"));
    if (!Dir)
        return Result;
    while (dirent const* Entry = readdir(Dir.get())) {
        char* End = nullptr;
        long const Id = std::strtol(Entry->d_name, &End, 10);
        // The listing also holds "." and "..", on which strtol converts nothing; only names that
        // are digits to the end pass.
        if (End != Entry->d_name && *End == '\0' && Id > 0)
            Result.push_back(static_cast<pid_t>(Id));
    }
    return Result;
}

// Gives the descriptor, or -1 with the reason in errno, which the constructor tells apart.
int OpenCounter(TCounterEvent const& Event, pid_t Thread)
{
    perf_event_attr Attr {};
    Attr.size = sizeof Attr;
    Attr.type = Event.Type;
    Attr.config = Event.Config;
    Attr.inherit = 1;
    Attr.exclude_hv = 1;
    // Fixes the layout Read relies on: three 64-bit values, the count first, then the enabled and
    // the running time.
    Attr.read_format = PERF_FORMAT_TOTAL_TIME_ENABLED | PERF_FORMAT_TOTAL_TIME_RUNNING;
    // CPU -1 follows the thread onto any processor, and group -1 leaves the counter without a
    // leader.
    return static_cast<int>(syscall(SYS_perf_event_open, &Attr, Thread, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

} // namespace

TCounterEvent InstructionsEvent()
{
    return { PERF_TYPE_HARDWARE, PERF_COUNT_HW_INSTRUCTIONS, "instructions" };
}

TCounterEvent CyclesEvent()
{
    return { PERF_TYPE_HARDWARE, PERF_COUNT_HW_CPU_CYCLES, "cycles" };
}

TProcessCounters::TProcessCounters(std::vector<TCounterEvent> const& Events)
    : FEvents(Events.size())
{
    std::vector<pid_t> const Ids = Threads();
    if (Ids.empty())
        FUnavailable = "the threads of the process could not be listed";
    // The break below leaves only the inner loop; the test of FUnavailable ends the outer one.
    for (std::size_t Event = 0; Event < Events.size() && FUnavailable.empty(); ++Event)
        for (pid_t const Id : Ids) {
            int const Fd = OpenCounter(Events[Event], Id);
            if (Fd >= 0) {
                FCounters.push_back({ Fd, Event });
                continue;
            }
            // A thread that ended since the listing has nothing left to count.
            if (errno == ESRCH)
                continue;
            FUnavailable = std::string("the kernel counts no ") + Events[Event].Name + " here ("
                + std::strerror(errno) + ")";
            break;
        }
    if (!FUnavailable.empty()) {
        for (TCounter const& Counter : FCounters)
            close(Counter.Fd);
        // Emptied so that the destructor does not close the same descriptor numbers again.
        FCounters.clear();
    }
}

TProcessCounters::~TProcessCounters()
{
    for (TCounter const& Counter : FCounters)
        close(Counter.Fd);
}

std::optional<std::vector<std::uint64_t>> TProcessCounters::Read() const
{
    if (!FUnavailable.empty())
        return std::nullopt;
    std::vector<double> Sums(FEvents, 0.0);
    for (TCounter const& Counter : FCounters) {
        // The count, the time the counter was enabled and the time it was running.
        std::uint64_t Values[3] = {};
        if (read(Counter.Fd, Values, sizeof Values) != static_cast<ssize_t>(sizeof Values))
            return std::nullopt;
        if (Values[2] == 0) {
            // Never counting: a thread that never ran has nothing to count, but one that ran while
            // its counter found no free hardware counter has an unknown count.
            if (Values[1] != 0)
                return std::nullopt;
            continue;
        }
        double Count = static_cast<double>(Values[0]);
        // Estimates the whole from the part counted: 1000 events with 4 ms running out of 10 ms
        // enabled become 2500.
        if (Values[2] < Values[1])
            Count *= static_cast<double>(Values[1]) / static_cast<double>(Values[2]);
        Sums[Counter.Event] += Count;
    }
    std::vector<std::uint64_t> Result;
    // Scaled counts can be fractions, so they are summed as doubles and rounded once here.
    for (double const Sum : Sums)
        Result.push_back(static_cast<std::uint64_t>(std::llround(Sum)));
    return Result;
}

} // namespace Zelvane
