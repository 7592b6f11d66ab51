// The GStreamer camera with the built-in test camera, through real GStreamer pipelines, on the
// headless platform (this thread is the main thread).

#include "CameraTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <set>
#include <string>
#include <thread>

namespace Zelvane {
namespace {

using namespace std::chrono_literals;

class TestCameraTest : public testing::Test {
protected:
    THeadlessPlatform Platform;
};

TEST_F(TestCameraTest, OffersItsModesInCameraOrderForEveryKind)
{
    std::vector<TVideoCaptureSetting> const Expected { Mode(2560, 1440, 30), Mode(1920, 1080, 30),
        Mode(1280, 720, 60), Mode(1280, 720, 30), Mode(640, 480, 30), Mode(640, 480, 15),
        Mode(320, 240, 30) };
    auto Camera = MakeTestCamera();
    for (TCameraKind Kind : { TCameraKind::Default, TCameraKind::FrontCamera, TCameraKind::BackCamera }) {
        Camera->SetKind(Kind);
        EXPECT_EQ(Camera->AvailableCaptureSettings(), Expected);
    }
    // Before any mode is asked for, the mode in force is the device's first.
    EXPECT_EQ(Camera->CaptureSetting(), Expected.front());
}

TEST_F(TestCameraTest, ActiveReadsTheStateReachedByStartAndStop)
{
    auto Camera = MakeTestCamera();
    Camera->SetCaptureSetting(Mode(320, 240, 30));
    EXPECT_FALSE(Camera->Active());

    Camera->SetActive(true);
    EXPECT_TRUE(Camera->Active());
    EXPECT_EQ(Camera->CaptureSetting(), Mode(320, 240, 30));
    Camera->SetActive(true); // already running: nothing changes
    EXPECT_TRUE(Camera->Active());

    Camera->SetActive(false);
    EXPECT_FALSE(Camera->Active());
    EXPECT_TRUE(Camera->Released());
    EXPECT_EQ(Camera->CaptureSetting(), Mode(320, 240, 30));

    Camera->SetActive(true);
    EXPECT_TRUE(Camera->Active());
}

struct TFramesCase {
    char const* Name;
    TVideoCaptureSetting Mode;
    TTestCameraFrames Frames;
    // The format reaching the sink: YUY2 as sent, or the planes jpegdec decodes JPEG into (I420).
    TFrameFormat Format;
};

class TestCameraFramesTest : public TestCameraTest, public testing::WithParamInterface<TFramesCase> { };

TEST_P(TestCameraFramesTest, FramesReachTheMainThreadOneAtATimeAsOpaqueBgraOfTheModesSize)
{
    TGstTestCameraOptions Options;
    Options.Frames = GetParam().Frames;
    auto Camera = MakeTestCamera(Options);
    TFrameLog Log;
    Log.CheckMirror = true;
    RecordFrames(*Camera, Log);
    Camera->SetCaptureSetting(GetParam().Mode);
    auto const Begin = std::chrono::steady_clock::now();
    Camera->SetActive(true);
    ASSERT_TRUE(Camera->Active());
    std::cout << "[ timing   ] started in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count() << " s\n";

    ASSERT_TRUE(PumpUntil(Platform, [&] { return Log.Frames >= 4; }));
    Camera->SetActive(false);

    EXPECT_EQ(Log.EmptyCopies, 0);
    EXPECT_FALSE(Log.Overlapped.load());
    EXPECT_TRUE(Log.AllOpaque);
    EXPECT_TRUE(Log.MirrorMatches);
    for (std::size_t Index = 0; Index < Log.Widths.size(); ++Index) {
        EXPECT_EQ(Log.Widths[Index], GetParam().Mode.Width);
        EXPECT_EQ(Log.Heights[Index], GetParam().Mode.Height);
    }
    ASSERT_EQ(Log.Formats.size(), Log.Widths.size());
    for (TFrameFormat const Format : Log.Formats) {
        EXPECT_EQ(Format, GetParam().Format);
    }
    EXPECT_TRUE(std::is_sorted(Log.Times.begin(), Log.Times.end()));
    // A textured scene: more than the two colours of a plain background and a ball.
    std::set<std::uint32_t> Colours;
    for (std::int32_t X = 0; X < Log.Last.Width(); ++X) {
        for (std::int32_t Y = 0; Y < Log.Last.Height(); Y += 7) {
            Colours.insert(Log.Last.Pixel(X, Y));
        }
    }
    EXPECT_GE(Colours.size(), 3u);
}

// Like a webcam, MJPEG from 1280 x 720 up and raw below, in each of its modes; and either format in
// any mode when asked for.
constexpr TTestCameraFrames AsWebcam = TTestCameraFrames::AsWebcam;
INSTANTIATE_TEST_SUITE_P(Modes, TestCameraFramesTest,
    testing::Values(TFramesCase { "Jpeg2560x1440", Mode(2560, 1440, 30), AsWebcam, TFrameFormat::I420 },
        TFramesCase { "Jpeg1920x1080", Mode(1920, 1080, 30), AsWebcam, TFrameFormat::I420 },
        TFramesCase { "Jpeg1280x720At60", Mode(1280, 720, 60), AsWebcam, TFrameFormat::I420 },
        TFramesCase { "Jpeg1280x720", Mode(1280, 720, 30), AsWebcam, TFrameFormat::I420 },
        TFramesCase { "Raw640x480", Mode(640, 480, 30), AsWebcam, TFrameFormat::Yuy2 },
        TFramesCase { "Raw640x480At15", Mode(640, 480, 15), AsWebcam, TFrameFormat::Yuy2 },
        TFramesCase { "Raw320x240", Mode(320, 240, 30), AsWebcam, TFrameFormat::Yuy2 },
        TFramesCase {
            "JpegAskedFor640x480", Mode(640, 480, 15), TTestCameraFrames::Jpeg, TFrameFormat::I420 },
        TFramesCase {
            "RawAskedFor1280x720At60", Mode(1280, 720, 60), TTestCameraFrames::Raw, TFrameFormat::Yuy2 }),
    [](testing::TestParamInfo<TFramesCase> const& Info) { return std::string(Info.param.Name); });

struct TMotionCase {
    char const* Name;
    TVideoCaptureSetting Mode;
};

class TestCameraMotionTest : public TestCameraTest, public testing::WithParamInterface<TMotionCase> { };

// Raw frames redraw the ball in a ring of buffers, JPEG frames come from the cycle encoded as the
// frames are first needed: either way a later frame shows the ball elsewhere over the same scene.
TEST_P(TestCameraMotionTest, TheBallMovesOverAStillScene)
{
    auto Camera = MakeTestCamera();
    TFrameLog Log;
    TBitmap First;
    RecordFrames(*Camera, Log);
    Camera->SetCaptureSetting(GetParam().Mode);
    Camera->SetActive(true);
    ASSERT_TRUE(PumpUntil(Platform, [&] { return Log.Frames >= 1; }));
    First.Assign(Log.Last);
    auto const ChangedPixels = [&] {
        int Changed = 0;
        for (std::int32_t Y = 0; Y < First.Height(); ++Y) {
            for (std::int32_t X = 0; X < First.Width(); ++X) {
                Changed += First.Pixel(X, Y) != Log.Last.Pixel(X, Y) ? 1 : 0;
            }
        }
        return Changed;
    };
    // Some pixels change (the ball), most stay (the background).
    ASSERT_TRUE(PumpUntil(Platform, [&] { return Log.Frames >= 6 && ChangedPixels() > 0; }));
    Camera->SetActive(false);
    EXPECT_LT(ChangedPixels(), First.Width() * First.Height() / 4);
}

INSTANTIATE_TEST_SUITE_P(Formats, TestCameraMotionTest,
    testing::Values(TMotionCase { "Raw320x240", Mode(320, 240, 30) },
        TMotionCase { "Jpeg1280x720", Mode(1280, 720, 30) }),
    [](testing::TestParamInfo<TMotionCase> const& Info) { return std::string(Info.param.Name); });

// Starts Camera at 320 x 240 and returns once its capture thread waits in the first frame's
// hand-off, which the main thread (the test) has not run.
void StartAndWaitInTheHandOff(TGstCamera& Camera, TFrameLog& Log)
{
    RecordFrames(Camera, Log);
    Camera.SetCaptureSetting(Mode(320, 240, 30));
    Camera.SetActive(true);
    ASSERT_TRUE(Camera.Active());
    auto const Deadline = std::chrono::steady_clock::now() + HangLimit;
    while (Log.HandlerCalls.load() == 0 && std::chrono::steady_clock::now() < Deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(Log.HandlerCalls.load(), 1);
}

TEST_F(TestCameraTest, FramesThatComeWhileOneIsHandledAreDroppedNotQueued)
{
    auto Camera = MakeTestCamera();
    TFrameLog Log;
    // The main thread does not run the hand-off for a while: the capture thread waits in it and
    // raises no further event, while the source goes on producing frames.
    ASSERT_NO_FATAL_FAILURE(StartAndWaitInTheHandOff(*Camera, Log));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Log.HandlerCalls.load(), 1);

    ASSERT_TRUE(PumpUntil(Platform, [&] { return Log.Frames >= 2; }));
    Camera->SetActive(false);
    // Queued frames would follow one frame period (33 ms) apart; the next frame taken is a fresh
    // one, several periods later.
    double const Period = 1e9 / 30;
    EXPECT_GT(static_cast<double>(Log.Times[1] - Log.Times[0]), 1.5 * Period);
}

TEST_F(TestCameraTest, ChangingTheModeWhileRunningRestartsWithTheNewSize)
{
    auto Camera = MakeTestCamera();
    TFrameLog Log;
    RecordFrames(*Camera, Log);
    Camera->SetCaptureSetting(Mode(320, 240, 30));
    Camera->SetActive(true);
    ASSERT_TRUE(PumpUntil(Platform, [&] { return Log.Frames >= 1; }));

    for (TVideoCaptureSetting const& Next : { Mode(640, 480, 15), Mode(1280, 720, 60), Mode(320, 240, 30) }) {
        Camera->SetCaptureSetting(Next);
        EXPECT_TRUE(Camera->Active());
        EXPECT_EQ(Camera->CaptureSetting(), Next);
        Log.Widths.clear();
        Log.Heights.clear();
        int const Before = Log.Frames;
        ASSERT_TRUE(PumpUntil(Platform, [&] { return Log.Frames >= Before + 3; }));
        for (std::size_t Index = 0; Index < Log.Widths.size(); ++Index) {
            EXPECT_EQ(Log.Widths[Index], Next.Width);
            EXPECT_EQ(Log.Heights[Index], Next.Height);
        }
    }
    Camera->SetActive(false);
    EXPECT_TRUE(Camera->Released());
}

TEST_F(TestCameraTest, TwoHundredStopsWhileFramesFlowNeitherHangNorTouchAStoppedFrame)
{
    auto Camera = MakeTestCamera();
    TFrameLog Log;
    RecordFrames(*Camera, Log);
    Camera->SetCaptureSetting(Mode(320, 240, 30));
    auto const Begin = std::chrono::steady_clock::now();
    int Started = 0;
    for (int Round = 0; Round < 200; ++Round) {
        Camera->SetActive(true);
        ASSERT_TRUE(Camera->Active()) << "round " << Round;
        ++Started;
        switch (Round % 3) {
        case 0:
            break; // stop at once: the first frame's hand-off is likely still waiting
        case 1: {
            int const Before = Log.Frames;
            ASSERT_TRUE(PumpUntil(Platform, [&] { return Log.Frames > Before; })) << "round " << Round;
            break;
        }
        default:
            Platform.ProcessPosted(15ms); // stop while the next frame may be on its way
            break;
        }
        Camera->SetActive(false);
        ASSERT_FALSE(Camera->Active());
        ASSERT_TRUE(Camera->Released());
        // A hand-off that was waiting when the camera stopped must not run afterwards.
        int const AfterStop = Log.Frames;
        Platform.ProcessPosted();
        ASSERT_EQ(Log.Frames, AfterStop) << "round " << Round;
    }
    auto const Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
    std::cout << "[ timing   ] " << Started << " starts and stops in " << Seconds << " s, " << Log.Frames
              << " frames handled\n";
    EXPECT_EQ(Log.EmptyCopies, 0);
    EXPECT_FALSE(Log.Overlapped.load());
    EXPECT_GT(Log.Frames, 0);
}

TEST_F(TestCameraTest, DestroyingTheCameraWhileAHandOffWaitsReleasesIt)
{
    auto Camera = MakeTestCamera();
    TFrameLog Log;
    ASSERT_NO_FATAL_FAILURE(StartAndWaitInTheHandOff(*Camera, Log));

    Camera.reset(); // the capture thread waits in the hand-off now
    Platform.ProcessPosted();
    EXPECT_EQ(Log.Frames, 0);
}

struct TFailureCase {
    char const* Name;
    TGstTestCameraOptions Options;
};

class TestCameraFailureTest : public TestCameraTest, public testing::WithParamInterface<TFailureCase> { };

TEST_P(TestCameraFailureTest, ASourceThatFailsLeavesTheCameraInactiveAndReleased)
{
    TGstTestCameraOptions const Options = GetParam().Options;
    auto Camera = MakeTestCamera(Options);
    TFrameLog Log;
    RecordFrames(*Camera, Log);
    std::vector<std::string> Reasons;
    Camera->OnStoppedByItself = [&](std::string const& Reason) { Reasons.push_back(Reason); };
    Camera->SetCaptureSetting(Mode(320, 240, 30));

    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        Camera->SetActive(true);
        if (Options.FailAfterFrames == 0) {
            // No frame ever comes: the start fails and leaves nothing behind.
            EXPECT_FALSE(Camera->Active());
            EXPECT_TRUE(Camera->Released());
            continue;
        }
        EXPECT_TRUE(Camera->Active());
        ASSERT_TRUE(PumpUntil(Platform, [&] { return !Camera->Active(); }));
        // The cleanup the capture thread posted releases pipeline and thread on the main thread.
        ASSERT_TRUE(PumpUntil(Platform, [&] { return Camera->Released(); }));
        EXPECT_FALSE(Camera->Active());
    }
    // Each start that came up handed its first frame over before the failure was seen.
    EXPECT_GE(Log.Frames, Options.FailAfterFrames > 0 ? 2 : 0);
    if (Options.Failure == TGstTestFailure::Error) {
        EXPECT_LE(Log.Frames, 2 * Options.FailAfterFrames); // nothing after the error
    }
    EXPECT_FALSE(Log.Overlapped.load());
    // A failed start is the caller's to see; each run that broke later says why, once.
    if (Options.FailAfterFrames == 0) {
        EXPECT_TRUE(Reasons.empty());
    } else {
        ASSERT_EQ(Reasons.size(), 2u);
        for (std::string const& Reason : Reasons) {
            if (Options.Failure == TGstTestFailure::EndOfStream) {
                EXPECT_EQ(Reason, "its stream ended");
            } else {
                EXPECT_FALSE(Reason.empty());
            }
        }
    }
    Camera->SetActive(false);
    EXPECT_TRUE(Camera->Released());
}

TGstTestCameraOptions Failing(
    TGstTestFailure Failure, int AfterFrames, TTestCameraFrames Frames = TTestCameraFrames::AsWebcam)
{
    TGstTestCameraOptions Options;
    Options.Failure = Failure;
    Options.FailAfterFrames = AfterFrames;
    Options.Frames = Frames;
    return Options;
}

INSTANTIATE_TEST_SUITE_P(Failures, TestCameraFailureTest,
    testing::Values(TFailureCase { "ErrorBeforeTheFirstFrame", Failing(TGstTestFailure::Error, 0) },
        TFailureCase { "ErrorMidStream", Failing(TGstTestFailure::Error, 5) },
        TFailureCase { "ErrorMidStreamJpeg", Failing(TGstTestFailure::Error, 5, TTestCameraFrames::Jpeg) },
        TFailureCase { "EndOfStreamMidStream", Failing(TGstTestFailure::EndOfStream, 5) },
        TFailureCase { "EndOfStreamAfterTheFirstFrame", Failing(TGstTestFailure::EndOfStream, 1) }),
    [](testing::TestParamInfo<TFailureCase> const& Info) { return std::string(Info.param.Name); });

TEST_F(TestCameraTest, ACameraThatFailedStopsAndStartsAgain)
{
    // Stopping right after a failure (before the posted cleanup ran) is as safe as any stop.
    auto Camera = MakeTestCamera(Failing(TGstTestFailure::Error, 3));
    TFrameLog Log;
    RecordFrames(*Camera, Log);
    Camera->SetCaptureSetting(Mode(320, 240, 30));
    Camera->SetActive(true);
    ASSERT_TRUE(PumpUntil(Platform, [&] { return !Camera->Active(); }));
    Camera->SetActive(false);
    EXPECT_TRUE(Camera->Released());
    Platform.ProcessPosted(); // the late cleanup finds nothing to do
    Camera->SetActive(true);
    EXPECT_TRUE(Camera->Active());
    Camera->SetActive(false);
    EXPECT_TRUE(Camera->Released());
}

} // namespace
} // namespace Zelvane
