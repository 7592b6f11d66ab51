/*
 * Builds the Qt platform and stores both camera factories in it before returning it, since its
 * camera methods call them only when asked.
 */
#include "backends/qt/QtPlatformFactory.h"

#include "backends/qt/QtPlatform.h"

namespace Zelvane {

std::unique_ptr<IPlatform> CreateQtPlatform(char const* ProgramName,
    std::function<std::unique_ptr<ICameraBackend>()> Cameras,
    std::function<std::unique_ptr<IVirtualCamera>()> VirtualCameras)
{
    auto Platform = std::make_unique<TQtPlatform>(ProgramName);
    Platform->CameraFactory = std::move(Cameras);
    Platform->VirtualCameraFactory = std::move(VirtualCameras);
    return Platform;
}

} // namespace Zelvane
