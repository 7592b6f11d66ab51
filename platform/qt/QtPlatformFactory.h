#pragma once

// The desktop platform on Qt, for the program's entry point. This header includes no Qt header.

#include "platform/Platform.h"

#include <memory>

namespace Zelvane {

// Creates the Qt application and the platform on it. Argc and Argv must outlive the platform.
std::unique_ptr<IPlatform> CreateQtPlatform(int& Argc, char** Argv);

} // namespace Zelvane
