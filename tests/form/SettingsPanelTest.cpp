#include "FormFixture.h"

#include <cmath>

namespace Zelvane {
namespace {

std::string Label(std::int32_t Width, std::int32_t Height)
{
    return "Camera width = " + std::to_string(Width) + ", height = " + std::to_string(Height);
}

// The webcam's catalogue: 1920 x 1080, 1280 x 720, 640 x 480 and 320 x 240, the largest at the
// trackbar's right end.
class SettingsPanel : public FormFixture {
protected:
    void ClickPicture() { ClickAt(5, 5); }
    void ClickControl(TControl const* Control)
    {
        TRectF const Rect = Control->AbsoluteRect();
        ClickAt((Rect.Left + Rect.Right) / 2, (Rect.Top + Rect.Bottom) / 2);
    }
    // Brings the toolbar up and clicks the settings icon.
    void Open()
    {
        ClickPicture();
        ClickControl(Form->SettingsIconRectangle);
        Platform.AdvanceMilliseconds(500);
    }
    bool PanelShown()
    {
        bool const Shown = Form->CameraResolutionsLabel->Visible();
        for (TControl const* Control : { static_cast<TControl const*>(Form->CameraResolutionsRectangle),
                 static_cast<TControl const*>(Form->CameraResolutionsTrackBar),
                 static_cast<TControl const*>(Form->OKButton) })
            EXPECT_EQ(Control->Visible(), Shown) << Control->Name;
        return Shown;
    }
    bool AnyIconShown()
    {
        for (TControl const* Icon :
            { Form->SettingsIconRectangle, Form->CameraIconRectangle, Form->EyeIconRectangle,
                Form->SwitchFrontAndBackCameraIconRectangle, Form->AboutIconRectangle })
            if (Icon->Visible())
                return true;
        return false;
    }
    // Drags the thumb with the pointer from where it is to the far right or left end; returns the
    // label's texts on the way, from the one before the drag.
    std::vector<std::string> DragThumbToEnd(bool Right)
    {
        TTrackBar const& Track = *Form->CameraResolutionsTrackBar;
        TRectF const Rect = Track.AbsoluteRect();
        float const Y = (Rect.Top + Rect.Bottom) / 2;
        float X = Track.ThumbCenterX();
        float const End = Right ? Rect.Right + 10 : Rect.Left - 10;
        std::vector<std::string> Seen { Form->CameraResolutionsLabel->Text() };
        Form->HostMouseDown(X, Y, TMouseButton::Left, {});
        while (Right ? X < End : X > End) {
            X += Right ? 4 : -4;
            Form->HostMouseMove(X, Y, {});
            if (Seen.back() != Form->CameraResolutionsLabel->Text())
                Seen.push_back(Form->CameraResolutionsLabel->Text());
        }
        Form->HostMouseUp(X, Y, TMouseButton::Left, {});
        return Seen;
    }
    void StartCamera()
    {
        Form->CameraComponent->SetActive(true);
        ASSERT_TRUE(Form->CameraComponent->Active());
    }
    // Starts the camera with its icon and lets the press gap pass.
    void StartWithIcon()
    {
        ClickControl(Form->CameraIconRectangle);
        ASSERT_TRUE(Form->CameraComponent->Active());
        ASSERT_TRUE(Shows(Form->CameraIconRectangle, "camera_on"));
        Platform.AdvanceMilliseconds(500);
    }
    // Brings the toolbar up and clicks the front/back icon.
    void SwitchCamera()
    {
        ClickPicture();
        ClickControl(Form->SwitchFrontAndBackCameraIconRectangle);
        Platform.AdvanceMilliseconds(500);
    }
};

TEST_F(SettingsPanel, OpensOnTheModeInForceAndHidesTheToolbar)
{
    Build();
    StartCamera();
    Open();
    EXPECT_TRUE(PanelShown());
    EXPECT_FALSE(AnyIconShown());
    EXPECT_FALSE(Form->ButtonsVisibleTimer->Enabled());
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(), Label(640, 480));
    EXPECT_FLOAT_EQ(Form->CameraResolutionsTrackBar->Value(), 1);
    EXPECT_EQ(Form->SettingAtOpen, Mode(640, 480, 30));
    EXPECT_TRUE(Form->CameraActiveAtOpen);
    EXPECT_TRUE(Form->CameraResolutionsTrackBar->Enabled());
}

// The label follows the thumb as it is dragged; the camera is not touched until OK.
TEST_F(SettingsPanel, DraggingTheThumbNamesEachEntryInTurn)
{
    Build();
    Open();
    std::size_t const Applied = Camera->Applied.size();
    EXPECT_EQ(DragThumbToEnd(true),
        (std::vector<std::string> { Label(640, 480), Label(1280, 720), Label(1920, 1080) }));
    EXPECT_EQ(DragThumbToEnd(false),
        (std::vector<std::string> { Label(1920, 1080), Label(1280, 720), Label(640, 480), Label(320, 240) }));
    EXPECT_TRUE(Form->ResolutionChanged);
    EXPECT_EQ(Camera->Applied.size(), Applied);
}

struct TApplyCase {
    char const* Name;
    bool Running;
};

class ApplyWithOK : public SettingsPanel, public ::testing::WithParamInterface<TApplyCase> { };

// OK applies the mode under the thumb, restarting a running camera, and selects it as the custom
// mode; the picture is cleared at the next frame.
TEST_P(ApplyWithOK, AppliesTheModeUnderTheThumb)
{
    Build();
    if (GetParam().Running)
        StartCamera();
    int const Starts = Camera->Starts;
    Open();
    DragThumbToEnd(true);
    ClickControl(Form->OKButton);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(AnyIconShown());
    EXPECT_EQ(Camera->CaptureSetting(), Mode(1920, 1080, 30));
    EXPECT_EQ(Form->CustomSetting, Mode(1920, 1080, 30));
    EXPECT_FALSE(Form->UseDefaultSetting);
    EXPECT_TRUE(Form->ClearPending);
    EXPECT_EQ(Form->CameraComponent->Active(), GetParam().Running);
    EXPECT_EQ(Camera->Starts, Starts + (GetParam().Running ? 1 : 0));
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(), Label(1920, 1080));
    if (GetParam().Running) {
        // A 16:9 mode in the 4:3 window: letterboxed.
        EXPECT_EQ(Form->OutputRect, (TRectF { 0, 60, 640, 420 }));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyWithOK,
    ::testing::Values(TApplyCase { "Running", true }, TApplyCase { "Stopped", false }),
    [](auto const& Info) { return std::string(Info.param.Name); });

// A picture click instead of OK puts back the mode and running state of the opening.
TEST_F(SettingsPanel, PictureClickCancels)
{
    Build();
    StartCamera();
    Open();
    DragThumbToEnd(true);
    Form->CameraComponent->InternalSetCaptureSetting(Mode(1920, 1080, 30));
    Form->CameraComponent->SetActive(false);
    ClickPicture();
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(AnyIconShown());
    EXPECT_TRUE(Form->CameraComponent->Active());
    EXPECT_EQ(Camera->CaptureSetting(), Mode(640, 480, 30));
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(), Label(640, 480));
    EXPECT_FLOAT_EQ(Form->CameraResolutionsTrackBar->Value(), 1);
    EXPECT_TRUE(Form->ResolutionChanged);
    EXPECT_TRUE(Form->UseDefaultSetting);
    ClickPicture();
    EXPECT_TRUE(AnyIconShown());
}

