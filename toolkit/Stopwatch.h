#pragma once

#include <cstdint>

namespace Zelvane {

// Monotonic stopwatch over the platform clock (which tests replace). A new one is stopped at zero.
class TStopwatch {
public:
    static TStopwatch Create() { return {}; }
    static TStopwatch StartNew();

    // Stops and sets the elapsed time to zero.
    void Reset();
    // Runs on from the elapsed time.
    void Start();
    // Freezes the elapsed time.
    void Stop();
    bool IsRunning() const { return FRunning; }
    // Whole milliseconds, truncated.
    std::int64_t ElapsedMilliseconds() const;

private:
    std::int64_t FElapsedNs = 0;
    std::int64_t FStartedNs = 0;
    bool FRunning = false;
};

} // namespace Zelvane
