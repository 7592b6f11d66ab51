#pragma once

// The figures zelvane-bench e2e prints for a case, computed from what its two measured windows saw
// (the form's, and the test camera's alone), and the check that they are possible at all: a
// reading in the wrong unit or a frame counted twice gives figures no machine can produce.

#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Zelvane {

// What one measured window saw: its wall-clock length, the process's getrusage at its two ends,
// the frames the test camera made in it and, in the form's window, those of them that were shown.
struct TE2eWindow {
    double Seconds = 0;
    rusage CpuStart {};
    rusage CpuEnd {};
    std::uint64_t FramesMade = 0;
    std::uint64_t FramesShown = 0;
};

// User plus system processor time in a getrusage result, in seconds.
double CpuSecondsOf(rusage const& Usage);

// Processor time of the process over the window, in seconds.
double CpuSecondsIn(TE2eWindow const& Window);

struct TE2eFigures {
    double ShownFps = 0;
    double CameraFps = 0;
    double ShownPct = 0; // of the frames made
    double CpuMsPerFrame = 0; // per frame shown; 0 when none was
    double CpuPct = 0; // processor time over the window, as a share of one core
    double SourceCpuMsPerFrame = 0; // the camera alone, per frame made; 0 when none was
    double SourceCpuPct = 0;
    double NetCpuPct = 0; // CpuPct less SourceCpuPct
};

TE2eFigures E2eFigures(TE2eWindow const& Form, TE2eWindow const& Alone);

// What makes the figures impossible, one phrase each; empty when nothing does. Cores: the
// processors the process can run on, the most processor time it can use per second.
std::vector<std::string> ImpossibleE2eFigures(
    TE2eFigures const& Figures, TE2eWindow const& Form, unsigned Cores);

} // namespace Zelvane
