// zelvane-bench: the motion step and the per-frame pass at four camera sizes into a 1920x1080
// output, beside the memory floor of this machine and the same work done with OpenCV.
// Ends with one line per case and size:
//   summary <case> <W>x<H> median_ms=<x> floor_ratio=<y> opencv_speedup=<z> [limit_ratio=<r>]
// (limit_ratio for the pass cases: the median over the physical floor of any pass, see LimitBytes).
// The floors are times at the memcpy bandwidth of this machine: the median of a memcpy benchmark
// run among the others, so that the floor and the medians meet the same load.
// zelvane-bench e2e measures the whole path from camera to screen instead (bench/EndToEnd.cpp);
// zelvane-bench jpeg-frames writes the test camera's JPEG frames to files (bench/CameraAlone.h).
// Times are the CPU time of the (single) working thread, the median of 7 repetitions run in random
// order among all benchmarks: on a shared machine the wall clock also counts the time other
// processes held the processor.

#include "bench/CameraAlone.h"
#include "bench/EndToEnd.h"
#include "bench/FramePass.h"
#include "bench/MemoryBandwidth.h"
#include "bench/TestFrames.h"
#include "vision/MotionKernel.h"

#ifdef ZELVANE_HAVE_OPENCV
#include "bench/OpenCvPass.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace Zelvane {
namespace {

constexpr std::int32_t OutputWidth = 1920;
constexpr std::int32_t OutputHeight = 1080;

struct TSize {
    std::int32_t Width;
    std::int32_t Height;
};
constexpr TSize Sizes[] = { { 640, 480 }, { 1280, 720 }, { 1920, 1080 }, { 3840, 2160 } };

struct TCase {
    char const* Name;
    bool Pass; // false: the motion step alone
    bool SnakeVision;
    bool Mirror;
};
constexpr TCase Cases[] = {
    { "motion", false, true, false },
    { "pass-snake-mirror", true, true, true },
    { "pass-snake", true, true, false },
    { "pass-human-mirror", true, false, true },
    { "pass-human", true, false, false },
};

std::string SizeName(TSize Size)
{
    return std::to_string(Size.Width) + "x" + std::to_string(Size.Height);
}

// Name of one benchmark; Variant is empty for ours.
std::string BenchmarkName(char const* Case, TSize Size, std::string const& Variant = {})
{
    return std::string(Case) + "/" + SizeName(Size) + (Variant.empty() ? "" : "/" + Variant);
}

// Bytes of the output rectangle a frame of this size is drawn into.
double OutputRectBytes(TSize Size)
{
    TRectF const Rect = LetterboxRect(Size.Width, Size.Height, OutputWidth, OutputHeight);
    return double(std::lround(Rect.Right) - std::lround(Rect.Left))
        * double(std::lround(Rect.Bottom) - std::lround(Rect.Top)) * 4;
}

// The bytes a step must move, in memcpy terms: a memcpy of N bytes reads N and writes N, and the
// measured bandwidth is N per second, so a step that reads R bytes and writes W bytes moves
// (R + W) / 2. With F the bytes of one frame and O those of the output rectangle:
//   motion      reads two frames, writes one                          3F       -> 1.5 F
//   pass, snake the frame read once and stored into CameraBitmap       2F
//               by the motion step, which reads the previous frame    +F
//               and writes the grey motion picture (a byte a pixel)   +F/4
//               the scaler reads the motion picture (in the cache
//               at these sizes) and writes the output rectangle       +O
//                                                                     (3.25F + O) / 2
//   pass, human copy of the delivered frame into CameraBitmap         2F
//               the scaler reads it and writes the output rectangle   +F + O
//                                                                     (3F + O) / 2
//   PreviousBitmap takes the frame by a buffer exchange in both views.
double FloorBytes(TCase const& Case, TSize Size)
{
    double const Frame = double(Size.Width) * double(Size.Height) * 4;
    if (!Case.Pass)
        return 1.5 * Frame;
    return ((Case.SnakeVision ? 3.25 : 3) * Frame + OutputRectBytes(Size)) / 2;
}

// The physical floor of a pass, whatever its steps: read the new frame and the previous one, write
// the motion picture, write the output rectangle: (3F + O) / 2 in memcpy terms.
double LimitBytes(TSize Size)
{
    double const Frame = double(Size.Width) * double(Size.Height) * 4;
    return (3 * Frame + OutputRectBytes(Size)) / 2;
}

void Configure(benchmark::internal::Benchmark* Benchmark)
{
    Benchmark->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(7)->ReportAggregatesOnly(true);
}

using TMotionFunction = void (*)(std::uint32_t const*, std::uint32_t const*, std::uint32_t*, std::size_t);

// The motion step alone, on the two frames in turn.
void RegisterMotion(TSize Size, std::string const& Variant, TMotionFunction Function)
{
    Configure(benchmark::RegisterBenchmark(
        BenchmarkName("motion", Size, Variant).c_str(), [Size, Function](benchmark::State& State) {
            TTestFrames const& Frames = TestFramesOf(Size.Width, Size.Height);
            TBitmap Motion(Size.Width, Size.Height);
            std::size_t const Count = std::size_t(Size.Width) * std::size_t(Size.Height);
            int Index = 0;
            for (auto _ : State) {
                Function(Frames.Bitmap(Index).Bits(), Frames.Bitmap(Index + 1).Bits(), Motion.Bits(), Count);
                benchmark::DoNotOptimize(Motion.Bits());
                benchmark::ClobberMemory();
                ++Index;
            }
        }));
}

void RegisterPass(TCase const& Case, TSize Size)
{
    Configure(benchmark::RegisterBenchmark(
        BenchmarkName(Case.Name, Size).c_str(), [Case, Size](benchmark::State& State) {
            TTestFrames const& Frames = TestFramesOf(Size.Width, Size.Height);
            TFormFramePass Pass(
                Size.Width, Size.Height, OutputWidth, OutputHeight, Case.SnakeVision, Case.Mirror);
            Pass.Run(Frames.Bitmap(1)); // the first frame seeds the comparison and clears the output
            int Index = 0;
            for (auto _ : State) {
                Pass.Run(Frames.Bitmap(Index));
                benchmark::DoNotOptimize(Pass.Output().Bits());
                benchmark::ClobberMemory();
                ++Index;
            }
        }));
}

#ifdef ZELVANE_HAVE_OPENCV

cv::Mat MatOf(TBitmap const& Bitmap)
{
    return cv::Mat(Bitmap.Height(), Bitmap.Width(), CV_8UC4, const_cast<std::uint32_t*>(Bitmap.Bits()));
}

void RegisterOpenCvMotion(TSize Size)
{
    Configure(benchmark::RegisterBenchmark(
        BenchmarkName("motion", Size, "opencv").c_str(), [Size](benchmark::State& State) {
            TTestFrames const& Frames = TestFramesOf(Size.Width, Size.Height);
            cv::Mat const Mats[2] = { MatOf(Frames.Bitmap(0)), MatOf(Frames.Bitmap(1)) };
            cv::Mat Motion;
            TOpenCvMotionScratch Scratch;
            ComputeMotionOpenCv(Mats[1], Mats[0], Motion, Scratch); // allocates and touches the images
            int Index = 0;
            for (auto _ : State) {
                ComputeMotionOpenCv(Mats[Index & 1], Mats[(Index + 1) & 1], Motion, Scratch);
                benchmark::DoNotOptimize(Motion.data);
                benchmark::ClobberMemory();
                ++Index;
            }
        }));
}

void RegisterOpenCvPass(TCase const& Case, TSize Size)
{
    Configure(benchmark::RegisterBenchmark(
        BenchmarkName(Case.Name, Size, "opencv").c_str(), [Case, Size](benchmark::State& State) {
            TTestFrames const& Frames = TestFramesOf(Size.Width, Size.Height);
            TOpenCvPassImages Images;
            Images.Output = cv::Mat(OutputHeight, OutputWidth, CV_8UC4, cv::Scalar(0, 0, 0, 255));
            RunOpenCvFramePass(Images, Frames.Frame(1), Case.SnakeVision, Case.Mirror);
            int Index = 0;
            for (auto _ : State) {
                RunOpenCvFramePass(Images, Frames.Frame(Index), Case.SnakeVision, Case.Mirror);
                benchmark::DoNotOptimize(Images.Output.data);
                benchmark::ClobberMemory();
                ++Index;
            }
        }));
}

// The OpenCV motion step must give our image bit for bit, or the comparison means nothing.
bool OpenCvMotionIsExact()
{
    TTestFrames const& Frames = TestFramesOf(640, 480);
    TBitmap Random(641, 37);
    TBitmap RandomPrevious(641, 37);
    std::mt19937 Generator(5);
    for (std::int32_t Y = 0; Y < Random.Height(); ++Y)
        for (std::int32_t X = 0; X < Random.Width(); ++X) {
            Random.SetPixel(X, Y, Generator());
            RandomPrevious.SetPixel(X, Y, Generator());
        }
    std::pair<TBitmap const*, TBitmap const*> const Pairs[]
        = { { &Frames.Bitmap(0), &Frames.Bitmap(1) }, { &Random, &RandomPrevious } };
    for (auto const& [Current, Previous] : Pairs) {
        std::size_t const Count = std::size_t(Current->Width()) * std::size_t(Current->Height());
        std::vector<std::uint32_t> Expected(Count);
        ComputeMotionReference(Current->Bits(), Previous->Bits(), Expected.data(), Count);
        cv::Mat Motion;
        TOpenCvMotionScratch Scratch;
        ComputeMotionOpenCv(MatOf(*Current), MatOf(*Previous), Motion, Scratch);
        if (!Motion.isContinuous() || Motion.type() != CV_8UC4
            || !std::equal(
                Expected.begin(), Expected.end(), reinterpret_cast<std::uint32_t const*>(Motion.data)))
            return false;
    }
    return true;
}

#endif

constexpr char const* MemcpyName = "memcpy/64MiB";

void RegisterAll()
{
    Configure(RegisterMemcpyBenchmark(MemcpyName));
    for (TSize const Size : Sizes) {
        RegisterMotion(Size, {}, ComputeMotion);
        RegisterMotion(Size, "sse2", ComputeMotionSse2);
        RegisterMotion(Size, "reference", ComputeMotionReference);
#ifdef ZELVANE_HAVE_OPENCV
        RegisterOpenCvMotion(Size);
#endif
    }
    for (TCase const& Case : Cases) {
        if (!Case.Pass)
            continue;
        for (TSize const Size : Sizes) {
            RegisterPass(Case, Size);
#ifdef ZELVANE_HAVE_OPENCV
            RegisterOpenCvPass(Case, Size);
#endif
        }
    }
}

// Console output as usual, and the median of every benchmark kept by name.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& Runs) override
    {
        for (Run const& Result : Runs)
            if (Result.run_type == Run::RT_Aggregate && Result.aggregate_name == "median"
                && !Result.error_occurred)
                FMedianMs[Result.run_name.function_name] = Result.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(Runs);
    }

