#include "FormFixture.h"

namespace Zelvane {
namespace {

constexpr TAlphaColor Black = 0xFF000000;
constexpr TAlphaColor Green = 0xFF00FF00;

class CameraCommands : public FormFixture {
protected:
    void ClickCameraIcon()
    {
        TRectangle const& Icon = *Form->CameraIconRectangle;
        ClickAt(Icon.X() + Icon.Width() / 2, Icon.Y() + Icon.Height() / 2);
    }
    void Tick(std::int64_t Count = 1) { Platform.AdvanceMilliseconds(100 * Count); }
    bool Active() { return Form->CameraComponent->Active(); }
    // Starts the camera with its icon and lets the debounce interval pass.
    void StartWithIcon()
    {
        ClickCameraIcon();
        ASSERT_TRUE(Active());
        Platform.AdvanceMilliseconds(600);
    }
};

struct TToggleCase {
    char const* Name;
    std::vector<std::int64_t> WaitBefore; // milliseconds before each click
    std::vector<bool> ActiveAfter;
};

class CameraToggle : public CameraCommands, public ::testing::WithParamInterface<TToggleCase> { };

// The first click always toggles; a click less than 500 ms after the previous attempt is refused
// and starts the wait again.
TEST_P(CameraToggle, DebounceDecides)
{
    Build();
    Form->ToolbarTicks = 77;
    std::vector<bool> Seen;
    for (std::int64_t Wait : GetParam().WaitBefore) {
        Platform.AdvanceMilliseconds(Wait);
        ClickCameraIcon();
        Seen.push_back(Active());
        EXPECT_TRUE(Shows(Form->CameraIconRectangle, Active() ? "camera_on" : "camera_off"));
        EXPECT_EQ(Form->ToolbarTicks, 0);
        EXPECT_TRUE(Form->ButtonsVisibleTimer->Enabled());
    }
    EXPECT_EQ(Seen, GetParam().ActiveAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraToggle,
    ::testing::Values(TToggleCase { "FirstClick", { 0 }, { true } },
        TToggleCase {
            "ClicksThreeHundredMsApart", { 0, 300, 300, 300, 500 }, { true, true, true, true, false } },
        TToggleCase { "RefusedClickRestartsTheWait", { 0, 499, 499, 500 }, { true, true, true, false } },
        TToggleCase { "OnOffOn", { 0, 500, 700 }, { true, false, true } }),
    [](auto const& Info) { return std::string(Info.param.Name); });

TEST_F(CameraCommands, WithoutACameraOnlyTheToolbarStays)
{
    Build({});
    TRectF const Source = Form->SourceRect;
    ClickCameraIcon();
    EXPECT_EQ(Camera->Starts, 0);
    EXPECT_TRUE(Form->ButtonsVisibleTimer->Enabled());
    EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_off"));

    Form->EyeIconRectangleClick(nullptr);
    EXPECT_FALSE(Form->SnakeVision);
    Form->SwitchFrontAndBackCameraIconRectangleClick(nullptr);
    EXPECT_FALSE(Form->FrontCamera);
    EXPECT_EQ(Camera->Kind(), TCameraKind::BackCamera);
    EXPECT_TRUE(Shows(Form->SwitchFrontAndBackCameraIconRectangle, "camera_back"));
    EXPECT_TRUE(Form->AllSettings.empty());
    EXPECT_EQ(Form->SourceRect, Source);
}

// A camera that does not start shows as stopped, one line says why, and the picture's geometry is
// left alone.
TEST_F(CameraCommands, ACameraThatFailsToStart)
{
    Build();
    Camera->FailStart = true;
    Camera->ForceCaptureSetting(Mode(1280, 720, 30));
    TRectF const Source = Form->SourceRect;
    ::testing::internal::CaptureStderr();
    ClickCameraIcon();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        "zelvane: the camera \"Fake camera\" did not start: it is busy: another program is using it\n");
    EXPECT_EQ(Camera->Starts, 1);
    EXPECT_FALSE(Active());
    EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_off"));
    EXPECT_EQ(Form->SourceRect, Source);
}

TEST_F(CameraCommands, EyeSwitchesTheViewAndItsIcon)
{
    Build();
    Form->ToolbarTicks = 50;
    Form->EyeIconRectangleClick(nullptr);
    EXPECT_FALSE(Form->SnakeVision);
    EXPECT_TRUE(Shows(Form->EyeIconRectangle, "eye_human"));
    EXPECT_EQ(Form->ToolbarTicks, 0);
    EXPECT_FALSE(Form->ButtonsVisibleTimer->Enabled());
    Form->EyeIconRectangleClick(nullptr);
    EXPECT_TRUE(Form->SnakeVision);
    EXPECT_TRUE(Shows(Form->EyeIconRectangle, "eye_snake"));
}

struct TSwitchCase {
    char const* Name;
    bool Running;
    bool BackCameraReportsPosition;
};

class FrontBackSwitch : public CameraCommands, public ::testing::WithParamInterface<TSwitchCase> { };

// The switch selects the other kind, mirrors only the front camera, applies the new camera's
// default mode, keeps the camera running or stopped, and clears the picture at the next frame.
TEST_P(FrontBackSwitch, SelectsTheOtherCameraWithItsDefaultMode)
{
    std::vector<TVideoCaptureSetting> const BackModes { Mode(1280, 720, 60), Mode(640, 480, 60),
        Mode(320, 240, 30) };
    Build();
    if (GetParam().BackCameraReportsPosition)
        Camera->Modes[TCameraKind::BackCamera] = BackModes;
    // Pillarboxed: the picture leaves bars at the left and right.
    Window().UserResizeClient(1000, 500);
    StartWithIcon();
    ASSERT_TRUE(Active());
    auto Frame = RandomFrame(640, 480, 1);
    Camera->DeliverFrame(*Frame);
    Camera->SetCaptureSetting(Mode(1920, 1080, 30));
    if (!GetParam().Running) {
        ClickCameraIcon();
        ASSERT_FALSE(Active());
    }
    Form->OutputBitmap().Clear(Green);
    Form->ToolbarTicks = 9;

    Form->SwitchFrontAndBackCameraIconRectangleClick(nullptr);
    EXPECT_EQ(Active(), GetParam().Running);
    EXPECT_EQ(Camera->Kind(), TCameraKind::BackCamera);
    EXPECT_FALSE(Form->FrontCamera);
    EXPECT_TRUE(Shows(Form->SwitchFrontAndBackCameraIconRectangle, "camera_back"));
    EXPECT_EQ(Form->ToolbarTicks, 0);
    EXPECT_EQ(Camera->CaptureSetting(), Mode(640, 480, GetParam().BackCameraReportsPosition ? 60 : 30));
    if (GetParam().BackCameraReportsPosition) {
        EXPECT_EQ(Form->AllSettings, BackModes);
    }
    EXPECT_EQ(Form->OutputBitmap().Pixel(5, 5), Green) << "cleared before a frame came";

    if (!GetParam().Running) {
        Form->CameraComponent->SetActive(true);
        ASSERT_TRUE(Active());
    }
    Camera->DeliverFrame(*Frame);
    EXPECT_EQ(Form->OutputBitmap().Pixel(5, 5), Black);
    // The back camera is not mirrored.
    EXPECT_EQ(Form->PreviousBitmap->Pixel(0, 0), Frame->Pixel(0, 0));

    Form->SwitchFrontAndBackCameraIconRectangleClick(nullptr);
    EXPECT_EQ(Camera->Kind(), TCameraKind::FrontCamera);
    EXPECT_TRUE(Form->FrontCamera);
    EXPECT_TRUE(Shows(Form->SwitchFrontAndBackCameraIconRectangle, "camera_front"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FrontBackSwitch,
    ::testing::Values(TSwitchCase { "Stopped", false, true }, TSwitchCase { "Running", true, true },
        TSwitchCase { "StoppedWithoutPositions", false, false },
        TSwitchCase { "RunningWithoutPositions", true, false }),
    [](auto const& Info) { return std::string(Info.param.Name); });

struct TExitTick {
    bool Active;
    std::int32_t ExitTicks;
    char const* Icon;
    bool Closed;
};

// Esc while the camera runs: tick 1 stops the camera, tick 2 shows it stopped, tick 4 closes.
TEST_F(CameraCommands, ExitSequenceTickByTick)
{
    Build();
    StartWithIcon();
    Key(VkEscape);
    EXPECT_FALSE(Window().Closed());
    EXPECT_TRUE(Form->ExitCameraTimer->Enabled());
    std::vector<TExitTick> const Expected { { false, 1, "camera_on", false },
        { false, 2, "camera_off", false }, { false, 3, "camera_off", false },
        { false, 1, "camera_off", true } };
    for (std::size_t Index = 0; Index < Expected.size(); ++Index) {
        Tick();
        SCOPED_TRACE("tick " + std::to_string(Index + 1));
        EXPECT_EQ(Active(), Expected[Index].Active);
        EXPECT_EQ(Form->ExitTicks, Expected[Index].ExitTicks);
        EXPECT_TRUE(Shows(Form->CameraIconRectangle, Expected[Index].Icon));
        EXPECT_EQ(Window().Closed(), Expected[Index].Closed);
    }
    EXPECT_FALSE(Form->ExitCameraTimer->Enabled());
}

struct TCloseCase {
    char const* Name;
    bool Running;
    bool WindowManager; // the window's close button instead of Esc
};

class CloseRequest : public CameraCommands, public ::testing::WithParamInterface<TCloseCase> { };

// Every close request goes the same way: with the camera stopped the window closes at once; with
// it running the exit sequence closes it on its fourth tick.
TEST_P(CloseRequest, ClosesOnceTheCameraIsStopped)
{
    Build();
    if (GetParam().Running)
        StartWithIcon();
    if (GetParam().WindowManager)
        Form->HostCloseRequested();
    else
        Key(VkEscape);
    if (GetParam().Running) {
        Tick(3);
        EXPECT_FALSE(Window().Closed());
        Tick();
    }
    EXPECT_TRUE(Window().Closed());
    EXPECT_FALSE(Active());
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseRequest,
    ::testing::Values(TCloseCase { "EscStopped", false, false },
        TCloseCase { "CloseButtonStopped", false, true }, TCloseCase { "EscRunning", true, false },
        TCloseCase { "CloseButtonRunning", true, true }),
    [](auto const& Info) { return std::string(Info.param.Name); });

// The camera started again between ticks 1 and 4 holds the close back; stopping it closes the
// window at the next tick.
TEST_F(CameraCommands, CameraRestartedDuringTheExitSequence)
{
    Build();
    StartWithIcon();
    Key(VkEscape);
    Tick();
    ASSERT_FALSE(Active());
    ClickCameraIcon();
    ASSERT_TRUE(Active());
    Tick(6);
    EXPECT_FALSE(Window().Closed());
    EXPECT_TRUE(Form->ExitCameraTimer->Enabled());
    EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_on"));
    ClickCameraIcon();
    ASSERT_FALSE(Active());
    EXPECT_FALSE(Window().Closed());
    Tick();
    EXPECT_TRUE(Window().Closed());
}

// A second close request while the sequence is stalled starts the count over.
TEST_F(CameraCommands, SecondCloseRequestStartsTheCountOver)
{
    Build();
    StartWithIcon();
    Key(VkEscape);
    Tick();
    ClickCameraIcon();
    Tick(5);
    Key(VkEscape);
    EXPECT_EQ(Form->ExitTicks, 0);
    Tick();
    EXPECT_FALSE(Active());
    Tick(2);
    EXPECT_FALSE(Window().Closed());
    Tick();
    EXPECT_TRUE(Window().Closed());
}

// A camera that stops by itself shows as stopped once the main thread hears of it; the last
// picture stays, one line says why, and a later click starts it again.
TEST_F(CameraCommands, CameraLostMidStream)
{
    Build();
    StartWithIcon();
    auto Frame = RandomFrame(640, 480, 2);
    Camera->DeliverFrame(*Frame);
    TBitmap Picture;
    Picture.Assign(Form->OutputBitmap());

    ::testing::internal::CaptureStderr();
    Camera->StopByItself("the device was unplugged");
    Platform.ProcessPosted();
    std::string const Said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Said, "zelvane: the camera \"Fake camera\" stopped: the device was unplugged\n");
    EXPECT_FALSE(Active());
    EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_off"));
    EXPECT_TRUE(std::equal(Picture.Bits(), Picture.Bits() + 640 * 480, Form->OutputBitmap().Bits()));

    ClickCameraIcon();
    EXPECT_TRUE(Active());
    EXPECT_EQ(Camera->Starts, 2);
    EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_on"));
}

// Lost during the exit sequence, the camera no longer holds the close back.
TEST_F(CameraCommands, CameraLostDuringTheExitSequenceStillCloses)
{
    Build();
    StartWithIcon();
    Key(VkEscape);
    Tick();
    ClickCameraIcon();
    ASSERT_TRUE(Active());
    Tick(4);
    ::testing::internal::CaptureStderr();
    Camera->StopByItself("its stream ended");
    Platform.ProcessPosted();
    ::testing::internal::GetCapturedStderr();
    Tick();
    EXPECT_TRUE(Window().Closed());
}

} // namespace
} // namespace Zelvane
