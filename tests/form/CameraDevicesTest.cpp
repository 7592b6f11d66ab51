// Cameras as a desktop has them: plugged in after start, two webcams that report no position,
// and a camera unplugged while it runs. The fake camera lists its devices as the desktop's does:
// only when asked (a kind selected, or the cameras looked for again).

#include "FormFixture.h"

#include <optional>

namespace Zelvane {
namespace {

TFakeDevice Device(char const* Identity, char const* Name, std::vector<TVideoCaptureSetting> Modes,
    TCameraKind Position = TCameraKind::Default)
{
    return { Identity, Name, Position, std::move(Modes) };
}

std::vector<TVideoCaptureSetting> SmallModes()
{
    return { Mode(1280, 720, 60), Mode(640, 480, 60), Mode(320, 240, 30) };
}

class CameraDevices : public FormFixture {
protected:
    // Builds the form with these devices plugged in (none: a desktop without a camera).
    void BuildWith(std::vector<TFakeDevice> Devices)
    {
        Platform.CameraFactory = [this, Devices] {
            auto Fake = std::make_unique<TFakeCamera>();
            for (TFakeDevice const& Plugged : Devices)
                Fake->PlugIn(Plugged);
            Camera = Fake.get();
            return std::unique_ptr<ICameraBackend>(std::move(Fake));
        };
        Form = std::make_unique<TZelvaneMainForm>(&App);
        Form->Show();
        Platform.AdvanceMilliseconds(500);
    }

    // A click on the camera icon once the previous attempt is long enough ago to count.
    void ClickCameraIcon()
    {
        Platform.AdvanceMilliseconds(600);
        TRectangle const& Icon = *Form->CameraIconRectangle;
        ClickAt(Icon.X() + Icon.Width() / 2, Icon.Y() + Icon.Height() / 2);
    }
    void ClickSwitch()
    {
        Platform.AdvanceMilliseconds(600);
        Form->SwitchFrontAndBackCameraIconRectangleClick(nullptr);
    }
    bool Active() { return Form->CameraComponent->Active(); }
    void ClickCentre(TControl const* Control)
    {
        TRectF const Rect = Control->AbsoluteRect();
        ClickAt((Rect.Left + Rect.Right) / 2, (Rect.Top + Rect.Bottom) / 2);
    }
    // Chooses the largest mode in the capture-mode panel and applies it with OK, as a user does.
    void ChooseLargestMode()
    {
        Platform.AdvanceMilliseconds(600);
        ClickAt(5, 5);
        ClickCentre(Form->SettingsIconRectangle);
        Platform.AdvanceMilliseconds(500);
        TRectF const Track = Form->CameraResolutionsTrackBar->AbsoluteRect();
        ClickAt(Track.Right - 1, (Track.Top + Track.Bottom) / 2);
        ClickCentre(Form->OKButton);
    }
};

// No camera at start; the first click finds none and only keeps the toolbar up. A camera plugged
// in afterwards is found by the next click, which builds its catalogue, applies its default mode
// and starts it.
TEST_F(CameraDevices, ACameraPluggedInAfterStartIsStartedByTheNextClick)
{
    BuildWith({});
    ASSERT_TRUE(Form->AllSettings.empty());
    ::testing::internal::CaptureStderr();
    ClickCameraIcon();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Camera->Listings, 1);
    EXPECT_EQ(Camera->Starts, 0);
    EXPECT_TRUE(Form->AllSettings.empty());
    EXPECT_TRUE(Form->ButtonsVisibleTimer->Enabled());
    EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_off"));

    Camera->PlugIn(Device("/dev/video0", "HD Webcam", WebcamModes()));
    ClickCameraIcon();
    EXPECT_EQ(Form->AllSettings, WebcamModes());
    EXPECT_EQ(Form->LastSettingIndex, 3);
    EXPECT_EQ(Form->ResolutionLabels->Get(3), "Camera width = 320, height = 240");
    EXPECT_EQ(Camera->Applied, std::vector<TVideoCaptureSetting> { Mode(640, 480, 30) });
    EXPECT_EQ(Form->CameraResolutionsTrackBar->Max(), 3);
    EXPECT_TRUE(Active());
    EXPECT_EQ(Camera->Name(), "HD Webcam");
    EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_on"));
    EXPECT_EQ(Form->SourceRect, (TRectF { 0, 0, 640, 480 }));

