#pragma once

namespace Zelvane {

// The program: checks for a display, starts the desktop platform and runs Zelvane on it.
// Returns the exit status: 0, 1 after a failure shown in an error box, 2 without a display.
int FMXmain(int Argc, char** Argv);

} // namespace Zelvane
