#pragma once

namespace Zelvane {

// What the command line asks for. Only --virtual-camera is read; any other argument is left
// alone, as the program always did.
struct TOptions {
    // Share the picture shown as a PipeWire camera from the start.
    bool VirtualCamera = false;
};

TOptions ParseOptions(int Argc, char const* const* Argv);

} // namespace Zelvane
