/*
 * Scans the arguments after the program name for one exact, case-sensitive flag; repeating it
 * changes nothing.
 */
#include "app/Options.h"

#include <string_view>

namespace Zelvane {

TOptions ParseOptions(int Argc, char const* const* Argv)
{
    TOptions Options;
    for (int Index = 1; Index < Argc; ++Index)
        if (Argv[Index] && std::string_view(Argv[Index]) == "--virtual-camera")
            Options.VirtualCamera = true;
    return Options;
}

} // namespace Zelvane
