// The end-to-end benchmark. The real form runs on the Qt platform (offscreen when there is no
// display) with the built-in test camera in snake view. Each frame is followed from the moment it
// leaves the camera's source (its stamp) to the end of the first paint of the window after the
// form's pass over it. All cases run in one event loop, one after the other, driven by a timer.
// Each case first runs the test camera alone into a fakesink (a warm-up and the measured window),
// then the form with the same camera: a warm-up, the measured window, and a short tail in which
// frames made inside the window can still be painted.
//   summary e2e <W>x<H>@<fps> <raw|jpeg> out=<W>x<H> rounds=<n> shown_fps=<x> camera_fps=<y>
//     shown_pct=<s> latency_ms_p50=<a> latency_ms_p99=<b> cpu_ms_per_frame=<c> cpu_pct=<p>
//     source_cpu_pct=<q> net_cpu_pct=<p - q> net_cpu_pct_min=<l> net_cpu_pct_max=<h>
//     instructions_per_frame=<i> cycles_per_frame=<c> net_instructions_per_frame=<i - source's>
//     net_instructions_per_frame_min=<l> net_instructions_per_frame_max=<h> net_cycles_per_frame=<c>
// With --virtual-camera the form shares its picture as the PipeWire camera "Zelvane" in each case
// (consumers, if any, are other processes: their time is not counted).
// Before each summary a line splits the median latency into its stages: source to frame-ready
// handler (decoding, the pipeline, the capture thread), the hand-off (conversion and the pass on
// the main thread), and pass to the end of the paint; it and the camera-alone line give the
// window's length and the process time over it (window_s, cpu_s) the figures come from
// (bench/E2eFigures.h). Figures no machine can produce fail the run.
//
// With --rounds=N each case runs N times in a row (the camera alone, then the form, each time):
// every round prints its lines, the summary line "round e2e ..." among them, and the case ends
// with the summary whose figures are the medians of the rounds', and the lowest and highest of the
// net figures: a single window on a shared machine can meet a neighbour's burst.
//
// Where the kernel's performance counters count instructions and cycles (bench/ProcessCounters.h),
// each window counts them for the whole process; the summaries give them per frame shown (the
// camera alone: per frame made) and net of the camera alone. Elsewhere they are "na", and the
// first line says why.
//
// The processor time is the whole process's (user and system, every thread) over the measured
// window, per frame shown and as a share of one core. It includes the test camera's own threads:
// its source (the ball redrawn into a raw frame, or a cached JPEG frame handed on; the scene and
// the JPEG frames are made once per size, before the window) and the clock wait. The camera-alone
// run measures exactly that source, with the same timer ticking, so net_cpu_pct is what the
// program itself costs: for JPEG that includes jpegdec, which a real webcam's MJPEG needs too.

#include "bench/EndToEnd.h"

#include "bench/CameraAlone.h"
#include "bench/E2eFigures.h"
#include "bench/ProcessCounters.h"

#include "backends/gstreamer/GstCameraFactory.h"
#include "backends/pipewire/PwVirtualCamera.h"
#include "backends/qt/QtPlatform.h"
#include "main_form/Zelvane_main_form.h"
#include "platform/CameraBackend.h"
#include "platform/WindowHost.h"
#include "toolkit/Application.h"
#include "toolkit/HandOff.h"
#include "toolkit/Timer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace Zelvane {

namespace {

// The window's drawing area in the windowed cases: a desktop window of a common size.
constexpr std::int32_t WindowWidth = 1280;
constexpr std::int32_t WindowHeight = 720;

// A camera mode and the output it is shown in. An output of the window's size is a normal window;
// any other is a full screen of that size: a borderless window at the screen's top left corner
// (on the offscreen platform a window of that client size, larger than its virtual screen if
// need be).
struct TE2eCase {
    std::int32_t Width;
    std::int32_t Height;
    double Rate;
    bool Jpeg;
    std::int32_t OutWidth = WindowWidth;
    std::int32_t OutHeight = WindowHeight;

