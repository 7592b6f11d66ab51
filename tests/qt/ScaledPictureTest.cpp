// The picture in the real Qt window on a scaled display (Qt's offscreen platform, scaled by
// QT_SCALE_FACTOR): what the window shows, read back from its backing store, is the bilinear
// scale of the motion picture straight to the output rectangle in device pixels, with black bars
// on whole device pixels around it, not a logical-size picture scaled a second time by the paint.

#include "tests/qt/QtWindowTesting.h"

#include "tests/form/FormFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>

namespace Zelvane {
namespace {

constexpr TAlphaColor OpaqueBlack = 0xFF000000;

} // namespace

void PrintTo(TRectF const& Rect, std::ostream* Stream)
{
    *Stream << "{" << Rect.Left << ", " << Rect.Top << ", " << Rect.Right << ", " << Rect.Bottom << "}";
}

namespace {

struct TRatioCase {
    char const* Name;
    char const* ScaleFactor; // QT_SCALE_FACTOR
    std::int32_t FrameWidth, FrameHeight;
    // The window's client area in its own pixels, and where the picture must lie in device pixels.
    std::int32_t ClientWidth, ClientHeight;
    TRectF DeviceRect;
    std::int32_t DeviceWidth, DeviceHeight;
};

class ScaledPicture : public ::testing::TestWithParam<TRatioCase> { };

TEST_P(ScaledPicture, TheWindowShowsTheMotionPictureScaledOnceToDevicePixels)
{
    TRatioCase const& Case = GetParam();
    TOffscreenScreen const Screen(1920, 1080);
    setenv("QT_SCALE_FACTOR", Case.ScaleFactor, 1);
    TQtFormWindow Qt({ Mode(Case.FrameWidth, Case.FrameHeight, 30) });
    TZelvaneMainForm& Form = *Qt.Form;
    ASSERT_TRUE(Qt.Show(Case.ClientWidth, Case.ClientHeight));
    ASSERT_EQ(Qt.Window->devicePixelRatioF(), std::atof(Case.ScaleFactor));
    // Only the picture: the icons drawn over it are not what this test looks at.
    for (TControl* Control : Form.Controls())
        if (Control != Form.OutputRectangle)
            Control->SetVisible(false);

    Form.CameraComponent->SetActive(true);
    ASSERT_TRUE(Form.CameraComponent->Active());
    Form.GetCameraRectSize();
    EXPECT_EQ(Form.DeviceOutputRect, Case.DeviceRect);
    ASSERT_NE(Qt.Camera, nullptr);
    // The first frame clears the whole output and repaints it; the second repaints the picture's
    // part only, as every frame after it does.
    for (unsigned Seed = 1; Seed <= 2; ++Seed)
        ASSERT_TRUE(Qt.PaintedAfter(
            [&] { Qt.Camera->DeliverFrame(*RandomFrame(Case.FrameWidth, Case.FrameHeight, Seed)); }));

    // The expected picture: the form's motion picture scaled by the exact bilinear rule straight
    // into the device-pixel rectangle, black around it.
    TBitmap Expected(Case.DeviceWidth, Case.DeviceHeight);
    Expected.Clear(OpaqueBlack);
    Expected.DrawBitmap(*Form.MotionBitmap, Form.SourceRect, Case.DeviceRect);
    // The window's backing store: what the window system is given to show. (The offscreen
    // platform's screen grab crops it to the window's size in its own pixels.)
    EXPECT_TRUE(ShowsPicture(Qt.Shown(), Expected));
}

// Noise frames: any picture made at the window's own size and scaled again by the paint differs
// from them by far more than rounding.
INSTANTIATE_TEST_SUITE_P(Ratios, ScaledPicture,
    ::testing::Values(
        // Unscaled: the frame's aspect leaves bars above and below.
        TRatioCase { "One", "1", 640, 360, 640, 480, { 0, 60, 640, 420 }, 640, 480 },
        // A doubled display: a 1280 x 720 frame fills the 1280 device pixels one to one.
        TRatioCase { "Two", "2", 1280, 720, 640, 480, { 0, 120, 1280, 840 }, 1280, 960 },
        // Fractional: 641 x 481 becomes 801 x 601 device pixels; the frame is scaled down into
        // 801 x 450, its bars 75 and 76 device pixels high.
        TRatioCase { "OneAndAQuarter", "1.25", 1280, 720, 641, 481, { 0, 75, 801, 525 }, 801, 601 },
        // Fractional, bars at the sides: 960 x 720 device pixels, the square frame in 720 x 720.
        TRatioCase { "OneAndAHalf", "1.5", 500, 500, 640, 480, { 120, 0, 840, 720 }, 960, 720 }),
    [](auto const& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace Zelvane
