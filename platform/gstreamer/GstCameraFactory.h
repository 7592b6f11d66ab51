#pragma once

// The GStreamer cameras the desktop platform offers. This header includes no GStreamer header.

#include "platform/CameraBackend.h"

#include <memory>

namespace Zelvane {

// The real cameras found by GStreamer's device monitor.
std::unique_ptr<ICameraBackend> CreateGstDeviceCamera();
// The built-in test camera (a still scene with a moving ball, fixed modes).
std::unique_ptr<ICameraBackend> CreateGstTestCamera();

} // namespace Zelvane
