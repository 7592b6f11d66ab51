#include "app/Entry.h"

#include "main_form/Zelvane_main_form.h"
#include "platform/Application.h"
#include "platform/qt/QtPlatformFactory.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Zelvane {

namespace {

bool HasDisplay()
{
    auto IsSet = [](char const* Variable) {
        char const* Value = std::getenv(Variable);
        return Value && *Value;
    };
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

} // namespace

int RunZelvane()
{
    // The form and its camera go with the application object, before the platform does.
    TApplication App;
    try {
        App.Initialize();
        App.CreateForm(ZelvaneMainForm);
        App.Run();
    } catch (std::exception const& Error) {
        App.ShowException(Error);
        return 1;
    } catch (...) {
        App.ShowException(std::runtime_error(""));
        return 1;
    }
    return 0;
}

int FMXmain(int Argc, char** Argv)
{
    if (!HasDisplay()) {
        std::fputs("zelvane: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; start Zelvane from a desktop session\n",
            stderr);
        return 2;
    }
    // The program reads no command-line arguments; only its name goes on, to Qt.
    std::unique_ptr<IPlatform> Desktop = CreateQtPlatform(Argc > 0 ? Argv[0] : nullptr);
    SetPlatform(Desktop.get());
    int const Status = RunZelvane();
    SetPlatform(nullptr);
    return Status;
}

} // namespace Zelvane
