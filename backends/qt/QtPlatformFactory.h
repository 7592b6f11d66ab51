#pragma once

// The desktop platform on Qt, for the program's entry point. This header includes no Qt header.

#include "platform/CameraBackend.h"
#include "platform/Platform.h"
#include "platform/VirtualCamera.h"

#include <functional>
#include <memory>

namespace Zelvane {

// Creates the Qt application and the platform on it; Qt sees the program's name and no options.
// Cameras makes the backend of each camera component, VirtualCameras each virtual camera (none
// when empty).
std::unique_ptr<IPlatform> CreateQtPlatform(char const* ProgramName,
    std::function<std::unique_ptr<ICameraBackend>()> Cameras,
    std::function<std::unique_ptr<IVirtualCamera>()> VirtualCameras = {});

} // namespace Zelvane
