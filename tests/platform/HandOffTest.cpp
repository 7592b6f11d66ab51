// The hand-off of a call from a worker thread to the main thread, and its cancellation.

#include "PlatformFixture.h"

#include "backends/headless/FakeCamera.h"
#include "toolkit/CameraComponent.h"
#include "toolkit/HandOff.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace Zelvane {
namespace {

using namespace std::chrono_literals;

class HandOff : public PlatformFixture {
protected:
    // Waits until Ready holds, pumping the main queue when Pump is set. The limit is only a safety
    // net against a deadlock: reaching it aborts the test run instead of hanging it.
    template <typename F> void WaitUntil(F Ready, bool Pump)
    {
        auto const Limit = std::chrono::steady_clock::now() + 20s;
        while (!Ready()) {
            if (std::chrono::steady_clock::now() > Limit) {
                std::fprintf(stderr, "hand-off test: no progress after 20 s, a deadlock\n");
                std::abort();
            }
            if (Pump)
                Platform.ProcessPosted(5ms);
            else
                std::this_thread::sleep_for(1ms);
        }
    }

    std::thread::id const MainThread = std::this_thread::get_id();
};

TEST_F(HandOff, WorkerCallRunsOnTheMainThreadAndTheWorkerWaitsForIt)
{
    std::thread::id RanOn;
    Synchronize([&] { RanOn = std::this_thread::get_id(); });
    EXPECT_EQ(RanOn, MainThread) << "on the main thread it is a direct call";

    RanOn = {};
    std::atomic<bool> Returned { false };
    bool SawItRun = false;
    std::thread Worker([&] {
        Synchronize([&] { RanOn = std::this_thread::get_id(); });
        SawItRun = RanOn == MainThread;
        Returned = true;
    });
    WaitUntil([&] { return Returned.load(); }, true);
    Worker.join();
    EXPECT_TRUE(SawItRun);
}

TEST_F(HandOff, ExceptionIsThrownAgainInTheWorker)
{
    std::string Caught;
    std::atomic<bool> Returned { false };
    std::thread Worker([&] {
        try {
            Synchronize([] { throw std::runtime_error("failed on the main thread"); });
        } catch (std::runtime_error const& Error) {
            Caught = Error.what();
        }
        Returned = true;
    });
    WaitUntil([&] { return Returned.load(); }, true);
    Worker.join();
    EXPECT_EQ(Caught, "failed on the main thread");
}

TEST_F(HandOff, CancelReleasesTheWaitingWorkerAndTheCallNeverRuns)
{
    THandOffCancel Cancel;
    std::atomic<int> Runs { 0 };
    std::atomic<bool> Returned { false };
    auto HandOffFromWorker = [&] {
        THandOffScope Scope(Cancel);
        Synchronize([&] { ++Runs; });
        Returned = true;
    };

    std::thread Worker(HandOffFromWorker);
    WaitUntil([&] { return Platform.PendingPosted() == 1; }, false);
    Cancel.Cancel();
    WaitUntil([&] { return Returned.load(); }, false); // released without the main loop running
    Worker.join();
    EXPECT_EQ(Platform.ProcessPosted(), 1);
    EXPECT_EQ(Runs, 0) << "a call still queued after its cancel must not run";

    // Cancelled, later hand-offs return at once without posting anything...
    Returned = false;
    std::thread Late(HandOffFromWorker);
    WaitUntil([&] { return Returned.load(); }, false);
    Late.join();
    EXPECT_EQ(Platform.PendingPosted(), 0u);

    // ...until Reset.
    Cancel.Reset();
    Returned = false;
    std::thread Again(HandOffFromWorker);
    WaitUntil([&] { return Returned.load(); }, true);
    Again.join();
    EXPECT_EQ(Runs, 1);
}

// A call that has started runs to its end before the worker returns, even if cancelled meanwhile:
// the frame it reads must stay valid.
TEST_F(HandOff, CancelDuringTheCallWaitsForItsEnd)
{
    THandOffCancel Cancel;
    std::atomic<bool> Returned { false };
    bool ReturnedDuringCall = true;
    std::thread Worker([&] {
        THandOffScope Scope(Cancel);
        Synchronize([&] {
            Cancel.Cancel();
            // A worker that wrongly left at the cancel would show up here; a correct one never does.
            auto const Until = std::chrono::steady_clock::now() + 100ms;
            while (!Returned && std::chrono::steady_clock::now() < Until)
                std::this_thread::sleep_for(1ms);
            ReturnedDuringCall = Returned;
        });
        Returned = true;
    });
    WaitUntil([&] { return Returned.load(); }, true);
    Worker.join();
    EXPECT_FALSE(ReturnedDuringCall);
}

// The camera's stop on the main thread releases a frame event waiting in the hand-off; the
// frame is never handled.
TEST_F(HandOff, CameraStopReleasesAFrameWaitingForTheMainThread)
{
    TCameraComponent Camera(nullptr);
    auto& Fake = dynamic_cast<TFakeCamera&>(Camera.Backend());
    Fake.Modes[TCameraKind::Default] = { { 64, 48, 30, 30, 30 } };
    Camera.SetActive(true);
    ASSERT_TRUE(Camera.Active());
    std::atomic<int> Handled { 0 };
    Camera.OnSampleBufferReady = [&](TObject*, std::int64_t) { Synchronize([&] { ++Handled; }); };

    TBitmap Frame(64, 48);
    std::atomic<bool> Returned { false };
    std::thread Capture([&] {
        Fake.DeliverFrame(Frame);
        Returned = true;
    });
    WaitUntil([&] { return Platform.PendingPosted() == 1; }, false);
    Camera.SetActive(false);
    WaitUntil([&] { return Returned.load(); }, false);
    Capture.join();
    Platform.ProcessPosted();
    EXPECT_EQ(Handled, 0);
    EXPECT_EQ(Fake.Stops, 1);
}

// A failure of the frame handler on the main thread does not stay with the capture thread: it
// ends the event loop like a failure of any other handler.
TEST_F(HandOff, FrameHandlerFailureEndsTheEventLoop)
{
    TCameraComponent Camera(nullptr);
    auto& Fake = dynamic_cast<TFakeCamera&>(Camera.Backend());
    Fake.Modes[TCameraKind::Default] = { { 64, 48, 30, 30, 30 } };
    Camera.SetActive(true);
    Camera.OnSampleBufferReady
        = [](TObject*, std::int64_t) { Synchronize([] { throw std::runtime_error("frame pass failed"); }); };

    TBitmap Frame(64, 48);
    std::atomic<bool> Returned { false };
    std::thread Capture([&] {
        Fake.DeliverFrame(Frame);
        Returned = true;
    });
    std::string Caught;
    try {
        Platform.RunEventLoop();
    } catch (std::runtime_error const& Error) {
        Caught = Error.what();
    }
    WaitUntil([&] { return Returned.load(); }, false);
    Capture.join();
    EXPECT_EQ(Caught, "frame pass failed");
}

} // namespace
} // namespace Zelvane
