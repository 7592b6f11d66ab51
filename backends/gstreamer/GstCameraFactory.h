#pragma once

// The GStreamer cameras the desktop platform offers. This header includes no GStreamer header.

#include "platform/CameraBackend.h"

#include <cstdint>
#include <memory>

namespace Zelvane {

// The real cameras found by GStreamer's device monitor.
std::unique_ptr<ICameraBackend> CreateGstDeviceCamera();
// The built-in test camera (a still scene with a moving ball, fixed modes), raw or JPEG.
std::unique_ptr<ICameraBackend> CreateGstTestCamera(bool Jpeg = false);
// Frames that have left any test camera of this process so far (for measurements).
std::uint64_t GstTestCameraFramesMade();

} // namespace Zelvane
