#include "backends/gstreamer/GstCameraFactory.h"

#include "backends/gstreamer/GstCamera.h"
#include "backends/gstreamer/GstDeviceCamera.h"
#include "backends/gstreamer/GstInit.h"
#include "backends/gstreamer/GstTestCamera.h"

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