    bool FullScreen() const { return OutWidth != WindowWidth || OutHeight != WindowHeight; }
    std::string Name() const
    {
        return std::to_string(Width) + "x" + std::to_string(Height) + "@"
            + std::to_string(static_cast<int>(Rate)) + " " + (Jpeg ? "jpeg" : "raw")
            + " out=" + std::to_string(OutWidth) + "x" + std::to_string(OutHeight);
    }
};
const std::vector<TE2eCase> DefaultCases = {
    { 640, 480, 30, false },
    { 1280, 720, 60, false },
    { 1920, 1080, 30, true },
    { 2560, 1440, 30, false },
    { 1920, 1080, 30, true, 1920, 1080 },
    { 2560, 1440, 30, false, 1920, 1080 },
    { 1920, 1080, 30, true, 3840, 2160 },
    { 2560, 1440, 30, false, 3840, 2160 },
};

// A case named as the summary names it ("1280x720@60 raw out=1920x1080"; without "out=" the
// window's size); none when Text is not such a name.
std::optional<TE2eCase> ParseCase(char const* Text)
{
    TE2eCase Case {};
    char Format[8] = "";
    int Used = 0;
    if (std::sscanf(Text, "%dx%d@%lf %7s%n", &Case.Width, &Case.Height, &Case.Rate, Format, &Used) != 4)
        return std::nullopt;
    Case.OutWidth = WindowWidth;
    Case.OutHeight = WindowHeight;
    int OutUsed = 0;
    if (Text[Used] != '\0'
        && (std::sscanf(Text + Used, " out=%dx%d%n", &Case.OutWidth, &Case.OutHeight, &OutUsed) != 2
            || Text[Used + OutUsed] != '\0'))
        return std::nullopt;
    if (std::strcmp(Format, "raw") != 0 && std::strcmp(Format, "jpeg") != 0)
        return std::nullopt;
    Case.Jpeg = std::strcmp(Format, "jpeg") == 0;
    if (Case.Width <= 0 || Case.Height <= 0 || Case.Rate <= 0 || Case.OutWidth <= 0 || Case.OutHeight <= 0)
        return std::nullopt;
    return Case;
}

// User and system processor time of the whole process (every thread) so far.
rusage ProcessUsage()
{
    rusage Usage {};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage;
}
constexpr double WarmUpSeconds = 1.0;
constexpr double TailSeconds = 0.3;
constexpr std::int32_t TickMs = 20;

std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Percentile(std::vector<double> Values, double Fraction)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    return Values[static_cast<std::size_t>(Fraction * static_cast<double>(Values.size() - 1) + 0.5)];
}

// One frame's way, in steady-clock nanoseconds.
struct TFrameTimes {
    std::int64_t Source = 0; // left the camera's source
    std::int64_t Handler = 0; // the frame-ready handler began (capture thread)
    std::int64_t PassStart = 0; // the hand-off began on the main thread
    std::int64_t PassEnd = 0; // the form's pass ended
};

// A counted figure as printed: a whole number, or "na" where there is none.
std::string CountText(std::optional<double> Value)
{
    if (!Value)
        return "na";
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.0f", *Value);
    return Text;
}

std::vector<TCounterEvent> CountedEvents()
{
    return { InstructionsEvent(), CyclesEvent() };
}

// What one round of a case gave.
struct TRoundFigures {
    TE2eFigures Figures;
    double LatencyP50 = 0;
    double LatencyP99 = 0;
};

class TEndToEnd {
public:
    TEndToEnd(TQtPlatform& Platform, std::vector<TE2eCase> Cases, double Seconds, int Rounds, bool Share)
        : FPlatform(Platform)
        , FCases(std::move(Cases))
        , FSeconds(Seconds)
        , FRounds(Rounds)
        , FShare(Share)
        , FTimer(&FApp)
    {
        FTimer.SetInterval(TickMs);
        FTimer.OnTimer = [this](TObject*) { Tick(); };
        FCountersMissing = TProcessCounters(CountedEvents()).Unavailable();
        if (FCountersMissing.empty())
            std::printf("counters: instructions and cycles of the whole process from perf_event_open\n");
        else
            std::printf(
                "counters: not available (%s): instructions and cycles are na\n", FCountersMissing.c_str());
    }