    // Known now: the next click stops it without looking again.
    ClickCameraIcon();
    EXPECT_FALSE(Active());
    EXPECT_EQ(Camera->Listings, 2);
}

// A device's name and a stop's reason come from outside: whatever bytes they hold, the message
// is one line, and no byte of theirs reaches the terminal as a control.
TEST_F(CameraDevices, AHostileCameraNameStaysOnOneEscapedLine)
{
    BuildWith({ Device("/dev/video0",
        "Cam\nzelvane: forged\x1b]0;title\x07\xc2\x9b"
        "2J",
        WebcamModes()) });
    ClickCameraIcon();
    ASSERT_TRUE(Active());
    ::testing::internal::CaptureStderr();
    Camera->StopByItself("gone\r\n\x1b[2K");
    Platform.ProcessPosted();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        "zelvane: the camera \"Cam\\nzelvane: forged\\x1b]0;title\\x07\\u009b2J\" stopped: "
        "gone\\r\\n\\x1b[2K\n");
}

struct TPairCase {
    char const* Name;
    std::vector<TFakeDevice> Devices; // in the order they are found
    char const* Front;
    char const* Back;
};

class TwoCameras : public CameraDevices, public ::testing::WithParamInterface<TPairCase> { };

// The front/back switch reaches both cameras: a reported position wins; without positions the
// front camera is the first device in the order of their identities and the back camera the
// second; one camera serves both. Each comes with its own catalogue in its default mode.
TEST_P(TwoCameras, TheSwitchReachesBoth)
{
    BuildWith(GetParam().Devices);
    auto ModesOf = [&](char const* Name) {
        for (TFakeDevice const& Plugged : GetParam().Devices)
            if (Plugged.Name == Name)
                return Plugged.Modes;
        return std::vector<TVideoCaptureSetting> {};
    };
    ClickCameraIcon();
    ASSERT_TRUE(Active());
    for (char const* Expected : { GetParam().Front, GetParam().Back, GetParam().Front }) {
        SCOPED_TRACE(Expected);
        EXPECT_EQ(Camera->Name(), Expected);
        EXPECT_EQ(Form->AllSettings, ModesOf(Expected));
        EXPECT_EQ(Camera->CaptureSetting().Height, 480);
        EXPECT_TRUE(Active());
        ClickSwitch();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoCameras,
    ::testing::Values(TPairCase { "WithoutPositions",
                          { Device("/dev/video2", "Camera B", SmallModes()),
                              Device("/dev/video0", "Camera A", WebcamModes()) },
                          "Camera A", "Camera B" },
        TPairCase { "DeviceNumbersCompareAsNumbers",
            { Device("/dev/video10", "Camera C", SmallModes()),
                Device("/dev/video2", "Camera B", WebcamModes()) },
            "Camera B", "Camera C" },
        TPairCase { "PipeWireNodes",
            { Device("node:cam2", "Camera 2", SmallModes()), Device("node:cam1", "Camera 1", WebcamModes()) },
            "Camera 1", "Camera 2" },
        TPairCase {
            "OneCamera", { Device("/dev/video0", "Camera A", WebcamModes()) }, "Camera A", "Camera A" },
        TPairCase { "ReportedPositionsWin",
            { Device("/dev/video0", "Rear", SmallModes(), TCameraKind::BackCamera),
                Device("/dev/video2", "Selfie", WebcamModes(), TCameraKind::FrontCamera) },
            "Selfie", "Rear" }),
    [](auto const& Info) { return std::string(Info.param.Name); });

struct TUnplugCase {
    char const* Name;
    std::vector<TFakeDevice> Devices;
    // The camera the first click after the removal starts; none when no camera is left.
    std::optional<std::string> AfterRemoval;
    // Plugged in after that click, and started by the next one.
    std::optional<TFakeDevice> PluggedInAgain;
};

class UnpluggedWhileRunning : public CameraDevices, public ::testing::WithParamInterface<TUnplugCase> { };

// The camera in use is unplugged: the icon shows it stopped and one line says so, the last
// picture stays. A later click looks for the cameras again and starts the one there now: another
// camera that was plugged in all along, or the camera plugged in again as a new device.
TEST_P(UnpluggedWhileRunning, StopsSaysSoAndALaterClickStartsTheCameraThereNow)
{
    BuildWith(GetParam().Devices);
    ClickCameraIcon();
    ASSERT_TRUE(Active());
    std::string const InUse = Camera->SelectedIdentity();
    std::string const Name = Camera->Name();
    auto Frame = RandomFrame(640, 480, 3);
    Camera->DeliverFrame(*Frame);
    TBitmap Picture;
    Picture.Assign(Form->OutputBitmap());

    ::testing::internal::CaptureStderr();
    Camera->Unplug(InUse);
    Platform.ProcessPosted();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        "zelvane: the camera \"" + Name + "\" stopped: it was unplugged\n");
    EXPECT_FALSE(Active());
    EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_off"));
    EXPECT_TRUE(std::equal(Picture.Bits(), Picture.Bits() + 640 * 480, Form->OutputBitmap().Bits()));

    ::testing::internal::CaptureStderr();
    ClickCameraIcon();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Active(), GetParam().AfterRemoval.has_value());
    if (GetParam().AfterRemoval) {
        EXPECT_EQ(Camera->Name(), *GetParam().AfterRemoval);
        EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_on"));
    } else {
        EXPECT_TRUE(Form->AllSettings.empty());
        EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_off"));
    }

    if (GetParam().PluggedInAgain) {
        Camera->PlugIn(*GetParam().PluggedInAgain);
        ClickCameraIcon();
        EXPECT_TRUE(Active());
        EXPECT_EQ(Camera->SelectedIdentity(), GetParam().PluggedInAgain->Identity);
        EXPECT_EQ(Form->AllSettings, GetParam().PluggedInAgain->Modes);
        EXPECT_EQ(Camera->CaptureSetting(), Mode(640, 480, 60));
        EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_on"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnpluggedWhileRunning,
    ::testing::Values(
        TUnplugCase { "PluggedInAgainAsANewDevice", { Device("node:cam1", "Camera 1", WebcamModes()) },
            std::nullopt, Device("node:cam1-1", "Camera 1", SmallModes()) },
        TUnplugCase { "AnotherCameraIsLeft",
            { Device("/dev/video0", "Camera A", WebcamModes()),
                Device("/dev/video2", "Camera B", SmallModes()) },
            "Camera B", std::nullopt }),
    [](auto const& Info) { return std::string(Info.param.Name); });