// Before the thumb was ever moved OK only closes; once it was, every OK applies the entry under
// the thumb again, with a restart, and selects the custom mode.
TEST_F(SettingsPanel, OKWithoutAMoveAppliesOnlyAfterAnEarlierMove)
{
    Build();
    StartCamera();
    Open();
    std::size_t const Applied = Camera->Applied.size();
    int const Stops = Camera->Stops;
    ClickControl(Form->OKButton);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Camera->Applied.size(), Applied);
    EXPECT_EQ(Camera->Stops, Stops);
    EXPECT_TRUE(Form->UseDefaultSetting);

    Open();
    DragThumbToEnd(true);
    ClickPicture();
    Open();
    int const StopsBefore = Camera->Stops;
    ClickControl(Form->OKButton);
    EXPECT_EQ(Camera->Stops, StopsBefore + 1);
    EXPECT_TRUE(Form->CameraComponent->Active());
    EXPECT_EQ(Camera->Applied.back(), Mode(640, 480, 30));
    EXPECT_FALSE(Form->UseDefaultSetting);
    EXPECT_EQ(Form->CustomSetting, Mode(640, 480, 30));
}

// Without a camera the panel says so; the trackbar is shown but takes no input. OK closes the
// panel without touching the camera; a picture click closes it too.
TEST_F(SettingsPanel, WithoutACamera)
{
    Build({});
    Open();
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(), "Camera not available");
    EXPECT_FALSE(Form->CameraResolutionsTrackBar->Enabled());

    // A drag given to the trackbar itself, from its thumb past its right end: through the window a
    // press on the disabled trackbar goes to the picture beneath it, which is a picture click.
    TTrackBar& Track = *Form->CameraResolutionsTrackBar;
    TRectF const Rect = Track.AbsoluteRect();
    float const Y = (Rect.Top + Rect.Bottom) / 2;
    float const Value = Track.Value();
    Track.MouseDown(TMouseButton::Left, {}, Track.ThumbCenterX(), Y);
    EXPECT_FALSE(Track.Dragging());
    for (float X = Track.ThumbCenterX(); X < Rect.Right + 10; X += 4)
        Track.MouseMove({}, X, Y);
    Track.MouseUp(TMouseButton::Left, {}, Rect.Right + 10, Y);
    EXPECT_EQ(Track.Value(), Value);
    EXPECT_FALSE(Form->ResolutionChanged);
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(), "Camera not available");
    EXPECT_TRUE(PanelShown());

    // OK applies nothing; a picture click instead would put back the mode recorded at the last
    // opening with modes (the all-zero mode here, as there was none).
    ClickControl(Form->OKButton);
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(Camera->Applied.empty());
    EXPECT_FALSE(AnyIconShown());

    ClickPicture();
    Open();
    ClickPicture();
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(AnyIconShown());
}

