#pragma once

// State changes that cannot hang the caller: a device that blocks in a state change (a driver
// that does not answer) must not freeze the window that starts or stops it.

#include "backends/gstreamer/GstRef.h"

#include <chrono>
#include <optional>

namespace Zelvane {

// A duration as GStreamer's clock time (nanoseconds).
inline GstClockTime ToClockTime(std::chrono::nanoseconds Duration)
{
    return static_cast<GstClockTime>(Duration.count());
}

// Brings Pipeline to State on a thread of its own and waits at most Limit for the change to
// return. Returns its result, or nullopt when it did not return in time: Pipeline is then given up
// (left empty) and that thread, which keeps a reference, brings it to NULL and drops it as soon as
// the change returns.
std::optional<GstStateChangeReturn> SetStateWithin(
    TGstPipelineRef& Pipeline, GstState State, std::chrono::milliseconds Limit);

} // namespace Zelvane
