/*
 * Turns the raw totals of two measured windows into rates, shares and costs per frame, then tests
 * whether a real machine could have given them. E2eFigures does the arithmetic,
 * ImpossibleE2eFigures takes its result together with the form's window, and SpreadOf condenses
 * one figure over several rounds. The functions keep no state between calls. A ratio with nothing
 * to divide by becomes 0 rather than an error, and the later check reports such a 0 where it
 * matters.
 */
#include "bench/E2eFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Zelvane {

namespace {

double Seconds(timeval const& Time)
{
    return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_usec) / 1e6;
}

// A Whole of zero or less gives 0, which keeps infinities and NaN from an empty window out of the
// figures.
double Share(double Part, double Whole)
{
    return Whole > 0 ? Part / Whole : 0;
}

// "Name=Value Problem", with the value as the summary prints it.
std::string Phrase(char const* Name, double Value, char const* Problem)
{
    char Text[160];
    std::snprintf(Text, sizeof Text, "%s=%.2f %s", Name, Value, Problem);
    return Text;
}

} // namespace

double CpuSecondsOf(rusage const& Usage)
{
    return Seconds(Usage.ru_utime) + Seconds(Usage.ru_stime);
}

// getrusage counts from the start of the process, so only the difference of the two ends belongs
// to the window.
double CpuSecondsIn(TE2eWindow const& Window)
{
    return CpuSecondsOf(Window.CpuEnd) - CpuSecondsOf(Window.CpuStart);
}

// For example, a form window of 5 s with 150 frames made, 120 shown and 0.6 s of processor time
// gives 24 shown fps, 30 camera fps, 80 % shown, 5 ms per frame and 12 % of a core. If the camera
// alone used 0.1 s in 5 s, its share is 2 % and the net is 10 %.
TE2eFigures E2eFigures(TE2eWindow const& Form, TE2eWindow const& Alone)
{
    double const Made = static_cast<double>(Form.FramesMade);
    double const Shown = static_cast<double>(Form.FramesShown);
    double const Cpu = CpuSecondsIn(Form);
    double const AloneCpu = CpuSecondsIn(Alone);
    TE2eFigures Figures;
    Figures.ShownFps = Share(Shown, Form.Seconds);
    Figures.CameraFps = Share(Made, Form.Seconds);
    Figures.ShownPct = Share(Shown, Made) * 100;
    Figures.CpuMsPerFrame = Share(Cpu * 1e3, Shown);
    Figures.CpuPct = Share(Cpu, Form.Seconds) * 100;
    Figures.SourceCpuMsPerFrame = Share(AloneCpu * 1e3, static_cast<double>(Alone.FramesMade));
    Figures.SourceCpuPct = Share(AloneCpu, Alone.Seconds) * 100;
    // Shares are subtracted, not seconds, because the two windows need not be equally long. The
    // result can fall below 0 when the camera alone happened to use more.
    Figures.NetCpuPct = Figures.CpuPct - Figures.SourceCpuPct;
    // These divisions do not go through Share, so the condition keeps zero divisors out. The six
    // counted figures are set together or not at all.
    if (Form.Counts && Alone.Counts && Shown > 0 && Alone.FramesMade > 0) {
        double const AloneMade = static_cast<double>(Alone.FramesMade);
        Figures.InstructionsPerFrame = static_cast<double>(Form.Counts->Instructions) / Shown;
        Figures.CyclesPerFrame = static_cast<double>(Form.Counts->Cycles) / Shown;
        Figures.SourceInstructionsPerFrame = static_cast<double>(Alone.Counts->Instructions) / AloneMade;
        Figures.SourceCyclesPerFrame = static_cast<double>(Alone.Counts->Cycles) / AloneMade;
        Figures.NetInstructionsPerFrame = *Figures.InstructionsPerFrame - *Figures.SourceInstructionsPerFrame;
        Figures.NetCyclesPerFrame = *Figures.CyclesPerFrame - *Figures.SourceCyclesPerFrame;
    }
    return Figures;
}

