#include "FormFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Zelvane {
namespace {

struct TLetterboxCase {
    char const* Name;
    TVideoCaptureSetting Frame; // the mode in force; all zero: the camera was never active
    std::int32_t AreaWidth, AreaHeight;
    TScreenOrientation Orientation;
    TRectF Expected;
};

class Letterbox : public FormFixture, public ::testing::WithParamInterface<TLetterboxCase> { };

TEST_P(Letterbox, OutputRectIsTheLargestCentredRectangleOfTheFramesAspect)
{
    TLetterboxCase const& Case = GetParam();
    Build();
    Platform.ScreenOrientation = Case.Orientation;
    if (Case.Frame.Width != 0) {
        Form->CameraComponent->SetActive(true);
        ASSERT_TRUE(Form->CameraComponent->Active());
        Camera->ForceCaptureSetting(Case.Frame);
    }
    Window().UserResizeClient(Case.AreaWidth, Case.AreaHeight);
    // The window may already have had that size; the mode in force changed since the last resize.
    Form->GetCameraRectSize();

    EXPECT_EQ(Form->OutputRect, Case.Expected);
    bool const Portrait = Case.Orientation == TScreenOrientation::Portrait
        || Case.Orientation == TScreenOrientation::InvertedPortrait;
    EXPECT_EQ(Form->Landscape, Portrait ? 0 : 1);
    EXPECT_EQ(Form->SourceRect,
        (TRectF { 0, 0, static_cast<float>(Portrait ? Case.Frame.Height : Case.Frame.Width),
            static_cast<float>(Portrait ? Case.Frame.Width : Case.Frame.Height) }));
    // The output bitmap follows the drawing area.
    EXPECT_EQ(Form->OutputBitmap().Width(), Case.AreaWidth);
    EXPECT_EQ(Form->OutputBitmap().Height(), Case.AreaHeight);
    EXPECT_TRUE(Form->ResizePending);
}

constexpr auto Landscape = TScreenOrientation::Landscape;

INSTANTIATE_TEST_SUITE_P(Cases, Letterbox,
    ::testing::Values(TLetterboxCase { "Exact", Mode(640, 480, 30), 800, 600, Landscape, { 0, 0, 800, 600 } },
        TLetterboxCase { "HeightLimits", Mode(640, 480, 30), 1000, 600, Landscape, { 100, 0, 900, 600 } },
        TLetterboxCase {
            "TruncatedHeightStillFits", Mode(640, 480, 30), 801, 600, Landscape, { 0, 0, 801, 600 } },
        TLetterboxCase { "WideFrameBars", Mode(1280, 720, 30), 1001, 700, Landscape, { 0, 68, 1001, 631 } },
        TLetterboxCase {
            "WideFrameInDefaultWindow", Mode(1280, 720, 30), 640, 480, Landscape, { 0, 60, 640, 420 } },
        TLetterboxCase { "NeverActiveGivesSquare", {}, 800, 600, Landscape, { 100, 0, 700, 600 } },
        TLetterboxCase { "PortraitSwapsTheFrame", Mode(640, 480, 30), 800, 600, TScreenOrientation::Portrait,
            { 175, 0, 625, 600 } },
        TLetterboxCase { "InvertedPortraitSwapsTheFrame", Mode(640, 480, 30), 800, 600,
            TScreenOrientation::InvertedPortrait, { 175, 0, 625, 600 } },
        TLetterboxCase { "InvertedLandscapeKeepsTheFrame", Mode(640, 480, 30), 1000, 600,
            TScreenOrientation::InvertedLandscape, { 100, 0, 900, 600 } },
        TLetterboxCase { "EmptyArea", Mode(640, 480, 30), 0, 0, Landscape, { 0, 0, 0, 0 } }),
    [](auto const& Info) { return std::string(Info.param.Name); });

struct TBoundCase {
    char const* Name;
    std::int32_t ScreenWidth, ScreenHeight; // the largest screen, in pixels at ScreenScale
    float ScreenScale;
    std::int32_t AreaWidth, AreaHeight; // the window's drawing area, in its own pixels
};

class OutputBound : public FormFixture, public ::testing::WithParamInterface<TBoundCase> { };

// The output bitmap follows the drawing area in device pixels up to the largest screen's pixel
// count; a larger window (up to X11's 32767 a side) gets a bitmap of that count at most, of the
// area's aspect, and a frame still fills its letterbox in it.
TEST_P(OutputBound, TheOutputBitmapCostsNoMoreThanTheLargestScreen)
{
    TBoundCase const& Case = GetParam();
    Platform.ScreenWidth = Case.ScreenWidth;
    Platform.ScreenHeight = Case.ScreenHeight;
    Platform.ScreenScale = Case.ScreenScale;
    Build({ Mode(640, 480, 30) });
    Window().UserSetPixelRatio(Case.ScreenScale);
    Form->CameraComponent->SetActive(true);
    ASSERT_TRUE(Form->CameraComponent->Active());
    Window().UserResizeClient(Case.AreaWidth, Case.AreaHeight);

    std::int64_t const Screen = static_cast<std::int64_t>(Case.ScreenWidth * Case.ScreenScale)
        * static_cast<std::int64_t>(Case.ScreenHeight * Case.ScreenScale);
    std::int64_t const AreaWidth = std::lround(Case.AreaWidth * Case.ScreenScale);
    std::int64_t const AreaHeight = std::lround(Case.AreaHeight * Case.ScreenScale);
    std::int64_t const Width = Form->OutputBitmap().Width();
    std::int64_t const Height = Form->OutputBitmap().Height();
    if (AreaWidth * AreaHeight <= Screen) {
        EXPECT_EQ(Width, AreaWidth);
        EXPECT_EQ(Height, AreaHeight);
    } else {
        EXPECT_LE(Width * Height, Screen);
        EXPECT_GE(Width * Height, Screen * 99 / 100);
        // The area's aspect, to the pixel.
        EXPECT_LE(std::abs(Width * AreaHeight - Height * AreaWidth), std::max(AreaWidth, AreaHeight));
    }
    // The drawing area itself is the window's, as the controls' layout needs it.
    EXPECT_EQ(Form->ScreenWidth, Case.AreaWidth);
    EXPECT_EQ(Form->ScreenHeight, Case.AreaHeight);

    auto White = std::make_unique<TBitmap>();
    White->SetSize(640, 480);
    std::fill(White->Bits(), White->Bits() + 640 * 480, 0xFFFFFFFFu);
    Camera->DeliverFrame(*White);
    Camera->DeliverFrame(*White);
    Form->SnakeVision = false;
    Camera->DeliverFrame(*White);
    TRectF const Picture = Form->DeviceOutputRect;
    EXPECT_LE(Picture.Right, static_cast<float>(Width));
    EXPECT_LE(Picture.Bottom, static_cast<float>(Height));
    TBitmap const& Output = Form->OutputBitmap();
    auto const Centre = [](float A, float B) { return static_cast<std::int32_t>((A + B) / 2); };
    EXPECT_EQ(
        Output.Pixel(Centre(Picture.Left, Picture.Right), Centre(Picture.Top, Picture.Bottom)), 0xFFFFFFFFu);
    EXPECT_EQ(Output.Pixel(static_cast<std::int32_t>(Picture.Left), static_cast<std::int32_t>(Picture.Top)),
        0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputBound,
    ::testing::Values(TBoundCase { "WithinTheScreen", 1920, 1080, 1, 1000, 800 },
        TBoundCase { "TheScreensSize", 1920, 1080, 1, 1920, 1080 },
        TBoundCase { "TallerThanTheScreenButNoLarger", 1920, 1080, 1, 1000, 2000 },
        TBoundCase { "LargerThanTheScreen", 1920, 1080, 1, 4000, 3000 },
        TBoundCase { "AsLargeAsX11Allows", 1920, 1080, 1, 32767, 32767 },
        TBoundCase { "LongAndThin", 1920, 1080, 1, 32767, 200 },
        TBoundCase { "ScaledDisplay", 1920, 1080, 2, 2000, 1200 },
        TBoundCase { "ScaledDisplayHuge", 1280, 800, 1.5, 20000, 15000 }),
    [](auto const& Info) { return std::string(Info.param.Name); });

using ScreenMetrics = FormFixture;

TEST_F(ScreenMetrics, NoCameraLeavesTheRectanglesAlone)
{
    Build({});
    Window().UserResizeClient(1000, 600);
    EXPECT_EQ(Form->OutputRect, (TRectF { 0, 0, 640, 480 }));
    EXPECT_EQ(Form->SourceRect, TRectF {});
    EXPECT_EQ(Form->ScreenWidth, 1000.0);
    EXPECT_EQ(Form->ScreenLongSide, 1000.0);
}

// A window system that reports a borderless maximised window 16 short in width and two captions
// short in height: the form adds both back.
TEST_F(ScreenMetrics, FullScreenCorrectionAddsBackWhatTheWindowSystemLeavesOut)
{
    Platform.ScreenWidth = 800;
    Platform.ScreenHeight = 600;
    Platform.CaptionHeightValue = 23;
    Platform.WidthShortfallValue = 16;
    Build();
    Key(VkReturn);
    ASSERT_EQ(Form->ClientWidth(), 784);
    ASSERT_EQ(Form->ClientHeight(), 554);
    EXPECT_EQ(Form->CaptionHeight, 23.0);
    EXPECT_EQ(Form->ScreenWidth, 800.0);
    EXPECT_EQ(Form->ScreenHeight, 600.0);
    EXPECT_EQ(Form->OutputBitmap().Width(), 800);
    EXPECT_EQ(Form->OutputBitmap().Height(), 600);

    // Leaving full screen forgets the caption: a normal window gets no correction.
    Key(VkReturn);
    EXPECT_EQ(Form->CaptionHeight, 0.0);
    EXPECT_EQ(Form->ScreenHeight, static_cast<double>(Form->ClientHeight()));
}

// Without a screen service orientation and scale keep their values; the scale that would otherwise
// stay 0 (and be divided by in full screen) is 1.
TEST_F(ScreenMetrics, WithoutAScreenServiceTheOrientationStaysAndTheScaleIsOne)
{
    Platform.ScreenService = false;
    Platform.ScreenOrientation = TScreenOrientation::Portrait;
    Platform.CaptionHeightValue = 23;
    Build();
    EXPECT_EQ(Form->Landscape, 1);
    EXPECT_EQ(Form->ScreenScale, 1.0);
    Key(VkReturn);
    EXPECT_EQ(Form->ScreenHeight, static_cast<double>(Form->ClientHeight() + 46));
}

TEST_F(ScreenMetrics, MaximisedWithItsBorderGetsNoCorrection)
{
    Platform.CaptionHeightValue = 23;
    Platform.WidthShortfallValue = 16;
    Build();
    Window().UserSetState(TWindowState::Maximized);
    EXPECT_EQ(Form->ScreenWidth, static_cast<double>(Form->ClientWidth()));
    EXPECT_EQ(Form->ScreenHeight, static_cast<double>(Form->ClientHeight()));
}

TEST_F(ScreenMetrics, EnterTogglesFullScreenAndComesBackCentred)
{
    Build();
    std::int32_t const NormalWidth = Form->Width(), NormalHeight = Form->Height();
    Form->SetLeft(5);
    Form->SetTop(7);

    Key(VkReturn);
    EXPECT_EQ(Form->WindowState(), TWindowState::Maximized);
    EXPECT_EQ(Form->BorderStyle(), TBorderStyle::None);
    EXPECT_EQ(Form->SavedWidth, NormalWidth);
    EXPECT_EQ(Form->SavedHeight, NormalHeight);
    EXPECT_EQ(Form->ScreenWidth, 1920.0);
    EXPECT_EQ(Form->ScreenHeight, 1080.0);

    Key(VkReturn);
    EXPECT_EQ(Form->WindowState(), TWindowState::Normal);
    EXPECT_EQ(Form->BorderStyle(), TBorderStyle::Sizeable);
    EXPECT_EQ(Form->Width(), NormalWidth);
    EXPECT_EQ(Form->Height(), NormalHeight);
    EXPECT_EQ(Form->Left(), (1920 - NormalWidth) / 2);
    EXPECT_EQ(Form->Top(), (1080 - NormalHeight) / 2);
    EXPECT_EQ(Form->CaptionHeight, 0.0);
    EXPECT_EQ(Form->ClientWidth(), 640);
    EXPECT_EQ(Form->ScreenWidth, 640.0);
}

class EnterWithModifiers : public FormFixture, public ::testing::WithParamInterface<TShiftState> { };

// The modifiers are not looked at: Shift, Alt or Ctrl with Enter toggle full screen as well.
TEST_P(EnterWithModifiers, TogglesFullScreen)
{
    Build();
    Form->HostKeyDown(VkReturn, U'\r', GetParam());
    EXPECT_EQ(Form->WindowState(), TWindowState::Maximized);
    EXPECT_EQ(Form->BorderStyle(), TBorderStyle::None);
    Form->HostKeyDown(VkReturn, U'\r', GetParam());
    EXPECT_EQ(Form->WindowState(), TWindowState::Normal);
    EXPECT_EQ(Form->BorderStyle(), TBorderStyle::Sizeable);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterWithModifiers,
    ::testing::Values(TShiftState { true, false, false, false }, TShiftState { false, true, false, false },
        TShiftState { false, false, true, false }, TShiftState { true, true, true, false }),
    [](auto const& Info) {
        TShiftState const& Shift = Info.param;
        return std::string(Shift.Shift ? "Shift" : "") + (Shift.Alt ? "Alt" : "")
            + (Shift.Ctrl ? "Ctrl" : "");
    });

// Only Enter overwrites the saved size: from the user's maximised state Enter restores the size
// the window had at the end of construction.
TEST_F(ScreenMetrics, EnterFromTheUsersMaximisedStateRestoresTheSavedSize)
{
    Build();
    double const Saved = Form->SavedWidth;
    Window().UserResizeClient(900, 700);
    Window().UserSetState(TWindowState::Maximized);
    Key(VkReturn);
    EXPECT_EQ(Form->WindowState(), TWindowState::Normal);
    EXPECT_EQ(Form->BorderStyle(), TBorderStyle::Sizeable);
    EXPECT_EQ(Form->Width(), static_cast<std::int32_t>(Saved));
    EXPECT_EQ(Form->ClientWidth(), 640);
    EXPECT_EQ(Form->ClientHeight(), 480);
}

TEST_F(ScreenMetrics, OtherKeysDoNothingAndEscapeClosesWithTheCameraOff)
{
    Build();
    std::uint16_t Key = 'A';
    char32_t Char = U'a';
    Form->FormKeyDown(Form.get(), Key, Char, { true, true, true, false });
    EXPECT_EQ(Key, 'A');
    EXPECT_EQ(Form->WindowState(), TWindowState::Normal);
    EXPECT_FALSE(Window().Closed());

    Form->HostKeyDown(VkEscape, 0, {});
    EXPECT_TRUE(Window().Closed());
}

// With the camera running the close is refused and the exit sequence stops the camera, then
// closes the window on its fourth tick.
TEST_F(ScreenMetrics, EscapeWithTheCameraRunningClosesAfterStoppingIt)
{
    Build();
    Form->CameraComponent->SetActive(true);
    Key(VkEscape);
    EXPECT_FALSE(Window().Closed());
    EXPECT_TRUE(Form->ExitCameraTimer->Enabled());
    Platform.AdvanceMilliseconds(100);
    EXPECT_FALSE(Form->CameraComponent->Active());
    Platform.AdvanceMilliseconds(200);
    EXPECT_FALSE(Window().Closed());
    Platform.AdvanceMilliseconds(100);
    EXPECT_TRUE(Window().Closed());
}

} // namespace
} // namespace Zelvane
