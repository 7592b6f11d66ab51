/*
 * Creates the Qt platform and hands it out as an IPlatform.
 */
#include "platform/qt/QtPlatformFactory.h"

#include "platform/qt/QtPlatform.h"

namespace Zelvane {

std::unique_ptr<IPlatform> CreateQtPlatform(int& Argc, char** Argv)
{
    return std::make_unique<TQtPlatform>(Argc, Argv);
}

} // namespace Zelvane