// Gathers every problem instead of stopping at the first, so one bad reading can yield several
// phrases.
std::vector<std::string> ImpossibleE2eFigures(
    TE2eFigures const& Figures, TE2eWindow const& Form, unsigned Cores)
{
    std::vector<std::string> Problems;
    std::pair<char const*, double> const All[] = {
        { "shown_fps", Figures.ShownFps },
        { "camera_fps", Figures.CameraFps },
        { "shown_pct", Figures.ShownPct },
        { "cpu_ms_per_frame", Figures.CpuMsPerFrame },
        { "cpu_pct", Figures.CpuPct },
        { "source_cpu_ms_per_frame", Figures.SourceCpuMsPerFrame },
        { "source_cpu_pct", Figures.SourceCpuPct },
        { "net_cpu_pct", Figures.NetCpuPct },
    };
    // The net share is checked only here, as a small negative value is possible. NaN is caught
    // here as well, since it passes both comparisons in the loop over Shares.
    for (auto const& [Name, Value] : All)
        if (!std::isfinite(Value))
            Problems.push_back(Phrase(Name, Value, "is not a finite number"));
    // A window in which frames were shown ran instructions and took cycles.
    std::pair<char const*, std::optional<double>> const Counted[] = {
        { "instructions_per_frame", Figures.InstructionsPerFrame },
        { "cycles_per_frame", Figures.CyclesPerFrame },
        { "source_instructions_per_frame", Figures.SourceInstructionsPerFrame },
        { "source_cycles_per_frame", Figures.SourceCyclesPerFrame },
    };
    // A missing count is no problem and is skipped.
    for (auto const& [Name, Value] : Counted)
        if (Value && !(std::isfinite(*Value) && *Value > 0))
            Problems.push_back(Phrase(Name, *Value, "is not a finite number above 0"));
    // A process that ran a pipeline for the whole window used some processor time, and no more
    // than all its processors for the whole window.
    unsigned const Processors = Cores > 0 ? Cores : 1;
    // With 8 processors the limit is 800 %. A Cores of 0, which hardware_concurrency returns when
    // it cannot tell, counts as one processor.
    double const Most = 100.0 * Processors;
    std::pair<char const*, double> const Shares[]
        = { { "cpu_pct", Figures.CpuPct }, { "source_cpu_pct", Figures.SourceCpuPct } };
    for (auto const& [Name, Value] : Shares) {
        if (Value <= 0)
            Problems.push_back(Phrase(Name, Value, "is not above 0"));
        else if (Value > Most)
            Problems.push_back(Phrase(
                Name, Value, ("is above " + std::to_string(Processors) + " processors' time").c_str()));
    }
    if (Form.Seconds <= 0)
        Problems.push_back(Phrase("window_s", Form.Seconds, "is not above 0"));
    if (Form.FramesShown == 0)
        Problems.push_back("no frame was shown");
    // Shown frames are a subset of those made, so equal counts pass and one more shown means a
    // frame was counted twice or outside the window.
    if (Form.FramesShown > Form.FramesMade)
        Problems.push_back("frames_shown=" + std::to_string(Form.FramesShown)
            + " is more than frames_made=" + std::to_string(Form.FramesMade));
    return Problems;
}

// Values is a copy, so sorting leaves the caller's order alone. The rounds 4, 1, 3, 2 give median
// 2.5, lowest 1 and highest 4; 3, 1, 2 give 2, 1 and 3.
TSpread SpreadOf(std::vector<double> Values)
{
    // Without this return, front, back and the middle elements would be read from an empty vector.
    if (Values.empty())
        return {};
    std::sort(Values.begin(), Values.end());
    std::size_t const Middle = Values.size() / 2;
    double const Median = Values.size() % 2 != 0 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
    return { Median, Values.front(), Values.back() };
}

} // namespace Zelvane
