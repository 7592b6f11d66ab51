/*
 * Ties the process to one desktop platform: the display check comes first, so nothing of the
 * platform is created without one, then the options are read, the platform is installed and the
 * main form runs on it.
 */
#include "app/Entry.h"

#include "app/Run.h"
#include "backends/gstreamer/GstCameraFactory.h"
#include "backends/pipewire/PwVirtualCamera.h"
#include "backends/qt/QtPlatformFactory.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Zelvane {

namespace {

bool HasDisplay()
{
    auto IsSet = [](char const* Variable) {
        char const* Value = std::getenv(Variable);
        // A variable that is set but empty counts as unset.
        return Value && *Value;
    };
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

} // namespace

int FMXmain(int Argc, char** Argv)
{
    if (!HasDisplay()) {
        std::fputs("zelvane: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; start Zelvane from a "
                   "desktop session\n",
            stderr);
        return 2;
    }
    // The program reads --virtual-camera alone; only its name goes on, to Qt.
    TOptions const Options = ParseOptions(Argc, Argv);
    std::unique_ptr<IPlatform> Desktop = CreateQtPlatform(
        Argc > 0 ? Argv[0] : nullptr, [] { return CreateGstCameraFor(std::getenv("ZELVANE_CAMERA")); },
        [] { return CreatePwVirtualCamera(); });
    SetPlatform(Desktop.get());
    int const Status = RunZelvane(Options);
    // Desktop still owns the platform here, so the global pointer is cleared before the return
    // destroys it.
    SetPlatform(nullptr);
    return Status;
}

} // namespace Zelvane