    // Median in milliseconds, or a negative value when the benchmark did not run.
    double MedianMs(std::string const& Name) const
    {
        auto const Found = FMedianMs.find(Name);
        return Found == FMedianMs.end() ? -1 : Found->second;
    }

private:
    std::map<std::string, double> FMedianMs;
};

// BytesPerSecond: the memcpy bandwidth the floors are computed at.
void PrintSummary(TMedianReporter const& Reporter, double BytesPerSecond)
{
    for (TCase const& Case : Cases) {
        for (TSize const Size : Sizes) {
            double const Median = Reporter.MedianMs(BenchmarkName(Case.Name, Size));
            if (Median <= 0)
                continue;
            double const FloorMs = FloorBytes(Case, Size) / BytesPerSecond * 1e3;
            double const OpenCv = Reporter.MedianMs(BenchmarkName(Case.Name, Size, "opencv"));
            char Speedup[32] = "na";
            if (OpenCv > 0)
                std::snprintf(Speedup, sizeof Speedup, "%.2f", OpenCv / Median);
            char Limit[32] = "";
            if (Case.Pass)
                std::snprintf(Limit, sizeof Limit, " limit_ratio=%.2f",
                    Median / (LimitBytes(Size) / BytesPerSecond * 1e3));
            std::printf("summary %s %s median_ms=%.3f floor_ratio=%.2f opencv_speedup=%s%s\n", Case.Name,
                SizeName(Size).c_str(), Median, Median / FloorMs, Speedup, Limit);
        }
    }
}

} // namespace
} // namespace Zelvane

