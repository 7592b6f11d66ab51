#pragma once

// The figures zelvane-bench e2e prints for a case, computed from what its two measured windows saw
// (the form's, and the test camera's alone), and the check that they are possible at all: a
// reading in the wrong unit or a frame counted twice gives figures no machine can produce.

#include <sys/resource.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zelvane {

// Instructions retired and cycles of the whole process over a window (bench/ProcessCounters.h).
struct TE2eCounts {
    std::uint64_t Instructions = 0;
    std::uint64_t Cycles = 0;
};

// What one measured window saw: its wall-clock length, the process's getrusage at its two ends,
// the frames the test camera made in it and, in the form's window, those of them that were shown;
// the performance counters' counts where the machine has them.
struct TE2eWindow {
    double Seconds = 0;
    rusage CpuStart {};
    rusage CpuEnd {};
    std::uint64_t FramesMade = 0;
    std::uint64_t FramesShown = 0;
    std::optional<TE2eCounts> Counts;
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
    // From the counters, where both windows have them: per frame shown, the camera alone's per
    // frame made, and the one less the other.
    std::optional<double> InstructionsPerFrame = std::nullopt;
    std::optional<double> CyclesPerFrame = std::nullopt;
    std::optional<double> SourceInstructionsPerFrame = std::nullopt;
    std::optional<double> SourceCyclesPerFrame = std::nullopt;
    std::optional<double> NetInstructionsPerFrame = std::nullopt;
    std::optional<double> NetCyclesPerFrame = std::nullopt;
};

TE2eFigures E2eFigures(TE2eWindow const& Form, TE2eWindow const& Alone);

// What makes the figures impossible, one phrase each; empty when nothing does. Cores: the
// processors the process can run on, the most processor time it can use per second.
std::vector<std::string> ImpossibleE2eFigures(
    TE2eFigures const& Figures, TE2eWindow const& Form, unsigned Cores);

// The median of rounds' figures (the mean of the middle two of an even number), with the lowest
// and the highest; all zero for none.
struct TSpread {
    double Median = 0;
    double Lowest = 0;
    double Highest = 0;
};
TSpread SpreadOf(std::vector<double> Values);

} // namespace Zelvane
