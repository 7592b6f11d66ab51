#include "FormFixture.h"

namespace Zelvane {
namespace {

struct TIconLayout {
    TRectangle* TZelvaneMainForm::*Icon;
    TIconPlacement TZelvaneMainForm::*Placement;
    float Left, Top, Size;
    TIconPlacement Expected;
};

struct TLayoutCase {
    char const* Name;
    std::int32_t Width, Height;
    std::vector<TIconLayout> Icons;
};

class Layout : public FormFixture, public ::testing::WithParamInterface<TLayoutCase> { };

TEST_P(Layout, IconsSitAtFixedSharesOfTheDrawingArea)
{
    Build();
    Window().UserResizeClient(GetParam().Width, GetParam().Height);
    for (TIconLayout const& Icon : GetParam().Icons) {
        TRectangle const& Control = *(Form.get()->*Icon.Icon);
        EXPECT_FLOAT_EQ(Control.X(), Icon.Left) << Control.Name;
        EXPECT_FLOAT_EQ(Control.Y(), Icon.Top) << Control.Name;
        EXPECT_FLOAT_EQ(Control.Width(), Icon.Size) << Control.Name;
        EXPECT_FLOAT_EQ(Control.Height(), Icon.Size) << Control.Name;
        EXPECT_EQ(Form.get()->*Icon.Placement, Icon.Expected) << Control.Name;
    }
}

using F = TZelvaneMainForm;

INSTANTIATE_TEST_SUITE_P(Cases, Layout,
    ::testing::Values(
        TLayoutCase { "Area1000x500", 1000, 500,
            { { &F::SwitchFrontAndBackCameraIconRectangle, &F::SwitchIconPlacement, 260, 160, 80,
                  { 260, 160, 300, 200 } },
                { &F::CameraIconRectangle, &F::CameraIconPlacement, 460, 160, 80, { 460, 160, 500, 200 } },
                { &F::SettingsIconRectangle, &F::SettingsIconPlacement, 660, 160, 80,
                    { 660, 160, 700, 200 } },
                { &F::EyeIconRectangle, &F::EyeIconPlacement, 360, 260, 80, { 360, 260, 400, 300 } },
                { &F::AboutIconRectangle, &F::AboutIconPlacement, 560, 260, 80, { 560, 260, 600, 300 } } } },
        TLayoutCase { "Area640x480", 640, 480,
            { { &F::CameraIconRectangle, &F::CameraIconPlacement, 294.4f, 166.4f, 51.2f,
                { 294, 166, 319, 191 } } } },
        // Left edge at -9.7: truncated toward zero, not down.
        TLayoutCase { "Area101x1000", 101, 1000,
            { { &F::SwitchFrontAndBackCameraIconRectangle, &F::SwitchIconPlacement, -9.7f, 360, 80,
                { -9, 360, 31, 400 } } } }),
    [](auto const& Info) { return std::string(Info.param.Name); });

using Controls = FormFixture;

struct TPanelCase {
    char const* Name;
    float LabelY; // the label's offset in the rectangle, which makes the rectangle taller
    float TrackBarHeight;
    float TrackBarY, RectangleY, RectangleHeight, OKButtonY;
};

class SettingsPanel : public FormFixture, public ::testing::WithParamInterface<TPanelCase> { };

// The panel is centred around the trackbar; the gap above it is the trackbar's height, not the
// rectangle's (the two differ in every case but the first).
TEST_P(SettingsPanel, IsCentredAroundTheTrackBar)
{
    TPanelCase const& Case = GetParam();
    Build();
    Form->CameraResolutionsLabel->SetY(Case.LabelY);
    Form->CameraResolutionsTrackBar->SetHeight(Case.TrackBarHeight);
    Window().UserResizeClient(1000, 500);
    EXPECT_FLOAT_EQ(Form->CameraResolutionsTrackBar->X(), 360);
    EXPECT_FLOAT_EQ(Form->CameraResolutionsTrackBar->Y(), Case.TrackBarY);
    EXPECT_FLOAT_EQ(Form->CameraResolutionsRectangle->X(), 360);
    EXPECT_FLOAT_EQ(Form->CameraResolutionsRectangle->Y(), Case.RectangleY);
    EXPECT_FLOAT_EQ(Form->CameraResolutionsRectangle->Width(), 280);
    EXPECT_FLOAT_EQ(Form->CameraResolutionsRectangle->Height(), Case.RectangleHeight);
    EXPECT_FLOAT_EQ(Form->CameraResolutionsLabel->Width(), 272);
    EXPECT_FLOAT_EQ(Form->OKButton->X(), 459.5f);
    EXPECT_FLOAT_EQ(Form->OKButton->Y(), Case.OKButtonY);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsPanel,
    ::testing::Values(TPanelCase { "AsBuilt", 0, 20, 240, 210, 20, 270 },
        TPanelCase { "TallerRectangle", 12, 20, 240, 210, 32, 270 },
        TPanelCase { "TallerTrackBar", 0, 40, 230, 180, 20, 280 }),
    [](auto const& Info) { return std::string(Info.param.Name); });

struct TTruncationCase {
    char const* Name;
    float X, Y;
    TIconPlacement Expected; // after the press
};

class PressedPlacement : public FormFixture, public ::testing::WithParamInterface<TTruncationCase> { };

// The press records the icon's resting Left and Top truncated toward zero, never rounded, and
// the release puts the icon there.
TEST_P(PressedPlacement, IsTruncatedTowardZero)
{
    TTruncationCase const& Case = GetParam();
    Build();
    TRectangle& Icon = *Form->CameraIconRectangle;
    Icon.SetX(Case.X);
    Icon.SetY(Case.Y);
    Form->CameraIconRectangleMouseDown(&Icon, TMouseButton::Left, {}, 0, 0);
    EXPECT_EQ(Form->CameraIconPlacement, Case.Expected);
    Form->CameraIconRectangleMouseUp(&Icon, TMouseButton::Left, {}, 0, 0);
    EXPECT_FLOAT_EQ(Icon.X(), static_cast<float>(Case.Expected.Left));
    EXPECT_FLOAT_EQ(Icon.Y(), static_cast<float>(Case.Expected.Top));
}

// The camera icon is 51.2 x 51.2 in the 640 x 480 window.
INSTANTIATE_TEST_SUITE_P(Cases, PressedPlacement,
    ::testing::Values(TTruncationCase { "FractionsAboveHalf", 100.75f, 50.5f, { 100, 50, 126, 76 } },
        TTruncationCase { "NegativeFractions", -9.7f, -0.7f, { -9, 0, 15, 24 } }),
    [](auto const& Info) { return std::string(Info.param.Name); });

// A release handler of another icon changes nothing: the pressed icon stays enlarged, alone taking
// pointer input, with its hold stopwatch running. Its own release stops that stopwatch.
TEST_F(Controls, OnlyThePressedIconsReleaseActs)
{
    Build();
    TZelvaneMainForm& Main = *Form;
    TRectangle& Icon = *Main.CameraIconRectangle;
    Main.HostMouseDown(320, 192, TMouseButton::Left, {});
    ASSERT_EQ(Main.PressedIcon, 2);
    float const PressedX = Icon.X();
    using TRelease = void (TZelvaneMainForm::*)(TObject*);
    using TUp = void (TZelvaneMainForm::*)(TObject*, TMouseButton, TShiftState, float, float);
    std::pair<TRelease, TUp> const Others[] = {
        { &TZelvaneMainForm::AboutIconRectangleMouseLeave, &TZelvaneMainForm::AboutIconRectangleMouseUp },
        { &TZelvaneMainForm::EyeIconRectangleMouseLeave, &TZelvaneMainForm::EyeIconRectangleMouseUp },
        { &TZelvaneMainForm::SwitchFrontAndBackCameraIconRectangleMouseLeave,
            &TZelvaneMainForm::SwitchFrontAndBackCameraIconRectangleMouseUp },
        { &TZelvaneMainForm::SettingsIconRectangleMouseLeave,
            &TZelvaneMainForm::SettingsIconRectangleMouseUp },
    };
    for (auto const& [Leave, Up] : Others) {
        (Main.*Leave)(nullptr);
        (Main.*Up)(nullptr, TMouseButton::Left, {}, 0, 0);
    }
    EXPECT_FLOAT_EQ(Icon.ScaleX(), 1.3f);
    EXPECT_FLOAT_EQ(Icon.X(), PressedX);
    EXPECT_FALSE(Main.OutputRectangle->HitTest());
    EXPECT_TRUE(Main.PressStopwatch.IsRunning());

    Platform.AdvanceMilliseconds(120);
    Main.CameraIconRectangleMouseLeave(&Icon);
    EXPECT_FALSE(Main.PressStopwatch.IsRunning());
    EXPECT_FLOAT_EQ(Icon.ScaleX(), 1);
    EXPECT_TRUE(Main.OutputRectangle->HitTest());
    Platform.AdvanceMilliseconds(1000);
    EXPECT_EQ(Main.PressStopwatch.ElapsedMilliseconds(), 120);
}

// The lookup puts the image into the icon's fill and leaves the icon's size alone.
TEST_F(Controls, TheImageLookupLeavesTheIconsSize)
{
    Build();
    TRectangle& Icon = *Form->EyeIconRectangle;
    Icon.SetWidth(50);
    Icon.SetHeight(30);
    Form->LoadBitmapFromImageBook(&Icon, "eye_human");
    EXPECT_TRUE(Shows(&Icon, "eye_human"));
    EXPECT_EQ(Icon.Width(), 50.0f);
    EXPECT_EQ(Icon.Height(), 30.0f);
}

// Pressing enlarges the icon about its centre and in front of the rest, and leaves only it
// taking pointer input; releasing puts everything back.
TEST_F(Controls, PressFeedbackAndRelease)
{
    Build();
    Window().UserResizeClient(1000, 500);
    TRectangle& Icon = *Form->CameraIconRectangle;
    Form->HostMouseDown(500, 200, TMouseButton::Left, {});
    EXPECT_EQ(Form->PressedIcon, 2);
    EXPECT_FLOAT_EQ(Icon.X(), 448);
    EXPECT_FLOAT_EQ(Icon.Y(), 148);
    EXPECT_FLOAT_EQ(Icon.Width() * Icon.ScaleX(), 104);
    EXPECT_FLOAT_EQ(Icon.Height() * Icon.ScaleY(), 104);
    EXPECT_EQ(Form->Controls().back(), &Icon);
    for (TControl* Control : Form->Controls()) {
        if (dynamic_cast<TRectangle*>(Control)) {
            EXPECT_EQ(Control->HitTest(), Control == &Icon) << Control->Name;
        }
    }

    Platform.AdvanceMilliseconds(100);
    Form->HostMouseUp(500, 200, TMouseButton::Left, {});
    EXPECT_FLOAT_EQ(Icon.X(), 460);
    EXPECT_FLOAT_EQ(Icon.Y(), 160);
    EXPECT_FLOAT_EQ(Icon.ScaleX(), 1);
    EXPECT_EQ(Form->Controls().back(), &Icon);
    for (TControl* Control : Form->Controls()) {
        if (dynamic_cast<TRectangle*>(Control)) {
            EXPECT_TRUE(Control->HitTest()) << Control->Name;
        }
    }
}

// Leaving the icon while held releases it at once; a resize while held keeps it enlarged and the
// release puts it at its new place, truncated.
TEST_F(Controls, LeavingOrResizingWhileHeld)
{
    Build();
    TRectangle& Icon = *Form->CameraIconRectangle;
    Form->HostMouseDown(320, 192, TMouseButton::Left, {});
    ASSERT_FLOAT_EQ(Icon.ScaleX(), 1.3f);
    Window().UserResizeClient(1000, 500);
    EXPECT_FLOAT_EQ(Icon.ScaleX(), 1.3f);
    EXPECT_FLOAT_EQ(Icon.X(), 460);
    Form->HostMouseMove(5, 5, {});
    EXPECT_FLOAT_EQ(Icon.ScaleX(), 1);
    EXPECT_FLOAT_EQ(Icon.X(), 460);

    Window().UserResizeClient(640, 480);
    Platform.AdvanceMilliseconds(500);
    Form->HostMouseDown(320, 192, TMouseButton::Left, {});
    Form->HostMouseUp(320, 192, TMouseButton::Left, {});
    EXPECT_FLOAT_EQ(Icon.X(), 294);
    EXPECT_FLOAT_EQ(Icon.Y(), 166);
}

// The clicks the platform delivers to the camera icon, with the rule's verdict at that moment.
class ClickRule : public FormFixture {
protected:
    void BuildWatching(bool LetStartUpPass = true)
    {
        Build(WebcamModes(), false);
        Form->Show();
        if (LetStartUpPass)
            Platform.AdvanceMilliseconds(500);
        TNotifyEvent Command = Form->CameraIconRectangle->OnClick;
        Form->CameraIconRectangle->OnClick = [this, Command](TObject* Sender) {
            Verdicts.push_back(Form->AcceptIconClick());
            Command(Sender);
        };
    }
    // A press and release on the camera icon (at 320, 192 in the 640 x 480 window).
    void Click(std::int64_t HoldMs, TMouseButton Button = TMouseButton::Left, bool Double = false)
    {
        TShiftState Shift;
        Shift.DoubleClick = Double;
        Form->HostMouseDown(320, 192, Button, Shift);
        Platform.AdvanceMilliseconds(HoldMs);
        Form->HostMouseUp(320, 192, Button, {});
    }
    std::vector<bool> Verdicts;
};

TEST_F(ClickRule, HoldTimeDecides)
{
    BuildWatching();
    Click(500);
    Platform.AdvanceMilliseconds(1000);
    Click(501);
    EXPECT_EQ(Verdicts, (std::vector<bool> { true, false }));
}

struct TIgnoredPressCase {
    char const* Name;
    std::int64_t FirstHoldMs, GapMs, SecondHoldMs;
};

class ClickAfterAnIgnoredPress : public ClickRule,
                                 public ::testing::WithParamInterface<TIgnoredPressCase> { };

// A press less than 500 ms after the accepted one is ignored; a click the platform raises for it
// is judged by the hold stopwatch as the last release left it, the first press's hold time, not
// by the time since that press nor by a stopwatch left running.
TEST_P(ClickAfterAnIgnoredPress, IsJudgedByThePreviousHoldTime)
{
    TIgnoredPressCase const& Case = GetParam();
    BuildWatching();
    Click(Case.FirstHoldMs);
    Platform.AdvanceMilliseconds(Case.GapMs);
    Click(Case.SecondHoldMs);
    EXPECT_EQ(Form->PressStopwatch.ElapsedMilliseconds(), Case.FirstHoldMs);
    EXPECT_EQ(Verdicts, (std::vector<bool> { true, true }));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClickAfterAnIgnoredPress,
    ::testing::Values(TIgnoredPressCase { "LongSecondHold", 100, 50, 400 },
        TIgnoredPressCase { "ShortSecondHold", 450, 40, 60 }),
    [](auto const& Info) { return std::string(Info.param.Name); });

TEST_F(ClickRule, PressesTooSoonAfterTheLastAcceptedOneGetNoFeedback)
{
    BuildWatching();
    Click(0);
    Platform.AdvanceMilliseconds(499);
    Form->HostMouseDown(320, 192, TMouseButton::Left, {});
    EXPECT_FLOAT_EQ(Form->CameraIconRectangle->ScaleX(), 1);
    Form->HostMouseUp(320, 192, TMouseButton::Left, {});
    Platform.AdvanceMilliseconds(1);
    Form->HostMouseDown(320, 192, TMouseButton::Left, {});
    EXPECT_FLOAT_EQ(Form->CameraIconRectangle->ScaleX(), 1.3f);
}

TEST_F(ClickRule, PressesInTheFirstHalfSecondAreIgnored)
{
    BuildWatching(false);
    Platform.AdvanceMilliseconds(499);
    Form->HostMouseDown(320, 192, TMouseButton::Left, {});
    EXPECT_EQ(Form->PressedIcon, 0);
    EXPECT_FLOAT_EQ(Form->CameraIconRectangle->ScaleX(), 1);
    Form->HostMouseUp(320, 192, TMouseButton::Left, {});
    // A click before any accepted press counts: the hold stopwatch still reads 0.
    EXPECT_EQ(Verdicts, (std::vector<bool> { true }));
}

TEST_F(ClickRule, DoubleClickRunsTheCommandOnce)
{
    BuildWatching();
    Click(50);
    Platform.AdvanceMilliseconds(100);
    Click(50, TMouseButton::Left, true);
    EXPECT_EQ(Verdicts, (std::vector<bool> { true }));
}

TEST_F(ClickRule, RightButtonGivesFeedbackButNoCommand)
{
    BuildWatching();
    Form->HostMouseDown(320, 192, TMouseButton::Right, {});
    EXPECT_FLOAT_EQ(Form->CameraIconRectangle->ScaleX(), 1.3f);
    Form->HostMouseUp(320, 192, TMouseButton::Right, {});
    EXPECT_FLOAT_EQ(Form->CameraIconRectangle->ScaleX(), 1);
    EXPECT_TRUE(Verdicts.empty());
}

// An icon without an image would divide by its image's height: it is laid out square instead.
TEST_F(Controls, AnIconWithoutAnImageIsLaidOutSquare)
{
    Build();
    Form->AboutIconRectangle->Fill.Bitmap.Bitmap.SetSize(0, 0);
    Window().UserResizeClient(1000, 500);
    EXPECT_FLOAT_EQ(Form->AboutIconRectangle->Width(), 80);
    EXPECT_FLOAT_EQ(Form->AboutIconRectangle->X(), 560);
}

TEST_F(Controls, AnUnknownImageNameLeavesTheIconAsItWas)
{
    Build();
    TBitmap Before;
    Before.Assign(Form->EyeIconRectangle->Fill.Bitmap.Bitmap);
    Form->LoadBitmapFromImageBook(Form->EyeIconRectangle, "no_such_image");
    TBitmap const& After = Form->EyeIconRectangle->Fill.Bitmap.Bitmap;
    ASSERT_EQ(After.Width(), Before.Width());
    EXPECT_TRUE(std::equal(After.Bits(), After.Bits() + After.Width() * After.Height(), Before.Bits()));
    Form->LoadBitmapFromImageBook(Form->EyeIconRectangle, "eye_human");
    EXPECT_FALSE(std::equal(After.Bits(), After.Bits() + After.Width() * After.Height(), Before.Bits()));
}

} // namespace
} // namespace Zelvane
