#pragma once

// The GStreamer cameras the desktop platform offers. This header includes no GStreamer header.

#include "backends/gstreamer/TestCameraFrames.h"
#include "platform/CameraBackend.h"

#include <cstdint>
#include <memory>

namespace Zelvane {

// The real cameras found by GStreamer's device monitor.
std::unique_ptr<ICameraBackend> CreateGstDeviceCamera();
// The built-in test camera (a still scene with a moving ball, fixed modes): MJPEG in the large
// modes and raw in the small ones, as a webcam, unless Frames asks for one of them in every mode.
std::unique_ptr<ICameraBackend> CreateGstTestCamera(TTestCameraFrames Frames = TTestCameraFrames::AsWebcam);
// Frames that have left any test camera of this process so far (for measurements).
std::uint64_t GstTestCameraFramesMade();
// The camera ZELVANE_CAMERA asks for (Choice is its value, null when unset): "test" gives the test
// camera; unset or empty gives the real cameras, and so does any other value, after one line on
// standard error naming the accepted value.
std::unique_ptr<ICameraBackend> CreateGstCameraFor(char const* Choice);

} // namespace Zelvane