// An opening without modes disables the trackbar; once the camera has modes (the back camera
// here), the next opening enables it again and the thumb can be dragged.
TEST_F(SettingsPanel, AnOpeningWithModesEnablesTheTrackBarAgain)
{
    Build({});
    Camera->Modes[TCameraKind::BackCamera] = WebcamModes();
    Open();
    ASSERT_FALSE(Form->CameraResolutionsTrackBar->Enabled());
    ClickControl(Form->OKButton);
    SwitchCamera();
    ASSERT_EQ(Form->AllSettings, WebcamModes());
    Open();
    EXPECT_TRUE(Form->CameraResolutionsTrackBar->Enabled());
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(), Label(640, 480));
    EXPECT_EQ(DragThumbToEnd(true).back(), Label(1920, 1080));
    EXPECT_TRUE(PanelShown());
}

// After OK has chosen another mode the front/back switch gives the other camera its own default
// mode, not the chosen one, and the picture's geometry follows the new mode's shape.
TEST_F(SettingsPanel, TheSwitchAfterOKTakesTheOtherCamerasDefaultMode)
{
    Build();
    Camera->Modes[TCameraKind::BackCamera] = { Mode(1280, 720, 60), Mode(640, 480, 60) };
    StartWithIcon();
    Open();
    DragThumbToEnd(true);
    ClickControl(Form->OKButton);
    ASSERT_EQ(Camera->CaptureSetting(), Mode(1920, 1080, 30));
    ASSERT_EQ(Form->SourceRect, (TRectF { 0, 0, 1920, 1080 }));

    SwitchCamera();
    EXPECT_EQ(Camera->Kind(), TCameraKind::BackCamera);
    EXPECT_TRUE(Form->CameraComponent->Active());
    EXPECT_TRUE(Form->UseDefaultSetting);
    EXPECT_EQ(Camera->CaptureSetting(), Mode(640, 480, 60));
    EXPECT_EQ(Form->ActiveSetting, Mode(640, 480, 60));
    EXPECT_EQ(Form->SourceRect, (TRectF { 0, 0, 640, 480 }));
    EXPECT_EQ(Form->OutputRect, (TRectF { 0, 0, 640, 480 }));
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(), Label(640, 480));
}

