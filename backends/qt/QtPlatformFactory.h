#pragma once

// The desktop platform on Qt, for the program's entry point. This header includes no Qt header.

#include "platform/Platform.h"

#include <memory>

namespace Zelvane {

// Creates the Qt application and the platform on it; Qt sees the program's name and no options.
std::unique_ptr<IPlatform> CreateQtPlatform(char const* ProgramName);

} // namespace Zelvane
