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
    auto Set = [](char const* Name) {
        char const* Value = std::getenv(Name);
        return Value && *Value;
    };
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

} // namespace

int FMXmain(int Argc, char** Argv)
{
    if (!HasDisplay()) {
        std::fputs("zelvane: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; start Zelvane from a desktop session\n",
            stderr);
        return 2;
    }
    std::unique_ptr<IPlatform> Desktop = CreateQtPlatform(Argc, Argv);
    SetPlatform(Desktop.get());
    // Declared after the platform so the form and its camera go before the platform does.
    TApplication App;
    int Status = 0;
    try {
        Application().Initialize();
        Application().CreateForm(ZelvaneMainForm);
        Application().Run();
    } catch (std::exception const& Error) {
        Application().ShowException(Error);
        Status = 1;
    } catch (...) {
        // Anything that is not an exception object is shown with an empty message.
        Application().ShowException(std::runtime_error(""));
        Status = 1;
    }
    return Status;
}

} // namespace Zelvane
