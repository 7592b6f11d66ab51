/*
 * Tests sharing the shown picture as a virtual camera with the V key, and the command-line option
 * --virtual-camera. A fake camera hands frames to the form, and the pictures the form passes on
 * collect in the fake virtual camera's Sent list, where the tests compare them with the output
 * bitmap or with black. Start has to come before PressV, because it builds the form and starts the
 * camera. Time passes through Platform.AdvanceMilliseconds, and the command-line cases need no
 * form.
 */
#include "FormFixture.h"

#include "app/Options.h"
#include "backends/headless/FakeVirtualCamera.h"

#include <gmock/gmock.h>

namespace Zelvane {
namespace {

constexpr TAlphaColor Black = 0xFF000000;
constexpr std::uint16_t KeyV = 'V';

::testing::AssertionResult SamePixels(TBitmap const& Actual, TBitmap const& Expected)
{
    if (Actual.Width() != Expected.Width() || Actual.Height() != Expected.Height())
        return ::testing::AssertionFailure() << "size " << Actual.Width() << "x" << Actual.Height();
    for (std::int32_t Y = 0; Y < Actual.Height(); ++Y)
        for (std::int32_t X = 0; X < Actual.Width(); ++X)
            if (Actual.Pixel(X, Y) != Expected.Pixel(X, Y))
                return ::testing::AssertionFailure() << "pixel (" << X << ", " << Y << ") differs";
    return ::testing::AssertionSuccess();
}

// A picture with no pixels passes as black, so the tests that expect black check the width and
// height as well.
bool AllBlack(TBitmap const& Picture)
{
    for (std::int32_t Y = 0; Y < Picture.Height(); ++Y)
        for (std::int32_t X = 0; X < Picture.Width(); ++X)
            if (Picture.Pixel(X, Y) != Black)
                return false;
    return true;
}

// A running camera whose frames are as large as the drawing area, so the output shows each
// picture one to one; V shares the picture as a camera.
class SharedCamera : public FormFixture {
protected:
    void Start(std::int32_t Width = 32, std::int32_t Height = 24, double Rate = 30)
    {
        Build({ Mode(Width, Height, Rate) });
        Form->CameraComponent->SetActive(true);
        ASSERT_TRUE(Form->CameraComponent->Active());
        Window().UserResizeClient(Width, Height);
    }

    // Presses V, capturing what it prints.
    void PressV()
    {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        Key(KeyV);
        // Both captures end with every press, so Out and Err hold the text of the latest press
        // only: after a second V the line of the first is gone.
        Err = ::testing::internal::GetCapturedStderr();
        Out = ::testing::internal::GetCapturedStdout();
    }

    // Call it only after a V press that made a virtual camera; until then LastVirtualCamera() is
    // null.
    TFakeVirtualCamera& Shared()
    {
        EXPECT_NE(Platform.LastVirtualCamera(), nullptr);
        return *Platform.LastVirtualCamera();
    }

