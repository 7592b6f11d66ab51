#pragma once

#include "app/Options.h"

namespace Zelvane {

// Creates the main form and runs the event loop on the installed platform. A failure in start-up
// or in the event loop is shown in an error box (a thrown value that is not an exception with an
// empty message) and gives status 1; a normal end gives 0. With Options.VirtualCamera the picture
// is shared as a camera from the start.
int RunZelvane(TOptions const& Options = {});

} // namespace Zelvane