    int Run()
    {
        FTimer.SetEnabled(true);
        FPlatform.RunEventLoop();
        return FFailed ? 1 : 0;
    }

private:
    void Tick()
    {
        if (!FForm && !FAlone) {
            if (FCase == FCases.size()) {
                FTimer.SetEnabled(false);
                FPlatform.Quit();
                return;
            }
            StartAlone(FCases[FCase]);
            return;
        }
        std::int64_t const Now = SteadyNanoseconds();
        if (FAlone) {
            if (FWindowStart == 0 && Now >= FCaseStart + Seconds(WarmUpSeconds)) {
                StartWindow();
            } else if (FWindowStart != 0 && Now >= FWindowStart + Seconds(FSeconds)) {
                EndWindow();
                FAloneWindow = FWindow;
                FAlone.reset();
                StartCase(FCases[FCase]);
            }
            return;
        }
        if (!FMeasuring && FWindowStart == 0 && Now >= FCaseStart + Seconds(WarmUpSeconds)) {
            StartWindow();
            FClientWidth = FForm->Host().ClientWidth();
            FClientHeight = FForm->Host().ClientHeight();
            FMeasuring = true;
        } else if (FMeasuring && Now >= FWindowStart + Seconds(FSeconds)) {
            EndWindow();
            FMeasuring = false;
        } else if (FWindowEnd != 0 && Now >= FWindowEnd + Seconds(TailSeconds)) {
            EndRound(FCases[FCase]);
            if (++FRound == FRounds) {
                PrintSummary(FCases[FCase]);
                FRound = 0;
                ++FCase;
            }
        }
    }

    static std::int64_t Seconds(double Value) { return static_cast<std::int64_t>(Value * 1e9); }

    // The camera counts a frame just after stamping it with the time it left the source. So the
    // count is read before the window's start time is taken and after its end time: a frame shown
    // (stamped inside the window) is among those counted as made, unless the camera's thread was
    // held between the stamp and the count of the window's last frame for the whole time the main
    // thread took to read the clock and the count.
    // The counters are opened before the window starts, on the threads there are then (the
    // pipeline's among them), and read after it ends.
    void StartWindow()
    {
        if (FCountersMissing.empty())
            FCounters = std::make_unique<TProcessCounters>(CountedEvents());
        FMadeAtStart = GstTestCameraFramesMade();
        FWindow = {};
        FWindow.CpuStart = ProcessUsage();
        FWindowStart = SteadyNanoseconds();
    }

    void EndWindow()
    {
        FWindowEnd = SteadyNanoseconds();
        FWindow.CpuEnd = ProcessUsage();
        FWindow.FramesMade = GstTestCameraFramesMade() - FMadeAtStart;
        FWindow.Seconds = static_cast<double>(FWindowEnd - FWindowStart) / 1e9;
        if (FCounters) {
            if (std::optional<std::vector<std::uint64_t>> const Counts = FCounters->Read())
                FWindow.Counts = TE2eCounts { (*Counts)[0], (*Counts)[1] };
            else
                std::fprintf(stderr, "zelvane-bench e2e: the counters could not be read: %s\n",
                    FCounters->Unavailable().empty() ? "not counted the whole window"
                                                     : FCounters->Unavailable().c_str());
            FCounters.reset();
        }
    }

    // The test camera alone, at the case's mode, with the same timer ticking.
    void StartAlone(TE2eCase const& Case)
    {
        FWindowStart = FWindowEnd = 0;
        FAlone = std::make_unique<TCameraAlone>(Case.Width, Case.Height, Case.Rate, Case.Jpeg);
        if (!FAlone->Running()) {
            std::fprintf(stderr, "zelvane-bench e2e: the test camera alone did not start at %s\n",
                Case.Name().c_str());
            FFailed = true;
        }
        FCaseStart = SteadyNanoseconds();
    }

    void StartCase(TE2eCase const& Case)
    {
        // Each case names its format, whatever a webcam would send in that mode.
        FPlatform.CameraFactory = [Jpeg = Case.Jpeg] {
            return CreateGstTestCamera(Jpeg ? TTestCameraFrames::Jpeg : TTestCameraFrames::Raw);
        };
        FShown.clear();
        FMeasuring = false;
        FWindowStart = FWindowEnd = 0;
        FPending = {};
        FLastShownSource = 0;
        FForm = std::make_unique<TZelvaneMainForm>(&FApp);
        TZelvaneMainForm& Form = *FForm;
        Form.Show();
        if (Case.FullScreen()) {
            Form.SetBorderStyle(TBorderStyle::None);
            Form.Host().SetBounds(0, 0, Case.OutWidth, Case.OutHeight);
        } else {
            Form.Host().SetClientSize(Case.OutWidth, Case.OutHeight);
        }
        Form.SnakeVision = true;
        if (FShare) {
            FPlatform.VirtualCameraFactory = [] { return CreatePwVirtualCamera(); };
            Form.ShareAsCamera(true);
            if (!Form.SharedCamera)
                FFailed = true;
        }
        TVideoCaptureSetting Mode { Case.Width, Case.Height };
        Mode.SetFrameRate(Case.Rate);
        Form.CameraComponent->InternalSetCaptureSetting(Mode);
        // The form's own frame-ready handler, run inside a hand-off of the bench's that notes the
        // frame's times around it; the handler's own hand-off then runs directly. The frame noted
        // as pending is the one the next paint shows.
        Form.CameraComponent->OnSampleBufferReady = [this, &Form](TObject* Sender, std::int64_t Time) {
            TFrameTimes Times;
            Times.Handler = SteadyNanoseconds();
            Times.Source = Form.CameraComponent->Backend().FrameSourceTime();
            Synchronize([&] {
                Times.PassStart = SteadyNanoseconds();
                Form.CameraComponentSampleBufferReady(Sender, Time);
                Times.PassEnd = SteadyNanoseconds();
                FPending = Times;
            });
        };
        Form.Host().OnPainted = [this] { Painted(); };
        Form.CameraComponent->SetActive(true);
        if (!Form.CameraComponent->Active()) {
            std::fprintf(stderr, "zelvane-bench e2e: the test camera did not start at %dx%d\n", Case.Width,
                Case.Height);
            FFailed = true;
        }
        Form.GetCameraRectSize();
        FCaseStart = SteadyNanoseconds();
    }

