/*
 * Adds up running time in nanoseconds: finished runs are in FElapsedNs, the current one counts
 * from FStartedNs.
 */
#include "toolkit/Stopwatch.h"

#include "platform/Platform.h"

namespace Zelvane {

namespace {

std::int64_t Now()
{
    return Platform().Clock().NowNanoseconds();
}

} // namespace

TStopwatch TStopwatch::StartNew()
{
    TStopwatch Watch;
    Watch.Start();
    return Watch;
}

void TStopwatch::Reset()
{
    FElapsedNs = 0;
    FStartedNs = 0;
    FRunning = false;
}

void TStopwatch::Start()
{
    // Restarting a running watch would move FStartedNs and lose the time since then.
    if (FRunning)
        return;
    FStartedNs = Now();
    FRunning = true;
}

void TStopwatch::Stop()
{
    if (!FRunning)
        return;
    FElapsedNs += Now() - FStartedNs;
    FRunning = false;
}

std::int64_t TStopwatch::ElapsedMilliseconds() const
{
    // Summed before dividing, so two runs of 1.5 ms give 3, not 2.
    std::int64_t Elapsed = FElapsedNs;
    if (FRunning)
        Elapsed += Now() - FStartedNs;
    return Elapsed / 1'000'000;
}

} // namespace Zelvane
