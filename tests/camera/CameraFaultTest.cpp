// Cameras that misbehave: each fault leaves the camera inactive and released and says why once, in
// words a person understands; a stop never waits long for a stuck device, and a start never waits
// long for one that does not answer. The faulty sources are GStreamer elements made to fail.

#include "CameraTestSupport.h"
#include "FaultySources.h"
#include "toolkit/CameraComponent.h"

#include <gtest/gtest.h>

#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zelvane {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point Begin)
{
    return std::chrono::duration<double>(TClock::now() - Begin).count();
}

using TMakeSource = std::function<std::unique_ptr<IGstCameraSource>(TStateFault&)>;

TMakeSource Scripted(int GoodFrames, TStreamFault Fault)
{
    return [=](TStateFault&) { return std::make_unique<TScriptedSource>(GoodFrames, Fault); };
}

class CameraFaultTest : public testing::Test {
protected:
    ~CameraFaultTest() override
    {
        // A state change left blocked by a test must end before the fault it waits on goes.
        Fault.Release();
        if (Fault.Blocked.load() > 0) {
            EXPECT_TRUE(Fault.WaitUntilBackToNull());
        }
    }

    // A camera on Make's source, recording frames, stops by itself and failed starts.
    void Build(TMakeSource const& Make)
    {
        auto Source = Make(Fault);
        Scripts = dynamic_cast<TScriptedSource*>(Source.get());
        Camera = std::make_unique<TGstCamera>(std::move(Source));
        RecordFrames(*Camera, Log);
        Camera->OnStoppedByItself = [this](std::string const& Reason) { Stopped.push_back(Reason); };
        Camera->OnStartFailed = [this](std::string const& Reason) { StartFailed.push_back(Reason); };
        Camera->SetCaptureSetting(FaultyMode());
    }

    THeadlessPlatform Platform;
    // Shared with the faulty bins, which may outlive the test (see TStateFault).
    std::shared_ptr<TStateFault> FaultOwner = std::make_shared<TStateFault>();
    TStateFault& Fault = *FaultOwner;
    std::unique_ptr<TGstCamera> Camera;
    TScriptedSource* Scripts = nullptr; // the camera's source when it is scripted
    TFrameLog Log;
    std::vector<std::string> Stopped, StartFailed;
};

struct TRunFaultCase {
    char const* Name;
    TStreamFault Fault;
    std::string Reason;
};

class RunningCameraFaultTest : public CameraFaultTest, public testing::WithParamInterface<TRunFaultCase> { };