    void Painted()
    {
        if (FPending.Source == 0 || FPending.Source == FLastShownSource)
            return;
        FLastShownSource = FPending.Source;
        // Frames that left the source inside the measured window count, wherever their paint falls.
        if (FWindowStart != 0 && FPending.Source >= FWindowStart
            && (FWindowEnd == 0 || FPending.Source < FWindowEnd)) {
            FShown.push_back(FPending);
            FShownEnds.push_back(SteadyNanoseconds());
        }
    }

    void EndRound(TE2eCase const& Case)
    {
        FForm->CameraComponent->SetActive(false);
        FForm->Host().OnPainted = nullptr;
        FForm.reset();
        std::vector<double> Latency, ToHandler, HandOff, ToPaint;
        for (std::size_t Index = 0; Index < FShown.size(); ++Index) {
            TFrameTimes const& Times = FShown[Index];
            Latency.push_back(static_cast<double>(FShownEnds[Index] - Times.Source) / 1e6);
            ToHandler.push_back(static_cast<double>(Times.Handler - Times.Source) / 1e6);
            HandOff.push_back(static_cast<double>(Times.PassEnd - Times.PassStart) / 1e6);
            ToPaint.push_back(static_cast<double>(FShownEnds[Index] - Times.PassEnd) / 1e6);
        }
        FShownEnds.clear();
        std::string const Name = Case.Name();
        if (FClientWidth != Case.OutWidth || FClientHeight != Case.OutHeight)
            std::fprintf(stderr, "zelvane-bench e2e: %s: the window's client area was %dx%d\n", Name.c_str(),
                FClientWidth, FClientHeight);
        FWindow.FramesShown = FShown.size();
        TE2eFigures const Figures = E2eFigures(FWindow, FAloneWindow);
        int const Round = FRound + 1;
        auto const Count = [](std::optional<TE2eCounts> const& Counts, std::uint64_t TE2eCounts::*Field) {
            return Counts ? std::optional<double>(static_cast<double>((*Counts).*Field)) : std::nullopt;
        };
        std::printf(
            "e2e %s round=%d frames_made=%llu frames_shown=%llu client=%dx%d window_s=%.6f cpu_s=%.6f "
            "instructions=%s cycles=%s stages_ms_p50: source_to_handler=%.2f convert_and_pass=%.2f "
            "pass_to_painted=%.2f\n",
            Name.c_str(), Round, static_cast<unsigned long long>(FWindow.FramesMade),
            static_cast<unsigned long long>(FWindow.FramesShown), FClientWidth, FClientHeight,
            FWindow.Seconds, CpuSecondsIn(FWindow),
            CountText(Count(FWindow.Counts, &TE2eCounts::Instructions)).c_str(),
            CountText(Count(FWindow.Counts, &TE2eCounts::Cycles)).c_str(), Percentile(ToHandler, 0.5),
            Percentile(HandOff, 0.5), Percentile(ToPaint, 0.5));
        std::printf("source e2e %s round=%d frames_made=%llu window_s=%.6f cpu_s=%.6f cpu_ms_per_frame=%.3f "
                    "cpu_pct=%.2f "
                    "instructions=%s cycles=%s (the test camera alone into a fakesink)\n",
            Name.c_str(), Round, static_cast<unsigned long long>(FAloneWindow.FramesMade),
            FAloneWindow.Seconds, CpuSecondsIn(FAloneWindow), Figures.SourceCpuMsPerFrame,
            Figures.SourceCpuPct, CountText(Count(FAloneWindow.Counts, &TE2eCounts::Instructions)).c_str(),
            CountText(Count(FAloneWindow.Counts, &TE2eCounts::Cycles)).c_str());
        TRoundFigures const Result { Figures, Percentile(Latency, 0.5), Percentile(Latency, 0.99) };
        std::printf("round e2e %s round=%d %s\n", Name.c_str(), Round, FiguresText({ Result }).c_str());
        FRoundFigures.push_back(Result);
        // Figures no machine can give mean a fault in the measurement: the run fails.
        for (std::string const& Problem :
            ImpossibleE2eFigures(Figures, FWindow, std::thread::hardware_concurrency())) {
            std::fprintf(
                stderr, "zelvane-bench e2e: %s: impossible figures: %s\n", Name.c_str(), Problem.c_str());
            FFailed = true;
        }
        std::fflush(stdout);
    }

