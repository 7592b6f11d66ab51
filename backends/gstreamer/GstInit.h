#pragma once

namespace Zelvane {

// Initialises GStreamer once per process; safe to call from any thread, any number of times.
void EnsureGstInitialized();

} // namespace Zelvane