// The camera started and handed frames over; then the fault stops it: inactive, released by the
// cleanup posted to the main thread, one reason, and nothing the stop asked for is reported.
TEST_P(RunningCameraFaultTest, StopsTheCameraReleasesItAndSaysWhyOnce)
{
    Build(Scripted(5, GetParam().Fault));
    Camera->SetActive(true);
    ASSERT_TRUE(Camera->Active());
    ASSERT_TRUE(PumpUntil(Platform, [&] { return !Camera->Active() && Camera->Released(); }));
    Platform.ProcessPosted();
    EXPECT_EQ(Stopped, std::vector<std::string> { GetParam().Reason });
    EXPECT_TRUE(StartFailed.empty());
    EXPECT_GE(Log.Frames, 1);
    EXPECT_FALSE(Log.Overlapped.load());

    // A stop asked for afterwards is quiet, and the camera starts again.
    Camera->SetActive(false);
    EXPECT_TRUE(Camera->Released());
    Camera->SetActive(true);
    EXPECT_TRUE(Camera->Active());
    Camera->SetActive(false);
    Platform.ProcessPosted();
    EXPECT_EQ(Stopped.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, RunningCameraFaultTest,
    testing::Values(
        TRunFaultCase { "Unplugged", TStreamFault::Vanish, "it was unplugged or stopped answering" },
        // Told by the device watch at once, long before the stall rule would end the run.
        TRunFaultCase { "DeviceRemovedWithoutAnError", TStreamFault::Removed, "it was unplugged" },
        TRunFaultCase { "StreamEnds", TStreamFault::EndOfStream, "its stream ended" },
        TRunFaultCase { "Stalls", TStreamFault::Stall, "it stopped sending frames" },
        TRunFaultCase { "ChangesItsRawSizeAgainstTheMode", TStreamFault::RawSizeChange,
            "it does not offer the mode asked for" },
        TRunFaultCase { "SendsUnreadableFrames", TStreamFault::Unreadable, "its frames could not be read" }),
    [](testing::TestParamInfo<TRunFaultCase> const& Info) { return std::string(Info.param.Name); });

TEST_F(CameraFaultTest, AStallIsAFaultOnlyAfterTheStallTimeout)
{
    Build(Scripted(3, TStreamFault::Stall));
    Camera->SetActive(true);
    ASSERT_TRUE(Camera->Active());
    ASSERT_TRUE(PumpUntil(Platform, [&] { return Scripts->Sent.load() >= 3 && Log.Frames >= 1; }));
    auto const LastSent = TClock::now();
    ASSERT_TRUE(PumpUntil(Platform, [&] { return !Camera->Active(); }));
    EXPECT_GE(SecondsSince(LastSent), 0.9 * std::chrono::duration<double>(TGstCamera::StallTimeout).count());
    ASSERT_TRUE(PumpUntil(Platform, [&] { return Camera->Released(); }));
    Platform.ProcessPosted();
    EXPECT_EQ(Stopped, std::vector<std::string> { "it stopped sending frames" });
}

struct TStartFaultCase {
    char const* Name;
    TMakeSource Make;
    std::string Reason;
};

class StartFaultTest : public CameraFaultTest, public testing::WithParamInterface<TStartFaultCase> { };

// The start fails within the start timeout (also when the device blocks in its state change),
// leaves nothing behind and says why once; it is not reported as a stop.
TEST_P(StartFaultTest, FailsInTimeLeavesNothingBehindAndSaysWhy)
{
    Build(GetParam().Make);
    auto const Begin = TClock::now();
    Camera->SetActive(true);
    double const Took = SecondsSince(Begin);
    EXPECT_FALSE(Camera->Active());
    EXPECT_TRUE(Camera->Released());
    EXPECT_EQ(StartFailed, std::vector<std::string> { GetParam().Reason });
    // A hang guard with the timeout's own slack, not a speed test.
    EXPECT_LT(Took, std::chrono::duration<double>(TGstCamera::StartTimeout).count() + 2.0);
    Platform.ProcessPosted();
    EXPECT_TRUE(Stopped.empty());
    EXPECT_EQ(Log.Frames, 0);
}

TMakeSource FailingStateChange(GstStateChange Transition, bool Block)
{
    return [=](TStateFault& Fault) {
        (Block ? Fault.BlockOn : Fault.FailOn) = Transition;
        return std::make_unique<TStateFaultSource>(Fault);
    };
}

INSTANTIATE_TEST_SUITE_P(Faults, StartFaultTest,
    testing::Values(TStartFaultCase { "Busy", FailingStateChange(GST_STATE_CHANGE_NULL_TO_READY, false),
                        "it is busy: another program is using it" },
        // Refused when the pipeline is linked (the source's caps exclude the mode), or at run time.
        TStartFaultCase { "RefusesTheMode",
            [](TStateFault&) { return std::make_unique<TFixedSizeSource>(160, 120); },
            "it does not offer the mode asked for" },
        TStartFaultCase { "NegotiationFails", Scripted(0, TStreamFault::RawSizeChange),
            "it does not offer the mode asked for" },
        TStartFaultCase { "SendsNoFrame", Scripted(0, TStreamFault::Stall), "it sent no picture in time" },
        TStartFaultCase { "HangsInItsStateChange", FailingStateChange(GST_STATE_CHANGE_READY_TO_PAUSED, true),
            "it did not answer in time" }),
    [](testing::TestParamInfo<TStartFaultCase> const& Info) { return std::string(Info.param.Name); });

struct TStuckCase {
    char const* Name;
    TMakeSource Make;
};

class StuckSourceTest : public CameraFaultTest, public testing::WithParamInterface<TStuckCase> { };

// Stopping a camera whose source is stuck (sends nothing, or hangs in the state change of the
// stop) ends within half a second and releases it; no stop by itself is reported.
TEST_P(StuckSourceTest, StopsWithinHalfASecond)
{
    Build(GetParam().Make);
    Camera->SetActive(true);
    ASSERT_TRUE(Camera->Active());
    ASSERT_TRUE(
        PumpUntil(Platform, [&] { return Log.Frames >= 2 || (Scripts != nullptr && Log.Frames >= 1); }));
    Platform.ProcessPosted(300ms); // the scripted source is stuck by now
    ASSERT_TRUE(Camera->Active());

    auto const Begin = TClock::now();
    Camera->SetActive(false);
    double const Took = SecondsSince(Begin);
    std::cout << "[ timing   ] stop of a stuck camera: " << Took * 1000 << " ms\n";
    EXPECT_LT(Took, 0.5);
    EXPECT_FALSE(Camera->Active());
    EXPECT_TRUE(Camera->Released());
    Platform.ProcessPosted();
    EXPECT_TRUE(Stopped.empty());
}

INSTANTIATE_TEST_SUITE_P(Sources, StuckSourceTest,
    testing::Values(TStuckCase { "SendsNothing", Scripted(2, TStreamFault::Stall) },
        TStuckCase { "HangsInTheStop", FailingStateChange(GST_STATE_CHANGE_PLAYING_TO_PAUSED, true) }),
    [](testing::TestParamInfo<TStuckCase> const& Info) { return std::string(Info.param.Name); });

// JPEG frames whose picture is larger than their caps say: the decoder renegotiates, the camera
// goes on and the frames come at the new size (the form reseeds its comparison on a new size).
TEST_F(CameraFaultTest, ASizeChangeThePipelineCanFollowKeepsTheCameraRunning)
{
    Build(Scripted(4, TStreamFault::JpegSizeChange));
    Camera->SetActive(true);
    ASSERT_TRUE(Camera->Active());
    ASSERT_TRUE(PumpUntil(Platform, [&] { return !Log.Widths.empty() && Log.Widths.back() == 640; }));
    EXPECT_EQ(Log.Widths.front(), 320);
    EXPECT_EQ(Log.Heights.back(), 480);
    EXPECT_TRUE(Camera->Active());
    Camera->SetActive(false);
    EXPECT_TRUE(Stopped.empty());
}

// A run that has lasted longer than the stall timeout is not ended by a shorter gap: the stall
// clock starts again with every frame.
TEST_F(CameraFaultTest, AGapShorterThanTheStallTimeoutLateInARunIsNoStall)
{
    static_assert(PauseLength > 2 * TGstCamera::PullTimeout && PauseLength < TGstCamera::StallTimeout / 2);
    // Good frames for longer than the stall timeout, then the pause, then good frames again.
    int const Steady = static_cast<int>(TGstCamera::StallTimeout / TScriptedSource::FrameInterval) + 15;
    Build(Scripted(Steady, TStreamFault::Pause));
    Camera->SetActive(true);
    ASSERT_TRUE(Camera->Active());
    ASSERT_TRUE(PumpUntil(Platform, [&] { return Scripts->Sent.load() > Steady || !Camera->Active(); }));
    int const FramesBeforeResuming = Log.Frames;
    ASSERT_TRUE(
        PumpUntil(Platform, [&] { return Log.Frames >= FramesBeforeResuming + 3 || !Camera->Active(); }));
    EXPECT_TRUE(Camera->Active());
    Camera->SetActive(false);
    Platform.ProcessPosted();
    EXPECT_TRUE(Stopped.empty());
}

struct TUnreadableCase {
    char const* Name;
    TStreamFault Fault;
    int FramesToSend; // with more unreadable frames among them than the limit
};

class UnreadableFramesTest : public CameraFaultTest, public testing::WithParamInterface<TUnreadableCase> { };

// Unreadable frames among readable ones are skipped: the handler never sees them, the camera runs
// and readable frames still reach the main thread. Only unreadable frames in a row count towards
// the limit, not all of them.
TEST_P(UnreadableFramesTest, FewerThanTheLimitInARowAreSkipped)
{
    Build(Scripted(2, GetParam().Fault));
    Camera->SetActive(true);
    ASSERT_TRUE(Camera->Active());
    ASSERT_TRUE(PumpUntil(
        Platform, [&] { return Scripts->Sent.load() >= GetParam().FramesToSend || !Camera->Active(); }));
    int const FramesSoFar = Log.Frames;
    ASSERT_TRUE(PumpUntil(Platform, [&] { return Log.Frames > FramesSoFar || !Camera->Active(); }));
    EXPECT_TRUE(Camera->Active());
    Camera->SetActive(false);
    EXPECT_GT(FramesSoFar, 0);
    EXPECT_EQ(Log.EmptyCopies, 0);
    Platform.ProcessPosted();
    EXPECT_TRUE(Stopped.empty());
}

constexpr int UnreadableLimit = TGstCamera::UnreadableFramesLimit;

INSTANTIATE_TEST_SUITE_P(Patterns, UnreadableFramesTest,
    testing::Values(TUnreadableCase { "EveryThirdFrame", TStreamFault::SomeUnreadable, 6 * UnreadableLimit },
        // Twice the limit in all, and five runs: over four times the limit.
        TUnreadableCase {
            "RunsOneShortOfTheLimit", TStreamFault::UnreadableRuns, 2 + 5 * (UnreadableLimit + 1) }),
    [](testing::TestParamInfo<TUnreadableCase> const& Info) { return std::string(Info.param.Name); });

struct TShortBufferCase {
    char const* Name;
    TShortBuffer Kind;
};

class ShortBufferTest : public testing::TestWithParam<TShortBufferCase> {
protected:
    THeadlessPlatform Platform;
};

// Standard error captured, for the camera's line, while a sanitizer's report still goes to the real
// standard error: a read past a buffer's end stops the test, and its report must show where.
class TCapturedStderr {
public:
    TCapturedStderr()
        : FReal(dup(STDERR_FILENO))
    {
        ReportTo(FReal);
        testing::internal::CaptureStderr();
    }
    ~TCapturedStderr()
    {
        if (!FTaken)
            Take();
        close(FReal);
    }
    TCapturedStderr(TCapturedStderr const&) = delete;
    TCapturedStderr& operator=(TCapturedStderr const&) = delete;

    std::string Take()
    {
        FTaken = true;
        std::string Said = testing::internal::GetCapturedStderr();
        ReportTo(STDERR_FILENO);
        return Said;
    }

private:
    static void ReportTo([[maybe_unused]] int Descriptor)
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(Descriptor)));
#endif
    }

    int FReal;
    bool FTaken = false;
};

