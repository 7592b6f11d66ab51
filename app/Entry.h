#pragma once

namespace Zelvane {

// The program: checks for a display, starts the desktop platform, creates the main form and runs
// the event loop. A failure in start-up or in the event loop is shown in an error box; the exit
// status is then 1, otherwise 0 (2 when there is no display at all).
int FMXmain(int Argc, char** Argv);

} // namespace Zelvane
