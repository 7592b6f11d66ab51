#pragma once

// What the built-in test camera sends. This header includes no GStreamer header.

namespace Zelvane {

enum class TTestCameraFrames {
    AsWebcam, // MJPEG in the modes from 1280 x 720 up, raw YUY2 in the smaller ones, as webcams do
    Raw, // raw YUY2 in every mode
    Jpeg, // JPEG in every mode
};

} // namespace Zelvane
