#pragma once

// zelvane-bench e2e: the whole path of a camera frame, from the test camera through decoding,
// conversion, the hand-off, the form's frame pass and the paint of a real Qt window.

namespace Zelvane {

// Runs every case for Seconds of measurement each and prints one summary line per case; the
// exit status for main.
int RunEndToEnd(int Argc, char** Argv, double Seconds);

} // namespace Zelvane