    std::string Out;
    std::string Err;
};

struct TViewCase {
    char const* Name;
    bool FrontCamera;
    bool SnakeVision;
};

class SharedCameraViews : public SharedCamera, public ::testing::WithParamInterface<TViewCase> { };

// Every frame drawn goes to the shared camera as the window shows it, at the camera's size and
// rate.
TEST_P(SharedCameraViews, EachFrameIsSentAsShown)
{
    // A rate of 15 instead of Start's default 30 shows that the rate sent is the mode's and not a
    // fixed one.
    Start(32, 24, 15);
    Form->FrontCamera = GetParam().FrontCamera;
    Form->SnakeVision = GetParam().SnakeVision;
    PressV();
    ASSERT_TRUE(Shared().Published);
    // Sharing before the first frame already sends one black picture, so the count is taken after
    // the press. With Before at 1, the three frames have to bring it to 2, 3 and 4: one picture
    // per frame, none dropped or doubled.
    std::size_t const Before = Shared().Sent.size();
    for (unsigned Seed = 1; Seed <= 3; ++Seed) {
        Camera->DeliverFrame(*RandomFrame(32, 24, Seed));
        ASSERT_EQ(Shared().Sent.size(), Before + Seed);
        EXPECT_TRUE(SamePixels(*Shared().Sent.back().Picture, Form->OutputBitmap())) << "frame " << Seed;
        EXPECT_EQ(Shared().Sent.back().Rate, 15);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedCameraViews,
    ::testing::Values(TViewCase { "FrontSnake", true, true }, TViewCase { "FrontPlain", true, false },
        TViewCase { "BackSnake", false, true }, TViewCase { "BackPlain", false, false }),
    [](auto const& Info) { return std::string(Info.param.Name); });

// V shares and V again ends the sharing: the title says it, the about text has one line more
// meanwhile.
TEST_F(SharedCamera, VTogglesTheTitleAndTheAboutText)
{
    Start();
    std::vector<std::string> const About = Form->AboutMemo->Lines;
    EXPECT_EQ(Form->Caption(), "Zelvane");
    EXPECT_EQ(Platform.LastVirtualCamera(), nullptr);

    PressV();
    EXPECT_EQ(Form->Caption(), "Zelvane: shared as a camera");
    EXPECT_EQ(Out, "zelvane: the picture is shared as the PipeWire camera \"Zelvane snake view\"\n");
    EXPECT_EQ(Err, "");
    // The size is asserted first because std::equal reads About.size() entries from the new lines,
    // and back() is the added line only if exactly one was appended.
    ASSERT_EQ(Form->AboutMemo->Lines.size(), About.size() + 1);
    EXPECT_TRUE(std::equal(About.begin(), About.end(), Form->AboutMemo->Lines.begin()));
    EXPECT_THAT(Form->AboutMemo->Lines.back(), ::testing::HasSubstr("press V to stop sharing"));
    EXPECT_EQ(Window().Caption(), "Zelvane: shared as a camera");

    PressV();
    EXPECT_EQ(Form->Caption(), "Zelvane");
    EXPECT_EQ(Form->AboutMemo->Lines, About);
    EXPECT_EQ(Form->SharedCamera, nullptr);
    EXPECT_FALSE(Form->VirtualCameraTimer->Enabled());
    EXPECT_EQ(Window().Caption(), "Zelvane");
    EXPECT_EQ(Out, "zelvane: the picture is no longer shared as a camera\n");
}

// A stopped camera: black pictures at the last size, one each 200 ms from 400 ms after the last
// frame, until frames come again.
TEST_F(SharedCamera, BlackPicturesWhileTheCameraIsStopped)
{
    Start(32, 24);
    PressV();
    Camera->DeliverFrame(*RandomFrame(32, 24, 1));
    Camera->DeliverFrame(*RandomFrame(32, 24, 2));
    Form->CameraComponent->SetActive(false);
    std::size_t const Frames = Shared().Sent.size();

    Platform.AdvanceMilliseconds(200);
    EXPECT_EQ(Shared().Sent.size(), Frames) << "black before 400 ms without a frame";
    Platform.AdvanceMilliseconds(1000);
    // Counting from the last frame, 1200 ms have now passed: black is due at 400, 600, 800 and
    // 1000 ms, and at 1200 ms if a tick falls exactly there. Asking for at least four keeps the
    // test clear of that edge.
    ASSERT_GE(Shared().Sent.size(), Frames + 4);
    for (std::size_t Index = Frames; Index < Shared().Sent.size(); ++Index) {
        EXPECT_EQ(Shared().Sent[Index].Picture->Width(), 32);
        EXPECT_EQ(Shared().Sent[Index].Picture->Height(), 24);
        EXPECT_TRUE(AllBlack(*Shared().Sent[Index].Picture));
    }

    Form->CameraComponent->SetActive(true);
    Camera->DeliverFrame(*RandomFrame(32, 24, 3));
    std::size_t const Resumed = Shared().Sent.size();
    EXPECT_FALSE(AllBlack(*Shared().Sent.back().Picture));
    // 200 ms is less than the 400 ms wait, so a black picture here would mean that the new frame
    // had not started the wait afresh.
    Platform.AdvanceMilliseconds(200);
    EXPECT_EQ(Shared().Sent.size(), Resumed) << "black while frames come";
}

// Shared before any frame: black at once, at the mode's size.
TEST_F(SharedCamera, BeforeTheFirstFrameBlackAtTheModesSize)
{
    // No frame is delivered and no time passes in this test, so the one picture can come only from
    // the press itself, and 48 x 36 only from the mode.
    Start(48, 36);
    PressV();
    ASSERT_EQ(Shared().Sent.size(), 1u);
    EXPECT_EQ(Shared().Sent[0].Picture->Width(), 48);
    EXPECT_EQ(Shared().Sent[0].Picture->Height(), 36);
    EXPECT_TRUE(AllBlack(*Shared().Sent[0].Picture));
}

// No PipeWire: one line on standard error; the title, the about text and the picture go on as
// before.
TEST_F(SharedCamera, ACameraThatCannotBeMadeCostsOneLine)
{
    // Put in place before V is pressed, as the press is what makes the virtual camera. StartError
    // makes its start fail, and the same text has to end the line on standard error.
    Platform.VirtualCameraFactory = [] {
        auto Fake = std::make_unique<TFakeVirtualCamera>();
        Fake->StartError = "PipeWire is not running";
        return std::unique_ptr<IVirtualCamera>(std::move(Fake));
    };
    Start();
    std::vector<std::string> const About = Form->AboutMemo->Lines;
    PressV();
    EXPECT_EQ(Err, "zelvane: the picture cannot be shared as a camera: PipeWire is not running\n");
    EXPECT_EQ(Out, "");
    EXPECT_EQ(Form->Caption(), "Zelvane");
    EXPECT_EQ(Form->AboutMemo->Lines, About);
    EXPECT_EQ(Form->SharedCamera, nullptr);
    EXPECT_FALSE(Form->VirtualCameraTimer->Enabled());
    Camera->DeliverFrame(*RandomFrame(32, 24, 1));
    Camera->DeliverFrame(*RandomFrame(32, 24, 2));
    EXPECT_NE(Form->PictureShown(), nullptr);
}

// Without V nothing is made and no timer runs.
TEST_F(SharedCamera, UnsharedMakesNothing)
{
    Start();
    Camera->DeliverFrame(*RandomFrame(32, 24, 1));
    Platform.AdvanceMilliseconds(1000);
    EXPECT_EQ(Platform.LastVirtualCamera(), nullptr);
    EXPECT_FALSE(Form->VirtualCameraTimer->Enabled());
}

struct TOptionsCase {
    char const* Name;
    std::vector<char const*> Arguments;
    bool VirtualCamera;
};

class CommandLine : public ::testing::TestWithParam<TOptionsCase> { };

TEST_P(CommandLine, ReadsTheVirtualCameraOptionAlone)
{
    // The program's name takes the first place as in main, so the case None passes a count of 1
    // and not 0.
    std::vector<char const*> Argv { "zelvane" };
    Argv.insert(Argv.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());
    EXPECT_EQ(
        ParseOptions(static_cast<int>(Argv.size()), Argv.data()).VirtualCamera, GetParam().VirtualCamera);
}

// Other arguments around the option do not hide it, and a match has to be whole: one letter more,
// or the leading dashes missing, leaves the flag false.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLine,
    ::testing::Values(TOptionsCase { "None", {}, false },
        TOptionsCase { "Option", { "--virtual-camera" }, true },
        TOptionsCase { "AmongOthers", { "-x", "--virtual-camera", "file" }, true },
        TOptionsCase { "OnlyTheExactWord", { "--virtual-cameras", "virtual-camera" }, false }),
    [](auto const& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace Zelvane