int main(int argc, char** argv)
{
    using namespace Zelvane;
    // zelvane-bench e2e [--seconds=N] [--rounds=N] [--case=NAME...]: the whole path from camera to
    // screen instead.
    if (argc > 1 && std::strcmp(argv[1], "e2e") == 0) {
        double Seconds = 5;
        for (int Index = 2; Index < argc; ++Index)
            if (std::strncmp(argv[Index], "--seconds=", 10) == 0)
                Seconds = std::atof(argv[Index] + 10);
        return RunEndToEnd(argc, argv, Seconds);
    }
    if (argc > 1 && std::strcmp(argv[1], "jpeg-frames") == 0)
        return WriteCameraJpegFrames(argc, argv);
#ifdef ZELVANE_HAVE_OPENCV
    cv::setNumThreads(0); // OpenCV runs on this thread alone, as our pass does
    if (!OpenCvMotionIsExact()) {
        std::fprintf(stderr, "zelvane-bench: the OpenCV motion step differs from the reference\n");
        return 1;
    }
#endif
    // Repetitions of all benchmarks run in random order: a busy moment of the machine then spreads
    // over many benchmarks instead of spoiling the median of one. The command line can still say no.
    std::string Interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> Arguments(argv, argv + argc);
    Arguments.insert(Arguments.begin() + (argc > 0 ? 1 : 0), Interleave.data());
    int ArgumentCount = static_cast<int>(Arguments.size());
    benchmark::Initialize(&ArgumentCount, Arguments.data());
    if (benchmark::ReportUnrecognizedArguments(ArgumentCount, Arguments.data()))
        return 1;
    double const BestBefore = MeasureMemcpyBandwidth();
    RegisterAll();
    TMedianReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    double const Best = std::max(BestBefore, MeasureMemcpyBandwidth());
    // The floors use the memcpy benchmark's median, measured among the other benchmarks under the
    // same load as their medians; the best single copy (on a shared machine, a quiet moment) is
    // printed beside it. A run filtered without the memcpy benchmark falls back on the best.
    double const MemcpyMs = Reporter.MedianMs(MemcpyName);
    double const Median = MemcpyMs > 0 ? MemcpyBenchmarkBytes / (MemcpyMs / 1e3) : Best;
    std::printf(
        "memcpy bandwidth %.2f GB/s (64 MiB, median among the benchmarks; best single copy %.2f GB/s)\n",
        Median / 1e9, Best / 1e9);
    PrintSummary(Reporter, Median);
    return 0;
}
