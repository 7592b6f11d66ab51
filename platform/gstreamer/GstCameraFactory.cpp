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

std::unique_ptr<ICameraBackend> CreateGstTestCamera()
{
    EnsureGstInitialized();
    return std::make_unique<TGstCamera>(std::make_unique<TGstTestSource>());
}

} // namespace Zelvane
