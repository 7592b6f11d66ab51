// The settings panel's trackbar in the real Qt window (Qt's offscreen platform, scaled by
// QT_SCALE_FACTOR), read back from the window's backing store: wherever the thumb is dragged,
// the style's blue fill runs from the track's start up to the thumb and stops there.

#include "tests/qt/QtWindowTesting.h"

#include "tests/form/FormFixture.h"

#include <QColor>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace Zelvane {
namespace {

struct TScaleCase {
    char const* Name;
    char const* ScaleFactor; // QT_SCALE_FACTOR
};

// Where the thumb is dragged to, as a fraction of its travel.
constexpr double ThumbFractions[] = { 0.0, 0.2, 0.5, 0.8, 1.0 };

// The fill: a saturated blue (the style's highlight); the groove beside it, the thumb and the
// picture under the panel are grey.
bool IsFill(QRgb Pixel)
{
    return qBlue(Pixel) - qRed(Pixel) > 60;
}

// One row of the trackbar in device pixels, from X0 to X1 (past the end).
struct TRow {
    QImage const& Image;
    int Y, X0, X1;
    QRgb At(int X) const { return Image.pixel(X, Y); }
};

// What a row through the trackbar shows: where the thumb is drawn (from a row above the groove,
// where only the thumb differs from the picture under the panel), where the groove starts and
// where the fill is.
struct TTrackDrawing {
    int ThumbLeft = -1, ThumbRight = -1; // inclusive
    int GrooveLeft = -1;
    std::optional<int> LastFillLeftOfThumb;
    std::optional<int> FirstFillRightOfThumb;
};

TTrackDrawing Read(TRow const& Groove, TRow const& AboveGroove, QRgb Background)
{
    TTrackDrawing Drawing;
    for (int X = AboveGroove.X0; X < AboveGroove.X1; ++X)
        if (AboveGroove.At(X) != Background) {
            if (Drawing.ThumbLeft < 0)
                Drawing.ThumbLeft = X;
            Drawing.ThumbRight = X;
        }
    for (int X = Groove.X0; X < Groove.X1; ++X) {
        QRgb const Pixel = Groove.At(X);
        if (Drawing.GrooveLeft < 0 && Pixel != Background)
            Drawing.GrooveLeft = X;
        if (!IsFill(Pixel))
            continue;
        if (X < Drawing.ThumbLeft)
            Drawing.LastFillLeftOfThumb = X;
        else if (X > Drawing.ThumbRight && !Drawing.FirstFillRightOfThumb)
            Drawing.FirstFillRightOfThumb = X;
    }
    return Drawing;
}

class TrackBarFill : public ::testing::TestWithParam<TScaleCase> { };

TEST_P(TrackBarFill, TheFillEndsAtTheThumbWhereverItIsDragged)
{
    TOffscreenScreen const Screen(1920, 1080);
    setenv("QT_SCALE_FACTOR", GetParam().ScaleFactor, 1);
    TQtFormWindow Qt(WebcamModes());
    TZelvaneMainForm& Form = *Qt.Form;
    ASSERT_TRUE(Qt.Show(640, 480));
    double const Ratio = Qt.Window->devicePixelRatioF();
    ASSERT_EQ(Ratio, std::atof(GetParam().ScaleFactor));

    // The camera runs on a still scene, so the picture under the panel is one colour.
    Form.CameraComponent->SetActive(true);
    ASSERT_TRUE(Form.CameraComponent->Active());
    TBitmap Still(640, 480);
    Still.Clear(0xFF808080);
    ASSERT_TRUE(Qt.PaintedAfter([&] { Qt.Camera->DeliverFrame(Still); }));
    ASSERT_TRUE(Qt.PaintedAfter([&] { Qt.Camera->DeliverFrame(Still); }));

    // The gear icon, clicked as a user does: a click on the picture brings the toolbar up, and the
    // gear is clicked until the form takes the press (it ignores one that comes too soon).
    TRectF const Gear = Form.SettingsIconRectangle->AbsoluteRect();
    ASSERT_TRUE(RunUntil([&] {
        if (!Form.SettingsIconRectangle->Visible())
            Qt.Click(40, 440);
        Qt.Click((Gear.Left + Gear.Right) / 2, (Gear.Top + Gear.Bottom) / 2);
        return Form.CameraResolutionsTrackBar->Visible();
    }));

    TTrackBar& Track = *Form.CameraResolutionsTrackBar;
    TRectF const Rect = Track.AbsoluteRect();
    float const Thumb = std::min(Rect.Width(), Rect.Height());
    float const Travel = Rect.Width() - Thumb;
    float const MiddleY = (Rect.Top + Rect.Bottom) / 2;
    for (double const Fraction : ThumbFractions) {
        SCOPED_TRACE("thumb dragged to " + std::to_string(Fraction) + " of its travel");
        // Taken by its centre and dragged in a few steps, as a hand does.
        double const From = Track.ThumbCenterX();
        double const To = Rect.Left + Thumb / 2 + Fraction * Travel;
        ASSERT_TRUE(Qt.PaintedAfter([&] {
            Qt.Mouse(QEvent::MouseButtonPress, From, MiddleY);
            for (int Step = 1; Step <= 4; ++Step)
                Qt.Mouse(QEvent::MouseMove, From + (To - From) * Step / 4, MiddleY);
            Qt.Mouse(QEvent::MouseButtonRelease, To, MiddleY);
        }));
        ASSERT_NEAR((Track.Value() - Track.Min()) / (Track.Max() - Track.Min()), Fraction, 1e-3);

        QImage const Shown = Qt.Shown();
        int const X0 = static_cast<int>(std::floor(Rect.Left * Ratio));
        int const X1 = static_cast<int>(std::ceil(Rect.Right * Ratio));
        int const GrooveY = static_cast<int>(std::lround(MiddleY * Ratio));
        // The groove is 7 pixels high, the thumb 15: five pixels above the middle is thumb only.
        int const AboveY = static_cast<int>(std::lround((MiddleY - 5) * Ratio));
        QRgb const Background = Shown.pixel(X0 - 1, GrooveY);
        TTrackDrawing const Drawing = Read({ Shown, GrooveY, X0, X1 }, { Shown, AboveY, X0, X1 }, Background);

        ASSERT_GE(Drawing.ThumbLeft, 0) << "no thumb drawn";
        // The thumb stands where the trackbar takes it to be.
        double const DrawnCentre = (Drawing.ThumbLeft + Drawing.ThumbRight + 1) / 2.0;
        EXPECT_NEAR(DrawnCentre, Track.ThumbCenterX() * Ratio, 1.5 * Ratio);
        // Nothing of the fill beyond the thumb.
        EXPECT_FALSE(Drawing.FirstFillRightOfThumb)
            << "fill at device x = " << Drawing.FirstFillRightOfThumb.value_or(0)
            << ", right of the thumb at " << Drawing.ThumbLeft << ".." << Drawing.ThumbRight;
        // Up to the thumb, wherever there is groove before it.
        if (Drawing.ThumbLeft - Drawing.GrooveLeft > 4 * Ratio) {
            ASSERT_TRUE(Drawing.LastFillLeftOfThumb) << "no fill left of the thumb";
            EXPECT_GE(*Drawing.LastFillLeftOfThumb, Drawing.ThumbLeft - 1 - Ratio)
                << "the fill stops short of the thumb at " << Drawing.ThumbLeft;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TrackBarFill,
    ::testing::Values(
        TScaleCase { "One", "1" }, TScaleCase { "OneAndAHalf", "1.5" }, TScaleCase { "Two", "2" }),
    [](auto const& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace Zelvane
