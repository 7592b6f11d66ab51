#include "backends/qt/QtPlatformFactory.h"

#include "backends/qt/QtPlatform.h"

namespace Zelvane {

std::unique_ptr<IPlatform> CreateQtPlatform(char const* ProgramName)
{
    return std::make_unique<TQtPlatform>(ProgramName);
}

} // namespace Zelvane
