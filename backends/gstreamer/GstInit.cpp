/*
 * Guards gst_init with a once flag; concurrent first callers wait for it.
 */
#include "backends/gstreamer/GstInit.h"

#include <gst/gst.h>

#include <mutex>

namespace Zelvane {

void EnsureGstInitialized()
{
    static std::once_flag Once;
    std::call_once(Once, [] { gst_init(nullptr, nullptr); });
}

} // namespace Zelvane
