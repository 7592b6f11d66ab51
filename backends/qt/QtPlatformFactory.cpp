#include "backends/qt/QtPlatformFactory.h"

#include "backends/qt/QtPlatform.h"

namespace Zelvane {

std::unique_ptr<IPlatform> CreateQtPlatform(
    char const* ProgramName, std::function<std::unique_ptr<ICameraBackend>()> Cameras)
{
    auto Platform = std::make_unique<TQtPlatform>(ProgramName);
    Platform->CameraFactory = std::move(Cameras);
    return Platform;
}

} // namespace Zelvane
