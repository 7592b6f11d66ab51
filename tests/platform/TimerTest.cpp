// Timers and stopwatches on the headless platform's virtual clock.

#include "PlatformFixture.h"

#include "toolkit/Stopwatch.h"
#include "toolkit/Timer.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zelvane {
namespace {

// Tests timers and stopwatches by moving a virtual clock forward by hand and comparing what was
// logged or counted with exact times. Timers built by the fixture belong to the form, so they
// outlive the function that makes them, and by default their ticks go to the shared log. Tests
// that need something else replace the handler afterwards, before the clock moves. Nothing waits
// in real time, so a tick one millisecond early or late is a failure.
class VirtualClock : public PlatformFixture {
protected:
    // A timer owned by the form that logs "Name@ms" at each tick (virtual ms since the test began).
    TTimer& MakeTimer(std::string const& Name, std::int32_t Interval, bool Enabled = true)
    {
        TTimer* Timer = Form.Adopt(std::make_unique<TTimer>(&Form));
        // Disabled while it is set up, so the period starts at the final SetEnabled, with interval
        // and handler in place. That call also fixes the timer's turn among timers due at the same
        // instant.
        Timer->SetEnabled(false);
        Timer->SetInterval(Interval);
        Timer->OnTimer = [this, Name](TObject*) {
            Log.push_back(Name + "@" + std::to_string(Platform.NowMilliseconds() - Start));
        };
        Timer->SetEnabled(Enabled);
        return *Timer;
    }

    std::int64_t const Start = Platform.NowMilliseconds();
    std::vector<std::string> Log;
};

TEST_F(VirtualClock, TwentyMillisecondTimerTicks200TimesIn4Seconds)
{
    int Ticks = 0;
    TTimer& Timer = MakeTimer("T", 20);
    Timer.OnTimer = [&](TObject*) { ++Ticks; };
    Platform.AdvanceMilliseconds(19);
    EXPECT_EQ(Ticks, 0);
    Platform.AdvanceMilliseconds(1);
    EXPECT_EQ(Ticks, 1);
    // 19 + 1 + 3980 = 4000 ms in all, and 4000 / 20 = 200 ticks.
    Platform.AdvanceMilliseconds(3980);
    EXPECT_EQ(Ticks, 200);
}

TEST_F(VirtualClock, TicksComeInTimeOrderAndSameInstantInEnableOrder)
{
    // Slow is enabled first, so at 100 ms, where both are due, it is expected before Fast.
    MakeTimer("Slow", 50);
    MakeTimer("Fast", 20);
    Platform.AdvanceMilliseconds(100);
    EXPECT_EQ(Log,
        (std::vector<std::string> {
            "Fast@20", "Fast@40", "Slow@50", "Fast@60", "Fast@80", "Slow@100", "Fast@100" }));
}

TEST_F(VirtualClock, ChangesMadeDuringATick)
{
    struct TCase {
        char const* Name;
        std::vector<std::string> Expected;
    };
    // Timer A (50 ms) does something to timer B (30 ms) at its first tick, at 50 ms.
    std::vector<std::pair<TCase, std::function<void(TTimer & A, TTimer & B)>>> const Cases = {
        { { "AStopsItself", { "B@30", "A@50", "B@60", "B@90", "B@120" } },
            [](TTimer& A, TTimer&) { A.SetEnabled(false); } },
        { { "AStopsB", { "B@30", "A@50", "A@100" } }, [](TTimer&, TTimer& B) { B.SetEnabled(false); } },
        // Re-enabled, B's period starts at 50.
        { { "ARestartsB", { "B@30", "A@50", "B@80", "A@100", "B@110" } },
            [](TTimer&, TTimer& B) {
                // Disabling drops the tick due at 60; the next ones are then 50 + 30 = 80 and 80 +
                // 30 = 110.
                B.SetEnabled(false);
                B.SetEnabled(true);
            } },
        // Enabling an enabled timer keeps its schedule.
        { { "AEnablesRunningB", { "B@30", "A@50", "B@60", "B@90", "A@100", "B@120" } },
            [](TTimer&, TTimer& B) { B.SetEnabled(true); } },
        // A new interval starts from now, as if A were enabled anew (so after B at the same instant).
        { { "AChangesItsInterval", { "B@30", "A@50", "B@60", "A@70", "B@90", "A@90", "A@110", "B@120" } },
            [](TTimer& A, TTimer&) { A.SetInterval(20); } },
    };
    for (auto const& Entry : Cases) {
        TCase const& Case = Entry.first;
        auto const& Action = Entry.second;
        SCOPED_TRACE(Case.Name);
        Log.clear();
        // The clock runs on from case to case, so times are logged relative to this case's start.
        std::int64_t const Began = Platform.NowMilliseconds();
        // B is enabled before A, which decides their order when both are due at once.
        TTimer& B = MakeTimer("B", 30);
        TTimer& A = MakeTimer("A", 50);
        bool First = true;
        A.OnTimer = [&, Began](TObject*) {
            Log.push_back("A@" + std::to_string(Platform.NowMilliseconds() - Began));
            // Only the first tick acts. A second restart of B at 100 would move its tick from 110
            // to 130, past the end of the run.
            if (std::exchange(First, false))
                Action(A, B);
        };
        B.OnTimer = [&, Began](TObject*) {
            Log.push_back("B@" + std::to_string(Platform.NowMilliseconds() - Began));
        };
        Platform.AdvanceMilliseconds(120);
        EXPECT_EQ(Log, Case.Expected);
        // The form still owns both timers after this pass, and their handlers refer to its local
        // variables. Left enabled, they would tick into the next case's log through dead
        // references.
        A.SetEnabled(false);
        B.SetEnabled(false);
    }
}

TEST_F(VirtualClock, TimerDestroyedByAnotherTimersTickNeverTicksAgain)
{
    auto Doomed = std::make_unique<TTimer>(nullptr);
    Doomed->SetInterval(30);
    int DoomedTicks = 0;
    Doomed->OnTimer = [&](TObject*) { ++DoomedTicks; };
    TTimer& Killer = MakeTimer("K", 10);
    // The first tick, at 10 ms, destroys the other timer before its 30 ms are up; later ticks
    // reset an already empty pointer, which does nothing.
    Killer.OnTimer = [&](TObject*) { Doomed.reset(); };
    Platform.AdvanceMilliseconds(100);
    EXPECT_EQ(DoomedTicks, 0);
}

TEST_F(VirtualClock, StopwatchRunsOnlyWhileStarted)
{
    TStopwatch Watch = TStopwatch::Create();
    Platform.AdvanceMilliseconds(40);
    EXPECT_EQ(Watch.ElapsedMilliseconds(), 0);
    Watch.Start();
    Platform.AdvanceMilliseconds(250);
    EXPECT_EQ(Watch.ElapsedMilliseconds(), 250);
    Watch.Stop();
    Platform.AdvanceMilliseconds(100);
    EXPECT_EQ(Watch.ElapsedMilliseconds(), 250);
    // Starting again adds to the time already measured: 250 + 50 = 300, without the 100 ms spent
    // stopped.
    Watch.Start();
    Watch.Start(); // starting a running stopwatch changes nothing
    Platform.AdvanceMilliseconds(50);
    EXPECT_EQ(Watch.ElapsedMilliseconds(), 300);
    Watch.Reset();
    EXPECT_FALSE(Watch.IsRunning());
    Platform.AdvanceMilliseconds(10);
    EXPECT_EQ(Watch.ElapsedMilliseconds(), 0);
    EXPECT_TRUE(TStopwatch::StartNew().IsRunning());
}

} // namespace
} // namespace Zelvane