// A camera whose buffers hold fewer bytes than their caps and strides say, taken as the form takes
// frames: through the camera component, each frame opened (mirrored) and read band by band on the
// main thread. No such frame is read (a read past a buffer's end stops the test with SIGSEGV, which
// AddressSanitizer reports with its stack) nor handed to the form; the run ends as unreadable after
// the limit, with the one line that says so.
TEST_P(ShortBufferTest, NoFrameIsReadAndTheRunEndsAsUnreadable)
{
    TShortBufferSource* Source = nullptr;
    Platform.CameraFactory = [&Source, Kind = GetParam().Kind] {
        auto Made = std::make_unique<TShortBufferSource>(Kind);
        Source = Made.get();
        return std::make_unique<TGstCamera>(std::move(Made));
    };
    TCameraComponent Camera(nullptr);
    TBitmap Bitmap;
    std::atomic<int> Handed { 0 }; // frame-ready calls
    int Read = 0; // frames read band by band
    std::uint32_t Seen = 0; // what was read, kept so that the reads are not optimised away
    Camera.OnSampleBufferReady = [&](TObject*, std::int64_t) {
        ++Handed;
        Synchronize([&] {
            std::unique_ptr<ICameraFrame> Frame = Camera.OpenSampleBuffer(Bitmap, true);
            if (!Frame || !Frame->Bands().Valid())
                return;
            for (TFrameBand Band = Frame->Bands().Next(); Band.Count > 0; Band = Frame->Bands().Next()) {
                for (std::int32_t Row = 0; Row < Band.Count; ++Row)
                    for (std::int32_t X = 0; X < Bitmap.Width(); ++X)
                        Seen ^= Band.Pixels[Row * Band.StrideInPixels + X];
                Frame->Bands().Store(Band);
            }
            ++Read;
        });
    };
    bool Stopped = false;
    Camera.OnStopped = [&Stopped](TObject*) { Stopped = true; };

    TCapturedStderr Stderr;
    Camera.SetActive(true);
    bool const Ended = PumpUntil(Platform, [&] { return Stopped; });
    std::string const Said = Stderr.Take();
    ASSERT_TRUE(Ended) << Said;
    EXPECT_EQ(Said, "zelvane: the camera \"Short camera\" stopped: its frames could not be read\n");
    EXPECT_EQ(Handed.load(), 0);
    EXPECT_EQ(Read, 0) << "read " << Seen;
    ASSERT_NE(Source, nullptr);
    EXPECT_GE(Source->Sent.load(), TGstCamera::UnreadableFramesLimit);
    EXPECT_FALSE(Camera.Active());
}

INSTANTIATE_TEST_SUITE_P(Buffers, ShortBufferTest,
    testing::Values(TShortBufferCase { "WithoutAVideoMeta", TShortBuffer::NoMeta },
        TShortBufferCase { "WithAVideoMetaOfTheCaps", TShortBuffer::MetaOfTheCaps },
        TShortBufferCase { "WithAVideoMetaOfTheSmallerPicture", TShortBuffer::MetaOfTheSmallerPicture },
        TShortBufferCase { "WithAStrideBelowARow", TShortBuffer::StrideBelowARow },
        TShortBufferCase { "WithANegativeStride", TShortBuffer::NegativeStride }),
    [](testing::TestParamInfo<TShortBufferCase> const& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace Zelvane
