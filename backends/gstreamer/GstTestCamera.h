#pragma once

// The built-in test camera: one device whose picture is a still textured scene with a ball moving
// across it, live at the mode's frame rate. Like a webcam it sends MJPEG in its large modes (from
// 1280 x 720 up) and raw YUY2 in the small ones, and it costs the host little: the scene is
// rendered once per start; raw frames come from a small ring of buffers in which only the ball's
// box is redrawn, and JPEG frames are a cycle of a few frames encoded once per size, each the
// first time it is needed. Every frame carries the steady-clock time it left the source (see
// SourceTimeCaps). It takes nothing from outside; the options exist for tests and benchmarks only.

#include "backends/gstreamer/GstCameraSource.h"
#include "backends/gstreamer/TestCameraFrames.h"

#include <cstdint>
#include <vector>

namespace Zelvane {

enum class TGstTestFailure {
    None,
    EndOfStream, // the source ends its stream after FailAfterFrames frames
    Error, // the source posts an error after FailAfterFrames frames (0: before the first)
};

struct TGstTestCameraOptions {
    TGstTestFailure Failure = TGstTestFailure::None;
    int FailAfterFrames = 0;
    TTestCameraFrames Frames = TTestCameraFrames::AsWebcam;
};

class TGstTestSource final : public IGstCameraSource {
public:
    explicit TGstTestSource(TGstTestCameraOptions Options = {});

    // The fixed list of modes, in the camera's order.
    static std::vector<TVideoCaptureSetting> const& TestModes();
    // Frames that have left any test camera of this process so far.
    static std::uint64_t FramesMade();
    // Whether a camera sending Frames sends JPEG in Mode (else raw YUY2).
    static bool SendsJpeg(TTestCameraFrames Frames, TVideoCaptureSetting const& Mode);

    // One device: every kind selects it.
    void SelectKind(TCameraKind) override { }
    std::vector<TVideoCaptureSetting> const& Modes() override { return TestModes(); }
    TGstElementRef CreateElement(TVideoCaptureSetting const& Setting) override;
    std::string Name() const override { return "Zelvane test camera"; }

private:
    TGstTestCameraOptions FOptions;
};

} // namespace Zelvane