    // The figures of the rounds as the summaries print them: each the median of the rounds', the
    // net figures with their lowest and highest (of one round, the round's own).
    static std::string FiguresText(std::vector<TRoundFigures> const& Rounds)
    {
        auto const Spread = [&Rounds](auto Of) {
            std::vector<double> Values;
            for (TRoundFigures const& Round : Rounds)
                Values.push_back(Of(Round));
            return SpreadOf(std::move(Values));
        };
        // A counted figure: none unless every round has it.
        auto const CountedSpread
            = [&Rounds](std::optional<double> TE2eFigures::*Field) -> std::optional<TSpread> {
            std::vector<double> Values;
            for (TRoundFigures const& Round : Rounds) {
                if (!(Round.Figures.*Field))
                    return std::nullopt;
                Values.push_back(*(Round.Figures.*Field));
            }
            return SpreadOf(std::move(Values));
        };
        auto const Median = [](std::optional<TSpread> const& Value) {
            return Value ? std::optional<double>(Value->Median) : std::nullopt;
        };
        TSpread const Net = Spread([](TRoundFigures const& Round) { return Round.Figures.NetCpuPct; });
        std::optional<TSpread> const NetInstructions = CountedSpread(&TE2eFigures::NetInstructionsPerFrame);
        char Text[640];
        std::snprintf(Text, sizeof Text,
            "shown_fps=%.2f camera_fps=%.2f shown_pct=%.1f latency_ms_p50=%.2f latency_ms_p99=%.2f "
            "cpu_ms_per_frame=%.3f cpu_pct=%.2f source_cpu_pct=%.2f net_cpu_pct=%.2f net_cpu_pct_min=%.2f "
            "net_cpu_pct_max=%.2f instructions_per_frame=%s cycles_per_frame=%s "
            "net_instructions_per_frame=%s "
            "net_instructions_per_frame_min=%s net_instructions_per_frame_max=%s net_cycles_per_frame=%s",
            Spread([](TRoundFigures const& Round) { return Round.Figures.ShownFps; }).Median,
            Spread([](TRoundFigures const& Round) { return Round.Figures.CameraFps; }).Median,
            Spread([](TRoundFigures const& Round) { return Round.Figures.ShownPct; }).Median,
            Spread([](TRoundFigures const& Round) { return Round.LatencyP50; }).Median,
            Spread([](TRoundFigures const& Round) { return Round.LatencyP99; }).Median,
            Spread([](TRoundFigures const& Round) { return Round.Figures.CpuMsPerFrame; }).Median,
            Spread([](TRoundFigures const& Round) { return Round.Figures.CpuPct; }).Median,
            Spread([](TRoundFigures const& Round) { return Round.Figures.SourceCpuPct; }).Median, Net.Median,
            Net.Lowest, Net.Highest,
            CountText(Median(CountedSpread(&TE2eFigures::InstructionsPerFrame))).c_str(),
            CountText(Median(CountedSpread(&TE2eFigures::CyclesPerFrame))).c_str(),
            CountText(Median(NetInstructions)).c_str(),
            CountText(NetInstructions ? std::optional<double>(NetInstructions->Lowest) : std::nullopt)
                .c_str(),
            CountText(NetInstructions ? std::optional<double>(NetInstructions->Highest) : std::nullopt)
                .c_str(),
            CountText(Median(CountedSpread(&TE2eFigures::NetCyclesPerFrame))).c_str());
        return Text;
    }