struct TComeBackCase {
    char const* Name;
    TFakeDevice Returning; // plugged in after the camera in use was unplugged
    TVideoCaptureSetting Expected; // the mode it starts in
    bool Cleared; // the old picture is cleared at its first frame
};

class CameraComesBack : public CameraDevices, public ::testing::WithParamInterface<TComeBackCase> { };

// The camera in use runs in a mode chosen in the panel and goes away. The same camera coming back
// (same identity, same modes) starts in that mode again and keeps the picture until its frames
// come; a camera with other modes under the same identity, or another camera, starts in its own
// default mode on a cleared picture. A click refused by the half-second rule changes nothing.
TEST_P(CameraComesBack, TheSameCameraKeepsItsModeAnotherTakesItsDefault)
{
    BuildWith({ Device("/dev/video0", "Camera A", WebcamModes()) });
    ClickCameraIcon();
    ChooseLargestMode();
    ASSERT_TRUE(Active());
    ASSERT_EQ(Camera->CaptureSetting(), Mode(1920, 1080, 30));
    auto Frame = RandomFrame(1920, 1080, 5);
    Camera->DeliverFrame(*Frame);
    ASSERT_FALSE(Form->ClearPending);

    Camera->Unplug("/dev/video0");
    Platform.ProcessPosted();
    Camera->PlugIn(GetParam().Returning);
    ClickCameraIcon();
    // A second click within half a second is refused, but still looks for the cameras.
    Platform.AdvanceMilliseconds(100);
    TRectangle const& Icon = *Form->CameraIconRectangle;
    ClickAt(Icon.X() + Icon.Width() / 2, Icon.Y() + Icon.Height() / 2);

    EXPECT_TRUE(Active());
    EXPECT_EQ(Camera->SelectedIdentity(), GetParam().Returning.Identity);
    EXPECT_EQ(Camera->CaptureSetting(), GetParam().Expected);
    EXPECT_EQ(Form->AllSettings, GetParam().Returning.Modes);
    EXPECT_EQ(Form->ClearPending, GetParam().Cleared);
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(),
        "Camera width = " + std::to_string(GetParam().Expected.Width)
            + ", height = " + std::to_string(GetParam().Expected.Height));

    // Found again: stopping and starting it with the icon no longer looks for cameras.
    int const Listings = Camera->Listings;
    ClickCameraIcon();
    ClickCameraIcon();
    EXPECT_TRUE(Active());
    EXPECT_EQ(Camera->Listings, Listings);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraComesBack,
    ::testing::Values(TComeBackCase { "SameCamera", Device("/dev/video0", "Camera A", WebcamModes()),
                          Mode(1920, 1080, 30), false },
        TComeBackCase { "OtherModesUnderTheSameIdentity", Device("/dev/video0", "Camera B", SmallModes()),
            Mode(640, 480, 60), true },
        TComeBackCase {
            "AnotherCamera", Device("/dev/video1", "Camera B", WebcamModes()), Mode(640, 480, 30), true }),
    [](auto const& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace Zelvane
