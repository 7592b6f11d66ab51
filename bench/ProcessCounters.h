#pragma once

// Instructions retired and cycles of the whole process, from the kernel's performance counters
// (perf_event_open). Unlike processor time, the instructions a frame takes hardly move with what
// else the machine runs; cycles move with the cache misses and the clock that other processes
// cause, but not with the time they hold the processor. Many virtual machines offer no hardware
// counters at all: then there are none, with the kernel's reason.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zelvane {

// One kind of event, as perf_event_attr names it (type and config).
struct TCounterEvent {
    std::uint32_t Type;
    std::uint64_t Config;
    char const* Name;
};

TCounterEvent InstructionsEvent();
TCounterEvent CyclesEvent();

// A counter of each event on every thread the process has when it is made, each inherited by the
// threads that thread starts afterwards, so that every thread running in the process from then on
// is counted (a thread started in the instant between the listing of the threads and the opening
// of its parent's counter is not). Counting stops when the object is destroyed.
class TProcessCounters {
public:
    explicit TProcessCounters(std::vector<TCounterEvent> const& Events);
    ~TProcessCounters();
    TProcessCounters(TProcessCounters const&) = delete;
    TProcessCounters& operator=(TProcessCounters const&) = delete;

    // Why the events cannot be counted (the first refusal, with the kernel's error), empty when
    // they all can.
    std::string const& Unavailable() const { return FUnavailable; }

    // Counts of each event since construction, summed over the threads, in the order given; none
    // when they cannot be counted or were not counted the whole time (a counter that was
    // multiplexed with others is scaled up by the kernel's running and enabled times).
    std::optional<std::vector<std::uint64_t>> Read() const;

private:
    struct TCounter {
        int Fd;
        std::size_t Event;
    };
    std::vector<TCounter> FCounters;
    std::size_t FEvents;
    std::string FUnavailable;
};

} // namespace Zelvane