    void PrintSummary(TE2eCase const& Case)
    {
        std::printf("summary e2e %s rounds=%zu %s\n", Case.Name().c_str(), FRoundFigures.size(),
            FiguresText(FRoundFigures).c_str());
        FRoundFigures.clear();
        std::fflush(stdout);
    }

    TQtPlatform& FPlatform;
    std::vector<TE2eCase> FCases;
    double FSeconds;
    int FRounds;
    bool FShare;
    TApplication FApp;
    TTimer FTimer;
    std::unique_ptr<TCameraAlone> FAlone;
    std::unique_ptr<TZelvaneMainForm> FForm;
    std::size_t FCase = 0;
    int FRound = 0; // of the current case, from 0
    std::vector<TRoundFigures> FRoundFigures;
    bool FFailed = false;
    std::string FCountersMissing; // why the counters cannot be read, empty when they can
    std::unique_ptr<TProcessCounters> FCounters; // during a window

    std::int64_t FCaseStart = 0;
    std::int64_t FWindowStart = 0;
    std::int64_t FWindowEnd = 0;
    bool FMeasuring = false;
    std::uint64_t FMadeAtStart = 0;
    // The window being measured or measured last, and the camera-alone run's of the current case.
    TE2eWindow FWindow;
    TE2eWindow FAloneWindow;
    std::int32_t FClientWidth = 0;
    std::int32_t FClientHeight = 0;
    // Main thread only: the last pass's frame, and the frames shown.
    TFrameTimes FPending;
    std::int64_t FLastShownSource = 0;
    std::vector<TFrameTimes> FShown;
    std::vector<std::int64_t> FShownEnds;
};

} // namespace

int RunEndToEnd(int Argc, char** Argv, double Seconds)
{
    // --case=NAME (as many as wanted) runs those cases instead of the default ones.
    std::vector<TE2eCase> Cases;
    bool Share = false;
    int Rounds = 1;
    for (int Index = 2; Index < Argc; ++Index) {
        if (std::strcmp(Argv[Index], "--virtual-camera") == 0)
            Share = true;
        if (std::strncmp(Argv[Index], "--rounds=", 9) == 0) {
            char* End = nullptr;
            long const Value = std::strtol(Argv[Index] + 9, &End, 10);
            if (End == Argv[Index] + 9 || *End != '\0' || Value < 1 || Value > 1000) {
                std::fprintf(
                    stderr, "zelvane-bench e2e: %s is not a number of rounds from 1 to 1000\n", Argv[Index]);
                return 2;
            }
            Rounds = static_cast<int>(Value);
        }
        if (std::strncmp(Argv[Index], "--case=", 7) != 0)
            continue;
        std::optional<TE2eCase> const Case = ParseCase(Argv[Index] + 7);
        if (!Case) {
            std::fprintf(stderr,
                "zelvane-bench e2e: %s is not a case such as --case=\"1280x720@60 raw out=1920x1080\"\n",
                Argv[Index]);
            return 2;
        }
        Cases.push_back(*Case);
    }
    if (Cases.empty())
        Cases = DefaultCases;
    // Qt's offscreen platform paints into memory like a window system's backing store. Its screen
    // is made as large as the largest full screen measured: the form bounds its picture by the
    // largest screen, and the offscreen platform's own is 800 x 600.
    char const* const Display = std::getenv("DISPLAY");
    char const* const Wayland = std::getenv("WAYLAND_DISPLAY");
    std::string ScreenFile;
    if ((Display == nullptr || *Display == '\0') && (Wayland == nullptr || *Wayland == '\0')
        && (std::getenv("QT_QPA_PLATFORM") == nullptr
            || std::string_view(std::getenv("QT_QPA_PLATFORM")) == "offscreen")) {
        std::string Template
            = (std::filesystem::temp_directory_path() / "zelvane-bench-screen-XXXXXX").string();
        int const File = mkstemp(Template.data());
        if (File >= 0) {
            close(File);
            ScreenFile = Template;
            std::ofstream(ScreenFile)
                << R"({ "screens": [ { "name": "Screen", "x": 0, "y": 0, "width": 3840, )"
                << R"("height": 2160, "logicalDpi": 96 } ] })";
            setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + ScreenFile).c_str(), 1);
        } else {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
    }
    TQtPlatform Platform(Argc > 0 ? Argv[0] : "zelvane-bench");
    if (!ScreenFile.empty())
        std::remove(ScreenFile.c_str());
    int Status = 0;
    {
        TEndToEnd Bench(Platform, std::move(Cases), Seconds, Rounds, Share);
        Status = Bench.Run();
    }
    return Status;
}

} // namespace Zelvane
