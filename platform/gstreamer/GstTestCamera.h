#pragma once

// The built-in test camera: one device whose picture is a still checkerboard with a ball moving
// across it, made by GStreamer's videotestsrc and compositor, live at the mode's frame rate. It
// takes nothing from outside; the options exist for the camera tests only.

#include "platform/gstreamer/GstCameraSource.h"

#include <vector>

namespace Zelvane {

enum class TGstTestFailure {
    None,
    EndOfStream, // the moving ball's source ends its stream after FailAfterFrames frames
    Error,       // the source posts an error after FailAfterFrames frames (0: before the first)
};

struct TGstTestCameraOptions {
    TGstTestFailure Failure = TGstTestFailure::None;
    int FailAfterFrames = 0;
    bool Jpeg = false; // deliver JPEG instead of raw video, as many webcams do
};

class TGstTestSource final : public IGstCameraSource {
public:
    explicit TGstTestSource(TGstTestCameraOptions Options = {});

    // The fixed list of modes, in the camera's order.
    static std::vector<TVideoCaptureSetting> const& TestModes();

    // One device: every kind selects it.
    void SelectKind(TCameraKind) override {}
    std::vector<TVideoCaptureSetting> const& Modes() override { return TestModes(); }
    TGstElementRef CreateElement(TVideoCaptureSetting const& Setting) override;
    std::string Name() const override { return "Zelvane test camera"; }

private:
    TGstTestCameraOptions FOptions;
};

} // namespace Zelvane
