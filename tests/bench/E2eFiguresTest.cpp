// The figures zelvane-bench e2e prints, from the readings of its two measured windows, and the
// check that fails a run whose figures no machine can produce.

#include "bench/E2eFigures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zelvane {
namespace {

// A reading with just the user and system times set and the other counters zero. Seconds and
// microseconds stay separate arguments, so that a case can place a reading on either side of a
// second's boundary.
rusage Usage(long UserSeconds, long UserMicroseconds, long SystemSeconds, long SystemMicroseconds)
{
    rusage Result {};
    Result.ru_utime = { UserSeconds, UserMicroseconds };
    Result.ru_stime = { SystemSeconds, SystemMicroseconds };
    return Result;
}

// One measured window: its length, the readings at both ends and the frames made and shown. Shown
// defaults to 0 for a camera-alone window, which shows nothing. The instruction and cycle counts
// start empty; Counted fills them in.
TE2eWindow Window(double Seconds, rusage Start, rusage End, std::uint64_t Made, std::uint64_t Shown = 0)
{
    return { Seconds, Start, End, Made, Shown, std::nullopt };
}

// A camera alone at 30 frames a second for 10 s that cost 0.1 s: 1 % of a core.
TE2eWindow const QuietAlone = Window(10, Usage(1, 0, 0, 0), Usage(1, 50000, 0, 50000), 300);

// Form is the window with the form running, Alone the one with the camera by itself; Expected is
// worked out by hand from both.
struct TFiguresCase {
    char const* Name;
    TE2eWindow Form;
    TE2eWindow Alone;
    TE2eFigures Expected;
};

TEST(E2eFigures, ComeFromTheReadingsOfBothWindows)
{
    TFiguresCase const Cases[] = {
        // 0.3005 s of processor time, all in the microseconds: read as milliseconds it would be
        // 300.5 s, cpu_pct=3005 over the 10 s window.
        { "microseconds within one second",
            Window(10, Usage(2, 100000, 0, 0), Usage(2, 400500, 0, 0), 300, 300), QuietAlone,
            { .ShownFps = 30,
                .CameraFps = 30,
                .ShownPct = 100,
                .CpuMsPerFrame = 300.5 / 300,
                .CpuPct = 3.005,
                .SourceCpuMsPerFrame = 100.0 / 300,
                .SourceCpuPct = 1,
                .NetCpuPct = 2.005 } },
        // User 0.2 s and system 0.5 s, each across a second's boundary; 10 frames of 150 not
        // shown: per frame is per frame shown.
        { "user and system time across a second",
            Window(5, Usage(3, 900000, 1, 800000), Usage(4, 100000, 2, 300000), 150, 140),
            Window(5, Usage(0, 999999, 7, 0), Usage(1, 49999, 7, 0), 150),
            { .ShownFps = 28,
                .CameraFps = 30,
                .ShownPct = 140.0 / 150 * 100,
                .CpuMsPerFrame = 700.0 / 140,
                .CpuPct = 14,
                .SourceCpuMsPerFrame = 50.0 / 150,
                .SourceCpuPct = 1,
                .NetCpuPct = 13 } },
        // Several threads can use more than one core.
        { "more than one core", Window(2, Usage(10, 0, 0, 0), Usage(12, 600000, 0, 400000), 120, 120),
            QuietAlone,
            { .ShownFps = 60,
                .CameraFps = 60,
                .ShownPct = 100,
                .CpuMsPerFrame = 3000.0 / 120,
                .CpuPct = 150,
                .SourceCpuMsPerFrame = 100.0 / 300,
                .SourceCpuPct = 1,
                .NetCpuPct = 149 } },
        // Nothing shown and no camera-alone run: zeros, never a division by zero.
        { "nothing shown, no camera alone", Window(1, Usage(0, 0, 0, 0), Usage(0, 50000, 0, 0), 30, 0),
            TE2eWindow {},
            { .ShownFps = 0,
                .CameraFps = 30,
                .ShownPct = 0,
                .CpuMsPerFrame = 0,
                .CpuPct = 5,
                .SourceCpuMsPerFrame = 0,
                .SourceCpuPct = 0,
                .NetCpuPct = 5 } },
    };
    for (TFiguresCase const& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TE2eFigures const Figures = E2eFigures(Case.Form, Case.Alone);
        // The expected values are themselves rounded quotients, so the comparison allows for
        // rounding but not for a wrong unit or divisor.
        constexpr double Tolerance = 1e-9;
        EXPECT_NEAR(Figures.ShownFps, Case.Expected.ShownFps, Tolerance);
        EXPECT_NEAR(Figures.CameraFps, Case.Expected.CameraFps, Tolerance);
        EXPECT_NEAR(Figures.ShownPct, Case.Expected.ShownPct, Tolerance);
        EXPECT_NEAR(Figures.CpuMsPerFrame, Case.Expected.CpuMsPerFrame, Tolerance);
        EXPECT_NEAR(Figures.CpuPct, Case.Expected.CpuPct, Tolerance);
        EXPECT_NEAR(Figures.SourceCpuMsPerFrame, Case.Expected.SourceCpuMsPerFrame, Tolerance);
        EXPECT_NEAR(Figures.SourceCpuPct, Case.Expected.SourceCpuPct, Tolerance);
        EXPECT_NEAR(Figures.NetCpuPct, Case.Expected.NetCpuPct, Tolerance);
    }
}

struct TImpossibleCase {
    char const* Name;
    TE2eWindow Form;
    TE2eWindow Alone;
    // The percentages are of one core, so the limit is 100 for each processor: 150 % passes with 2
    // and fails with 1.
    unsigned Cores;
    std::vector<std::string> Expected; // the phrases, in order
};

// The phrases are compared exactly, in order, and an empty list means that the figures are
// possible. In the first wrong-unit case the time is 302.6 - 2.1 = 300.5 s within 10 s, or 3005 %,
// far above the 200 % of two processors. Time going back gives 4.9 - 5.0 = -0.1 s in 1 s, or -10
// %. A window of zero length expects a cpu_pct of 0 despite the 0.05 s spent, so it is named for
// both reasons.
TEST(E2eFigures, ImpossibleOnesAreNamed)
{
    TImpossibleCase const Cases[] = {
        { "possible", Window(10, Usage(2, 100000, 0, 0), Usage(2, 400500, 0, 0), 300, 300), QuietAlone, 2,
            {} },
        // What the processor time's microseconds read as milliseconds gave.
        { "a wrong unit: 300.5 s in 10 s",
            Window(10, Usage(2, 100000, 0, 0), Usage(302, 600000, 0, 0), 300, 300), QuietAlone, 2,
            { "cpu_pct=3005.00 is above 2 processors' time" } },
        { "a wrong unit in the camera alone",
            Window(10, Usage(2, 100000, 0, 0), Usage(2, 400500, 0, 0), 300, 300),
            Window(10, Usage(1, 0, 0, 0), Usage(101, 0, 0, 0), 300), 2,
            { "source_cpu_pct=1000.00 is above 2 processors' time" } },
        { "1.5 cores on two", Window(2, Usage(10, 0, 0, 0), Usage(13, 0, 0, 0), 60, 60), QuietAlone, 2, {} },
        { "1.5 cores on one", Window(2, Usage(10, 0, 0, 0), Usage(13, 0, 0, 0), 60, 60), QuietAlone, 1,
            { "cpu_pct=150.00 is above 1 processors' time" } },
        { "time going back", Window(1, Usage(5, 0, 0, 0), Usage(4, 900000, 0, 0), 30, 30), QuietAlone, 2,
            { "cpu_pct=-10.00 is not above 0" } },
        // The same reading taken twice: the camera alone cost nothing, net would equal total.
        { "no time at all", Window(1, Usage(5, 0, 0, 0), Usage(5, 0, 0, 0), 30, 30),
            Window(1, Usage(1, 0, 0, 0), Usage(1, 0, 0, 0), 30), 2,
            { "cpu_pct=0.00 is not above 0", "source_cpu_pct=0.00 is not above 0" } },
        { "nothing shown", Window(1, Usage(0, 0, 0, 0), Usage(0, 50000, 0, 0), 30, 0), QuietAlone, 2,
            { "no frame was shown" } },
        { "more shown than made", Window(1, Usage(0, 0, 0, 0), Usage(0, 50000, 0, 0), 30, 31), QuietAlone, 2,
            { "frames_shown=31 is more than frames_made=30" } },
        { "no window", Window(0, Usage(0, 0, 0, 0), Usage(0, 50000, 0, 0), 30, 30), QuietAlone, 2,
            { "cpu_pct=0.00 is not above 0", "window_s=0.00 is not above 0" } },
    };
    for (TImpossibleCase const& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The form's window is passed along with the figures because the length of the window and
        // the frame counts are checked too.
        EXPECT_EQ(
            ImpossibleE2eFigures(E2eFigures(Case.Form, Case.Alone), Case.Form, Case.Cores), Case.Expected);
    }
}

// Starts from figures that are possible and spoils one field at a time, so each field's own check
// has to notice it, for NaN as well as for infinity.
TEST(E2eFigures, NotAFiniteNumberIsNamed)
{
    TE2eWindow const Form = Window(10, Usage(2, 100000, 0, 0), Usage(2, 400500, 0, 0), 300, 300);
    // Each member is paired with the start of its phrase. The match must begin at position 0, so
    // \"cpu_pct=\" is not satisfied by a phrase about \"source_cpu_pct=\" or \"net_cpu_pct=\".
    std::pair<double TE2eFigures::*, char const*> const Fields[] = {
        { &TE2eFigures::ShownFps, "shown_fps=" },
        { &TE2eFigures::CameraFps, "camera_fps=" },
        { &TE2eFigures::ShownPct, "shown_pct=" },
        { &TE2eFigures::CpuMsPerFrame, "cpu_ms_per_frame=" },
        { &TE2eFigures::CpuPct, "cpu_pct=" },
        { &TE2eFigures::SourceCpuMsPerFrame, "source_cpu_ms_per_frame=" },
        { &TE2eFigures::SourceCpuPct, "source_cpu_pct=" },
        { &TE2eFigures::NetCpuPct, "net_cpu_pct=" },
    };
    for (double const Bad :
        { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        for (auto const& [Field, Name] : Fields) {
            SCOPED_TRACE(std::string(Name) + std::to_string(Bad));
            TE2eFigures Figures = E2eFigures(Form, QuietAlone);
            Figures.*Field = Bad;
            std::vector<std::string> const Problems = ImpossibleE2eFigures(Figures, Form, 2);
            // One matching phrase is enough: a spoilt value may break other rules as well, and
            // those phrases are not judged here.
            bool Named = false;
            for (std::string const& Problem : Problems)
                Named = Named
                    || (Problem.rfind(Name, 0) == 0
                        && Problem.find("is not a finite number") != std::string::npos);
            EXPECT_TRUE(Named) << ::testing::PrintToString(Problems);
        }
}

// Works on its own copy of the window, so the same Form and Alone can serve several cases with and
// without counts.
TE2eWindow Counted(TE2eWindow Window, std::uint64_t Instructions, std::uint64_t Cycles)
{
    Window.Counts = TE2eCounts { Instructions, Cycles };
    return Window;
}

struct TCountsCase {
    char const* Name;
    TE2eWindow Form;
    TE2eWindow Alone;
    // Per frame: instructions, cycles; the camera alone's; net. Negative: none expected.
    double Expected[6];
};

// The two divisors differ on purpose. The form's 3,000,000,000 instructions over 300 frames shown,
// not the 310 made, give 10,000,000; the camera's 200,000,000 over the 200 frames it made give
// 1,000,000; the net is 9,000,000. When either window lacks counts, or no frame was shown, all six
// figures must be empty, not just the ones that depend on the missing reading.
TEST(E2eFigures, CountsArePerFrameShownNetOfTheCameraAlonePerFrameMade)
{
    TE2eWindow const Form = Window(10, Usage(2, 0, 0, 0), Usage(2, 500000, 0, 0), 310, 300);
    TE2eWindow const Alone = Window(10, Usage(1, 0, 0, 0), Usage(1, 50000, 0, 0), 200);
    TCountsCase const Cases[] = {
        // 10 frames made but not shown: the form's counts are per frame shown, the camera's per
        // frame it made.
        { "both counted", Counted(Form, 3'000'000'000, 6'000'000'000),
            Counted(Alone, 200'000'000, 600'000'000),
            { 10'000'000, 20'000'000, 1'000'000, 3'000'000, 9'000'000, 17'000'000 } },
        { "the camera alone not counted", Counted(Form, 3'000'000'000, 6'000'000'000), Alone,
            { -1, -1, -1, -1, -1, -1 } },
        { "the form not counted", Form, Counted(Alone, 200'000'000, 600'000'000),
            { -1, -1, -1, -1, -1, -1 } },
        { "nothing shown", Counted(Window(10, Usage(2, 0, 0, 0), Usage(2, 500000, 0, 0), 310, 0), 1, 1),
            Counted(Alone, 200'000'000, 600'000'000), { -1, -1, -1, -1, -1, -1 } },
    };
    // The order must match that of TCountsCase::Expected, since one index walks through both.
    std::optional<double> TE2eFigures::*const Fields[]
        = { &TE2eFigures::InstructionsPerFrame, &TE2eFigures::CyclesPerFrame,
              &TE2eFigures::SourceInstructionsPerFrame, &TE2eFigures::SourceCyclesPerFrame,
              &TE2eFigures::NetInstructionsPerFrame, &TE2eFigures::NetCyclesPerFrame };
    for (TCountsCase const& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TE2eFigures const Figures = E2eFigures(Case.Form, Case.Alone);
        for (std::size_t Index = 0; Index < std::size(Fields); ++Index) {
            SCOPED_TRACE(Index);
            std::optional<double> const Value = Figures.*Fields[Index];
            // A negative number marks a figure that must be absent; an absent figure is not the
            // same as a zero.
            if (Case.Expected[Index] < 0) {
                EXPECT_FALSE(Value);
            } else {
                // ASSERT rather than EXPECT: it leaves the test before an empty optional is
                // dereferenced on the next line.
                ASSERT_TRUE(Value);
                EXPECT_NEAR(*Value, Case.Expected[Index], 1e-6);
            }
        }
    }
}

// Zero counts are present but impossible, unlike counts that were never taken.
TEST(E2eFigures, NoInstructionsInAWindowThatShowedFramesIsImpossible)
{
    TE2eWindow const Form = Window(10, Usage(2, 0, 0, 0), Usage(2, 500000, 0, 0), 300, 300);
    TE2eWindow const Alone = Window(10, Usage(1, 0, 0, 0), Usage(1, 50000, 0, 0), 300);
    // Tiny counts pass, as 1000 instructions over 300 frames are still above zero.
    EXPECT_EQ(ImpossibleE2eFigures(E2eFigures(Counted(Form, 1000, 2000), Counted(Alone, 10, 20)), Form, 2),
        std::vector<std::string> {});
    // The form has no instructions and the camera no cycles, so each window contributes one
    // phrase. The net instructions fall below zero here, 0 - 10 / 300, but no phrase is expected
    // for them.
    EXPECT_EQ(ImpossibleE2eFigures(E2eFigures(Counted(Form, 0, 2000), Counted(Alone, 10, 0)), Form, 2),
        (std::vector<std::string> { "instructions_per_frame=0.00 is not a finite number above 0",
            "source_cycles_per_frame=0.00 is not a finite number above 0" }));
}

// Values are the rounds' readings in any order; Expected lists the median, the lowest and the
// highest.
struct TSpreadCase {
    std::vector<double> Values;
    TSpread Expected;
};

// The inputs are mostly unsorted, so the order of the rounds must not matter. Sorted, the last
// case is 1, 2, 2, 2.5, 90, whose middle value is 2 although the mean would be 19.5. No rounds at
// all give three zeros.
TEST(E2eFigures, RoundsGiveTheirMedianLowestAndHighest)
{
    TSpreadCase const Cases[] = {
        { {}, { 0, 0, 0 } },
        { { 3 }, { 3, 3, 3 } },
        { { 5, 1, 3 }, { 3, 1, 5 } },
        // An even number: the mean of the middle two.
        { { 4, 1, 3, 2 }, { 2.5, 1, 4 } },
        // One burst moves the highest, not the median.
        { { 2, 2, 90, 1, 2.5 }, { 2, 1, 90 } },
    };
    for (TSpreadCase const& Case : Cases) {
        SCOPED_TRACE(::testing::PrintToString(Case.Values));
        TSpread const Spread = SpreadOf(Case.Values);
        // Exact comparison works because these values, 2.5 included, have exact binary forms.
        EXPECT_EQ(Spread.Median, Case.Expected.Median);
        EXPECT_EQ(Spread.Lowest, Case.Expected.Lowest);
        EXPECT_EQ(Spread.Highest, Case.Expected.Highest);
    }
}

} // namespace
} // namespace Zelvane