// OK clears the whole picture at the next frame: the bars of the new mode's letterbox are black,
// not what the old mode's last frame left there.
TEST_F(SettingsPanel, OKClearsTheOldPictureFromTheNewBars)
{
    constexpr TAlphaColor Black = 0xFF000000;
    Build();
    // The plain picture: the first frame is drawn as it is rather than as a black motion picture.
    Form->EyeIconRectangleClick(nullptr);
    StartWithIcon();
    auto const Old = RandomFrame(640, 480, 3);
    Camera->DeliverFrame(*Old);
    ASSERT_NE(Form->OutputBitmap().Pixel(5, 5), Black);

    Open();
    DragThumbToEnd(true);
    ClickControl(Form->OKButton);
    ASSERT_EQ(Form->OutputRect, (TRectF { 0, 60, 640, 420 }));
    auto const New = RandomFrame(1920, 1080, 4);
    Camera->DeliverFrame(*New);
    for (auto [X, Y] :
        { std::pair { 0, 0 }, std::pair { 639, 59 }, std::pair { 0, 420 }, std::pair { 639, 479 } })
        EXPECT_EQ(Form->OutputBitmap().Pixel(X, Y), Black) << X << ", " << Y;
    EXPECT_NE(Form->OutputBitmap().Pixel(320, 240), Black);
}

// A picture click that closes the about panel leaves the camera alone: it keeps running in its
// mode, whatever the settings panel recorded at its last opening (a stopped camera at 640 x 480).
TEST_F(SettingsPanel, ClosingTheAboutPanelLeavesTheCameraAlone)
{
    Build();
    Open();
    DragThumbToEnd(true);
    ClickControl(Form->OKButton);
    ClickPicture();
    StartWithIcon();
    ClickControl(Form->AboutIconRectangle);
    ASSERT_TRUE(Form->AboutMemo->Visible());
    int const Stops = Camera->Stops;
    std::size_t const Applied = Camera->Applied.size();

    ClickPicture();
    EXPECT_FALSE(Form->AboutMemo->Visible());
    EXPECT_FALSE(AnyIconShown());
    EXPECT_TRUE(Form->CameraComponent->Active());
    EXPECT_EQ(Camera->CaptureSetting(), Mode(1920, 1080, 30));
    EXPECT_EQ(Camera->Stops, Stops);
    EXPECT_EQ(Camera->Applied.size(), Applied);
}

struct TRestartFailsCase {
    char const* Name;
    bool ByOK; // OK in the settings panel, or else the front/back switch
};

class RestartFails : public SettingsPanel, public ::testing::WithParamInterface<TRestartFailsCase> { };

// A command that stops the running camera and starts it again: when the start fails, the camera
// icon shows the camera stopped, and one line says why.
TEST_P(RestartFails, TheCameraIconShowsTheCameraStopped)
{
    Build();
    StartWithIcon();
    if (GetParam().ByOK) {
        Open();
        DragThumbToEnd(true);
    } else {
        ClickPicture();
    }
    Camera->FailStart = true;
    ::testing::internal::CaptureStderr();
    ClickControl(GetParam().ByOK ? static_cast<TControl const*>(Form->OKButton)
                                 : Form->SwitchFrontAndBackCameraIconRectangle);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        "zelvane: the camera \"Fake camera\" did not start: it is busy: another program is using it\n");
    EXPECT_EQ(Camera->Starts, 2);
    EXPECT_FALSE(Form->CameraComponent->Active());
    EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_off"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RestartFails,
    ::testing::Values(TRestartFailsCase { "OK", true }, TRestartFailsCase { "FrontBackSwitch", false }),
    [](auto const& Info) { return std::string(Info.param.Name); });

TEST_F(SettingsPanel, AHeldPressOpensNothing)
{
    Build();
    ClickPicture();
    TRectF const Rect = Form->SettingsIconRectangle->AbsoluteRect();
    float const X = (Rect.Left + Rect.Right) / 2, Y = (Rect.Top + Rect.Bottom) / 2;
    Form->HostMouseDown(X, Y, TMouseButton::Left, {});
    Platform.AdvanceMilliseconds(501);
    Form->HostMouseUp(X, Y, TMouseButton::Left, {});
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(AnyIconShown());
}

} // namespace
} // namespace Zelvane
