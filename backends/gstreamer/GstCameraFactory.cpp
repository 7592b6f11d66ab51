/*
 * Builds each camera backend by pairing a TGstCamera, which runs the pipeline and its capture
 * thread, with a source object it owns: the real devices or the test scene.
 */
#include "backends/gstreamer/GstCameraFactory.h"

#include "backends/gstreamer/GstCamera.h"
#include "backends/gstreamer/GstDeviceCamera.h"
#include "backends/gstreamer/GstInit.h"
#include "backends/gstreamer/GstTestCamera.h"
#include "platform/Say.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace Zelvane {

std::unique_ptr<ICameraBackend> CreateGstDeviceCamera()
{
    // The source is constructed before TGstCamera's constructor makes this same call, so GStreamer
    // is initialized here first.
    EnsureGstInitialized();
    return std::make_unique<TGstCamera>(std::make_unique<TGstDeviceSource>());
}

std::unique_ptr<ICameraBackend> CreateGstTestCamera(TTestCameraFrames Frames)
{
    EnsureGstInitialized();
    TGstTestCameraOptions Options;
    Options.Frames = Frames;
    return std::make_unique<TGstCamera>(std::make_unique<TGstTestSource>(Options));
}

std::uint64_t GstTestCameraFramesMade()
{
    return TGstTestSource::FramesMade();
}

std::unique_ptr<ICameraBackend> CreateGstCameraFor(char const* Choice)
{
    // A string_view must not be built from a null pointer, so null becomes an empty view and takes
    // the path to the real cameras without the message.
    std::string_view const Asked = Choice != nullptr ? Choice : "";
    if (Asked == "test") {
        return CreateGstTestCamera();
    }
    if (!Asked.empty()) {
        SayLine(stderr,
            "ZELVANE_CAMERA=" + std::string(Asked)
                + " is not understood; the only accepted value is \"test\"; using the real cameras");
    }
    return CreateGstDeviceCamera();
}

} // namespace Zelvane
