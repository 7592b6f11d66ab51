/*
 * Each camera is built in two layers: a source that supplies the GStreamer elements, and a
 * TGstCamera that owns the source and is handed out as an ICameraBackend. GStreamer is initialised
 * before either layer is made.
 */
#include "platform/gstreamer/GstCameraFactory.h"

#include "platform/gstreamer/GstCamera.h"
#include "platform/gstreamer/GstDeviceCamera.h"
#include "platform/gstreamer/GstInit.h"
#include "platform/gstreamer/GstTestCamera.h"

namespace Zelvane {

std::unique_ptr<ICameraBackend> CreateGstDeviceCamera()
{
    EnsureGstInitialized();
    return std::make_unique<TGstCamera>(std::make_unique<TGstDeviceSource>());
}

std::unique_ptr<ICameraBackend> CreateGstTestCamera(bool Jpeg)
{
    EnsureGstInitialized();
    TGstTestCameraOptions Options;
    Options.Jpeg = Jpeg;
    return std::make_unique<TGstCamera>(std::make_unique<TGstTestSource>(Options));
}

std::uint64_t GstTestCameraFramesMade()
{
    return TGstTestSource::FramesMade();
}

} // namespace Zelvane
