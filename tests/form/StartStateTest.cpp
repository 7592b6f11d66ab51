/*
 * Pins what a newly built form looks like before the user does anything: field values, visible
 * controls, icon images, sizes, texts, component order and the trackbar's range. Each test builds
 * its own form through the fixture's Build and then only reads it, apart from the one that resizes
 * the window to see the about text recentred. Tests about values from construction pass false as
 * Build's second argument; the others use its default arguments. The trackbar tests run one body
 * over several lists of camera modes. Nearly all comparisons are exact, so a changed default must
 * be changed here too.
 */
#include "FormFixture.h"

namespace Zelvane {
namespace {

using StartState = FormFixture;

TEST_F(StartState, FieldsHoldTheirStartValues)
{
    // The second argument matters here: several of the values below, such as the 300 x 300
    // picture, last only until the form is first laid out or resized.
    Build(WebcamModes(), false);
    TZelvaneMainForm const& F = *Form;
    EXPECT_FALSE(F.CameraComponent->Active());
    EXPECT_EQ(F.CameraComponent->Kind(), TCameraKind::FrontCamera);
    EXPECT_EQ(F.ExitTicks, 0);
    EXPECT_EQ(F.ScreenWidth, 640.0);
    EXPECT_EQ(F.ScreenHeight, 480.0);
    EXPECT_EQ(F.ScreenLongSide, 0.0);
    EXPECT_EQ(F.ScreenScale, 1.0);
    EXPECT_TRUE(F.CameraBitmap->IsEmpty());
    EXPECT_TRUE(F.PreviousBitmap->IsEmpty());
    EXPECT_TRUE(F.MotionBitmap->IsEmpty());
    EXPECT_TRUE(F.FirstFrame);
    EXPECT_TRUE(F.FrontCamera);
    EXPECT_EQ(F.CaptionHeight, 0.0);
    EXPECT_EQ(F.Landscape, 1);
    EXPECT_EQ(F.FrameWidth, 0);
    EXPECT_EQ(F.FrameHeight, 0);
    EXPECT_EQ(F.ActiveSetting, TVideoCaptureSetting {});
    EXPECT_EQ(F.SettingAtOpen, TVideoCaptureSetting {});
    EXPECT_FALSE(F.ResolutionChanged);
    EXPECT_FALSE(F.ResizePending);
    EXPECT_EQ(F.CustomSetting, TVideoCaptureSetting {});
    EXPECT_EQ(F.DefaultSetting, Mode(640, 480, 30));
    EXPECT_FALSE(F.CameraWasActive);
    EXPECT_FALSE(F.CameraActiveAtOpen);
    EXPECT_EQ(F.SourceRect, TRectF {});
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments; an empty TRectF {} has no comma and needs none.
    EXPECT_EQ(F.OutputRect, (TRectF { 0, 0, 640, 480 }));
    EXPECT_EQ(F.AllSettings.size(), 5u);
    // This is not AllSettings.size() - 1: five settings go with a last index of 3, the same number
    // the Webcam case below expects as the trackbar's Max.
    EXPECT_EQ(F.LastSettingIndex, 3);
    EXPECT_FALSE(F.PressStopwatch.IsRunning());
    EXPECT_EQ(F.PressStopwatch.ElapsedMilliseconds(), 0);
    EXPECT_FALSE(F.CameraToggleStopwatch.IsRunning());
    // Unlike the other two stopwatches, this one already runs after construction.
    EXPECT_TRUE(F.PressGapStopwatch.IsRunning());
    // The limit that separates a click from a hold: the toolbar tests hold an icon for 501 ms and
    // expect no command to run.
    EXPECT_EQ(F.ClickTimeLimitMs, 500);
    EXPECT_FALSE(F.CameraToggled);
    EXPECT_TRUE(F.UseDefaultSetting);
    EXPECT_TRUE(F.ClearPending);
    EXPECT_TRUE(F.SnakeVision);
    EXPECT_FALSE(F.ToolbarVisible);
    EXPECT_EQ(F.WarningTicks, 0);
    EXPECT_EQ(F.WarningHoldTicks, 50);
    EXPECT_EQ(F.ToolbarTicks, 0);
    // Counted in ticks of ButtonsVisibleTimer, whose 20 ms period is checked below: 200 * 20 ms
    // keeps the icons at full opacity for 4 s, and the fade begins on tick 201. Changing either
    // number changes that time.
    EXPECT_EQ(F.ToolbarHoldTicks, 200);
    EXPECT_EQ(F.PressedIcon, 0);
    // Exact equality works because the field holds the same double as the literal; 0.08 or 1.3
    // stored as a float would compare unequal.
    EXPECT_EQ(F.IconSizeRatio, 0.08);
    EXPECT_EQ(F.PressScale, 1.3);
    EXPECT_EQ(F.CameraIconPlacement, TIconPlacement {});
    // Compared with the form's own Width and Height instead of 640 and 480, which are the size of
    // the client area.
    EXPECT_EQ(F.SavedWidth, static_cast<double>(F.Width()));
    EXPECT_EQ(F.SavedHeight, static_cast<double>(F.Height()));
    EXPECT_EQ(F.ClientWidth(), 640);
    EXPECT_EQ(F.ClientHeight(), 480);
    EXPECT_EQ(F.Caption(), "Zelvane");
    // The picture is a blank 300 x 300 bitmap until the first resize.
    EXPECT_EQ(F.OutputRectangle->Fill.Bitmap.Bitmap.Width(), 300);
    EXPECT_EQ(F.OutputRectangle->Fill.Bitmap.Bitmap.Height(), 300);
    // Every timer is off; the camera was never started.
    for (TTimer* Timer :
        { F.ButtonsVisibleTimer, F.WarningTimer, F.ExitCameraTimer, F.PermissionsChangedTimer })
        EXPECT_FALSE(Timer->Enabled());
    EXPECT_EQ(F.ButtonsVisibleTimer->Interval(), 20);
    // A count tells more than Active() does: a camera started and stopped again would be inactive
    // too.
    EXPECT_EQ(Camera->Starts, 0);
}

TEST_F(StartState, OnlyThePictureAndTheCameraIconAreShown)
{
    // The list of hidden controls spells out its element type because it mixes pointers to
    // different control classes, from which the loop could not deduce one.
    Build();
    TZelvaneMainForm const& F = *Form;
    EXPECT_TRUE(F.OutputRectangle->Visible());
    EXPECT_TRUE(F.CameraIconRectangle->Visible());
    for (TControl* Hidden : std::initializer_list<TControl*> { F.SwitchFrontAndBackCameraIconRectangle,
             F.CameraResolutionsRectangle, F.CameraResolutionsLabel, F.CameraResolutionsTrackBar,
             F.SettingsIconRectangle, F.AboutIconRectangle, F.EyeIconRectangle, F.OKButton, F.AboutMemo,
             F.WarningCalloutRectangle })
        EXPECT_FALSE(Hidden->Visible()) << Hidden->Name;
    // Rectangles paint their bitmap only: no outline, a transparent colour.
    for (TRectangle* Shape : { F.OutputRectangle, F.CameraIconRectangle, F.SettingsIconRectangle,
             F.EyeIconRectangle, F.AboutIconRectangle, F.SwitchFrontAndBackCameraIconRectangle }) {
        EXPECT_EQ(Shape->Fill.Kind, TBrushKind::Bitmap) << Shape->Name;
        EXPECT_EQ(Shape->Fill.Bitmap.WrapMode, TWrapMode::TileStretch);
        EXPECT_EQ(Shape->Stroke.Kind, TBrushKind::None);
        EXPECT_EQ(Shape->Fill.Color, 0u);
        EXPECT_TRUE(Shape->HitTest());
    }
    // The camera icon shows the stopped camera's image.
    TBitmap const* CameraOff = F.ImageBook->FindImage("camera_off");
    // Fatal, since the pixel comparison at the end dereferences this pointer.
    ASSERT_NE(CameraOff, nullptr);
    TBitmap const& Shown = F.CameraIconRectangle->Fill.Bitmap.Bitmap;
    // Fatal as well: the comparison below runs over 128 * 128 pixels, a count that rests on this
    // width.
    ASSERT_EQ(Shown.Width(), 128);
    EXPECT_TRUE(std::equal(Shown.Bits(), Shown.Bits() + 128 * 128, CameraOff->Bits()));
}

// The icons that tell a state start on the stopped camera, the snake view and the front camera.
TEST_F(StartState, StateIconsShowTheStartState)
{
    // These are the three images a command can change; the held-icon tests of the toolbar check
    // the same three to show that no command ran.
    Build(WebcamModes(), false);
    for (auto [Icon, Image] : { std::pair { Form->CameraIconRectangle, "camera_off" },
             std::pair { Form->EyeIconRectangle, "eye_snake" },
             std::pair { Form->SwitchFrontAndBackCameraIconRectangle, "camera_front" } })
        EXPECT_TRUE(Shows(Icon, Image));
}

TEST_F(StartState, IconsTakeTheirImagesSizeUntilTheFirstLayout)
{
    Build(WebcamModes(), false);
    for (TRectangle* Icon : { Form->CameraIconRectangle, Form->SettingsIconRectangle, Form->EyeIconRectangle,
             Form->AboutIconRectangle, Form->SwitchFrontAndBackCameraIconRectangle }) {
        // 128 is the width of the icon images themselves, as the camera icon's bitmap shows above.
        EXPECT_EQ(Icon->Width(), 128.0f) << Icon->Name;
        EXPECT_EQ(Icon->Height(), 128.0f) << Icon->Name;
    }
}

TEST_F(StartState, AboutMemoHoldsTwelveLinesCentred)
{
    // The long sentences below are adjacent literals that join into one line each, so a comma
    // added between them would make an extra memo line.
    Build();
    TMemo const& Memo = *Form->AboutMemo;
    // The credits name what each project really does here, each with its project's address.
    std::vector<std::string> const Expected {
        "Zelvane v.1.0",
        "",
        "Some animals, like for example many species of snakes, have poor eyesight, however their eyes are "
        "still best "
        "at detecting movement. Snakes have been known to glide past creatures that remain motionless.",
        "The program simulates vision of the snake eye and demonstrates why the snake is unable to see you "
        "when you "
        "have stopped moving.",
        "",
        "Press Enter for full screen mode.",
        "Press Esc to exit program.",
        "",
        "Made by the Zelvane developers with Qt: https://www.qt.io",
        "Camera input by GStreamer: https://gstreamer.freedesktop.org",
        "Frame copying and mirroring by libyuv: https://chromium.googlesource.com/libyuv/libyuv",
        "Icons rendered from SVG by librsvg: https://gitlab.gnome.org/GNOME/librsvg",
    };
    EXPECT_EQ(Memo.Lines, Expected);
    EXPECT_TRUE(Memo.ReadOnly);
    EXPECT_EQ(Memo.Width(), 400.0f);
    EXPECT_EQ(Memo.Height(), 200.0f);
    // Centred in the 640 x 480 client area: (640 - 400) / 2 = 120 and (480 - 200) / 2 = 140.
    EXPECT_EQ(Memo.X(), 120.0f);
    EXPECT_EQ(Memo.Y(), 140.0f);
    // The memo keeps its size and moves: (1000 - 400) / 2 = 300 and (800 - 200) / 2 = 300. No time
    // is advanced before the checks, so the move must happen within the resize itself.
    Window().UserResizeClient(1000, 800);
    EXPECT_EQ(Memo.X(), 300.0f);
    EXPECT_EQ(Memo.Y(), 300.0f);
}

TEST_F(StartState, LabelAndButtonTakeTheProgramsSizeWhateverTheStyle)
{
    Build();
    TLabel const& Label = *Form->CameraResolutionsLabel;
    TButton const& Button = *Form->OKButton;
    EXPECT_EQ(Label.Height(), 20.0f);
    EXPECT_EQ(Button.Height(), 35.0f);
    for (TPresentedTextControl const* Text : { static_cast<TPresentedTextControl const*>(&Label),
             static_cast<TPresentedTextControl const*>(&Button) }) {
        EXPECT_EQ(Text->TextSettings.FontSize, 12.0f);
        // A setting in this set is taken from the style. Size must be absent for the 12 points to
        // hold, while family and colour stay with the style.
        EXPECT_FALSE(Text->StyledSettings.Contains(TStyledSetting::Size));
        EXPECT_TRUE(Text->StyledSettings.Contains(TStyledSetting::Family));
        EXPECT_TRUE(Text->StyledSettings.Contains(TStyledSetting::FontColor));
    }
    EXPECT_EQ(Button.Text(), "OK");
}

// The form description's design values that construction leaves alone: timer periods, the
// callout's shape, and the order of the components (creation) and of the form's controls (stacking,
// bottom first).
TEST_F(StartState, TheDescriptionsDesignValuesHold)
{
    Build(WebcamModes(), false);
    TZelvaneMainForm const& F = *Form;
    EXPECT_EQ(F.WarningTimer->Interval(), 100);
    EXPECT_EQ(F.ExitCameraTimer->Interval(), 100);
    EXPECT_EQ(F.PermissionsChangedTimer->Interval(), 100);
    EXPECT_EQ(F.VirtualCameraTimer->Interval(), 200);
    // Checked here because the start-value test's list of stopped timers does not include this
    // one.
    EXPECT_FALSE(F.VirtualCameraTimer->Enabled());
    EXPECT_EQ(F.WarningCalloutRectangle->CalloutWidth, 23.0f);
    EXPECT_EQ(F.WarningCalloutRectangle->CalloutLength, 11.0f);
    EXPECT_EQ(F.WarningCalloutRectangle->Width(), 240.0f);
    EXPECT_EQ(F.WarningCalloutRectangle->Height(), 240.0f);
    // These two sit inside a rectangle and not directly on the form, which is why both appear
    // among the created components but not in the stacking list.
    EXPECT_EQ(F.WarningText->ParentControl(), F.WarningCalloutRectangle);
    EXPECT_EQ(F.CameraResolutionsLabel->ParentControl(), F.CameraResolutionsRectangle);

    std::vector<std::string> Created;
    for (int Index = 0; Index < F.ComponentCount(); ++Index)
        Created.push_back(F.Component(Index)->Name);
    // The whole list is compared, so a component added, renamed or moved fails here. It has 20
    // names; the 11 stacked controls are what remains without the camera, the image book, the five
    // timers and the two nested texts.
    EXPECT_EQ(Created,
        (std::vector<std::string> { "OutputRectangle", "CameraResolutionsTrackBar", "CameraComponent",
            "CameraIconRectangle", "SettingsIconRectangle", "EyeIconRectangle", "WarningCalloutRectangle",
            "WarningText", "ButtonsVisibleTimer", "WarningTimer", "ImageBook", "AboutIconRectangle",
            "SwitchFrontAndBackCameraIconRectangle", "AboutMemo", "CameraResolutionsRectangle",
            "CameraResolutionsLabel", "OKButton", "ExitCameraTimer", "PermissionsChangedTimer",
            "VirtualCameraTimer" }));

    std::vector<std::string> Stacked;
    for (TControl const* Control : F.Controls())
        Stacked.push_back(Control->Name);
    // The picture comes first, so every other control lies above it. The order is the creation
    // order with the other components left out.
    EXPECT_EQ(Stacked,
        (std::vector<std::string> { "OutputRectangle", "CameraResolutionsTrackBar", "CameraIconRectangle",
            "SettingsIconRectangle", "EyeIconRectangle", "WarningCalloutRectangle", "AboutIconRectangle",
            "SwitchFrontAndBackCameraIconRectangle", "AboutMemo", "CameraResolutionsRectangle",
            "OKButton" }));
}

struct TTrackBarStartCase {
    char const* Name;
    std::vector<TVideoCaptureSetting> Modes;
    // Max is the highest position, one less than the number of positions: two modes give 1 and a
    // single mode 0. An empty list also gives 0, never -1.
    float Max;
    float Value;
};

class TrackBarAtStart : public FormFixture, public ::testing::WithParamInterface<TTrackBarStartCase> { };

// Building the range runs no trackbar handler: a handler would have set ResolutionChanged and the
// label's text.
TEST_P(TrackBarAtStart, RangeAndValueWithoutRunningHandlers)
{
    Build(GetParam().Modes, false);
    EXPECT_FALSE(Form->ResolutionChanged);
    EXPECT_EQ(Form->CameraResolutionsTrackBar->Min(), 0.0f);
    EXPECT_EQ(Form->CameraResolutionsTrackBar->Max(), GetParam().Max);
    EXPECT_EQ(Form->CameraResolutionsTrackBar->Value(), GetParam().Value);
    // Without these two checks the test could pass for the wrong reason: with no handler attached,
    // ResolutionChanged would stay false whatever the trackbar did.
    EXPECT_TRUE(Form->CameraResolutionsTrackBar->OnChange);
    EXPECT_TRUE(Form->CameraResolutionsTrackBar->OnTracking);
    EXPECT_EQ(Form->CameraResolutionsTrackBar->Cursor(), TCursor::HandPoint);
    EXPECT_FALSE(Form->CameraResolutionsTrackBar->Tracking);
}

// In the second case no mode is 640 x 480 and the value starts at Max. The case names become part
// of the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TrackBarAtStart,
    ::testing::Values(TTrackBarStartCase { "Webcam", WebcamModes(), 3, 1 },
        TTrackBarStartCase { "No640x480", { Mode(1280, 720, 30), Mode(320, 240, 30) }, 1, 1 },
        TTrackBarStartCase { "SingleMode", { Mode(1280, 720, 30) }, 0, 0 },
        TTrackBarStartCase { "NoCamera", {}, 0, 0 }),
    [](auto const& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace Zelvane
