#include "FormFixture.h"

#include "vision/MotionKernel.h"

#include <random>

namespace Zelvane {
namespace {

constexpr TAlphaColor Black = 0xFF000000;
constexpr TAlphaColor Red = 0xFFFF0000;

std::unique_ptr<TBitmap> Copied(TBitmap const& Source)
{
    auto Copy = std::make_unique<TBitmap>();
    Copy->Assign(Source);
    return Copy;
}

std::unique_ptr<TBitmap> Mirrored(TBitmap const& Source)
{
    auto Copy = Copied(Source);
    Copy->FlipHorizontal();
    return Copy;
}

std::unique_ptr<TBitmap> Motion(TBitmap const& Current, TBitmap const& Previous)
{
    auto Result = std::make_unique<TBitmap>(Current.Width(), Current.Height());
    ComputeMotionReference(Current.Bits(), Previous.Bits(), Result->Bits(),
        static_cast<std::size_t>(Current.Width()) * static_cast<std::size_t>(Current.Height()));
    return Result;
}

::testing::AssertionResult SamePixels(TBitmap const& Actual, TBitmap const& Expected)
{
    if (Actual.Width() != Expected.Width() || Actual.Height() != Expected.Height())
        return ::testing::AssertionFailure()
            << "size " << Actual.Width() << "x" << Actual.Height() << " instead of " << Expected.Width()
            << "x" << Expected.Height();
    for (std::int32_t Y = 0; Y < Actual.Height(); ++Y)
        for (std::int32_t X = 0; X < Actual.Width(); ++X)
            if (Actual.Pixel(X, Y) != Expected.Pixel(X, Y))
                return ::testing::AssertionFailure()
                    << "pixel (" << X << ", " << Y << ") is " << std::hex << Actual.Pixel(X, Y)
                    << " instead of " << Expected.Pixel(X, Y);
    return ::testing::AssertionSuccess();
}

// Pixels inside [Left, Right) x [Top, Bottom) that differ between A and B.
int CountDifferencesInside(TBitmap const& A, TBitmap const& B, int Left, int Top, int Right, int Bottom)
{
    int Differences = 0;
    for (int Y = Top; Y < Bottom; ++Y)
        for (int X = Left; X < Right; ++X)
            Differences += A.Pixel(X, Y) != B.Pixel(X, Y) ? 1 : 0;
    return Differences;
}

// A running camera whose frames are exactly as large as the drawing area, so the draw copies
// them one to one.
class FramePass : public FormFixture {
protected:
    void Start(std::int32_t Width = 32, std::int32_t Height = 24)
    {
        Build({ Mode(Width, Height, 30) });
        Form->CameraComponent->SetActive(true);
        ASSERT_TRUE(Form->CameraComponent->Active());
        Window().UserResizeClient(Width, Height);
        ASSERT_EQ(Form->OutputRect, (TRectF { 0, 0, static_cast<float>(Width), static_cast<float>(Height) }));
    }

    TBitmap const& Output() { return Form->OutputBitmap(); }
};

// The first frame seeds the comparison unmirrored; the front camera's picture is mirrored.
TEST_F(FramePass, FirstFrameSeedsTheComparisonAsDelivered)
{
    Start();
    auto First = RandomFrame(32, 24, 1);
    Camera->DeliverFrame(*First);
    EXPECT_FALSE(Form->FirstFrame);
    auto Expected = Motion(*Mirrored(*First), *First);
    EXPECT_TRUE(SamePixels(*Form->MotionBitmap, *Expected));
    EXPECT_TRUE(SamePixels(Output(), *Expected));
    EXPECT_TRUE(SamePixels(*Form->PreviousBitmap, *Mirrored(*First)));
}

struct TMirrorCase {
    char const* Name;
    bool FrontCamera;
    bool SnakeVision;
};

class FramePassViews : public FramePass, public ::testing::WithParamInterface<TMirrorCase> {
protected:
    // Delivers two frames, with the case's view and camera side set between them; returns the
    // picture the second must show: mirrored on the front camera, in snake view the motion
    // against the first (as seen).
    std::unique_ptr<TBitmap> DeliverTwoFrames()
    {
        auto First = RandomFrame(32, 24, 2), Second = RandomFrame(32, 24, 3);
        Camera->DeliverFrame(*First);
        Form->FrontCamera = GetParam().FrontCamera;
        Form->SnakeVision = GetParam().SnakeVision;
        TBitmap Before;
        Before.Assign(*Form->PreviousBitmap);
        Camera->DeliverFrame(*Second);
        std::unique_ptr<TBitmap> Seen = GetParam().FrontCamera ? Mirrored(*Second) : Copied(*Second);
        EXPECT_TRUE(SamePixels(*Form->PreviousBitmap, *Seen));
        return GetParam().SnakeVision ? Motion(*Seen, Before) : std::move(Seen);
    }
};

// Front camera: both views show the mirrored picture and the motion compares mirrored frames.
TEST_P(FramePassViews, PictureFollowsTheViewAndTheCamerasSide)
{
    Start();
    std::unique_ptr<TBitmap> const Expected = DeliverTwoFrames();
    EXPECT_TRUE(SamePixels(Output(), *Expected));
}

// The picture as the view shows it (the motion picture grey, the camera's BGRA), at the camera's
// size whatever the window's size.
TEST_P(FramePassViews, ShownPictureAtTheCamerasSize)
{
    Build({ Mode(32, 24, 30) });
    Form->CameraComponent->SetActive(true);
    Window().UserResizeClient(50, 30);
    std::unique_ptr<TBitmap> const Expected = DeliverTwoFrames();
    TBitmap const* Shown = Form->PictureShown();
    ASSERT_NE(Shown, nullptr);
    EXPECT_TRUE(SamePixels(*Shown, *Expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, FramePassViews,
    ::testing::Values(TMirrorCase { "FrontSnake", true, true }, TMirrorCase { "FrontHuman", true, false },
        TMirrorCase { "BackSnake", false, true }, TMirrorCase { "BackHuman", false, false }),
    [](auto const& Info) { return std::string(Info.param.Name); });

// In human view the motion image rests, but the comparison frame follows every frame, so the
// first snake picture after switching back shows the change against the frame just before.
TEST_F(FramePass, HumanViewLeavesTheMotionImageButFollowsTheFrames)
{
    Start();
    auto A = RandomFrame(32, 24, 4), B = RandomFrame(32, 24, 5), C = RandomFrame(32, 24, 6);
    Camera->DeliverFrame(*A);
    TBitmap MotionBefore;
    MotionBefore.Assign(*Form->MotionBitmap);

    Form->SnakeVision = false;
    Camera->DeliverFrame(*B);
    EXPECT_TRUE(SamePixels(*Form->MotionBitmap, MotionBefore));
    EXPECT_TRUE(SamePixels(*Form->PreviousBitmap, *Mirrored(*B)));

    Form->SnakeVision = true;
    Camera->DeliverFrame(*C);
    EXPECT_TRUE(SamePixels(*Form->MotionBitmap, *Motion(*Mirrored(*C), *Mirrored(*B))));
}

TEST_F(FramePass, IdenticalFramesGiveBlack)
{
    Start();
    auto Still = RandomFrame(32, 24, 7);
    Form->FrontCamera = false;
    Camera->DeliverFrame(*Still);
    Camera->DeliverFrame(*Still);
    TBitmap AllBlack(32, 24);
    AllBlack.Clear(Black);
    EXPECT_TRUE(SamePixels(*Form->MotionBitmap, AllBlack));
}

// The letterbox bars are cleared to black on the first frame after a resize or a clear request
// and are not touched otherwise.
TEST_F(FramePass, BarsAreClearedOnlyWhenAsked)
{
    Build({ Mode(32, 18, 30) });
    Form->CameraComponent->SetActive(true);
    Window().UserResizeClient(32, 24);
    ASSERT_EQ(Form->OutputRect, (TRectF { 0, 3, 32, 21 }));
    auto Frame = RandomFrame(32, 18, 8);

    Form->OutputBitmap().Clear(Red);
    Camera->DeliverFrame(*Frame);
    EXPECT_EQ(Output().Pixel(0, 0), Black);
    EXPECT_EQ(Output().Pixel(31, 23), Black);
    EXPECT_FALSE(Form->ResizePending);
    EXPECT_FALSE(Form->ClearPending);

    Form->OutputBitmap().SetPixel(0, 0, Red);
    Camera->DeliverFrame(*Frame);
    EXPECT_EQ(Output().Pixel(0, 0), Red);

    Form->ClearPending = true;
    Camera->DeliverFrame(*Frame);
    EXPECT_EQ(Output().Pixel(0, 0), Black);
    // Inside the letterbox the picture is drawn: a still frame in snake view is black, but opaque.
    EXPECT_EQ(Output().Pixel(16, 12), Black);
}

// A frame repaints only the picture's rectangle; the clear after a resize repaints the whole
// output, bars included. The output is marked opaque from its first clear until the next resize.
TEST_F(FramePass, AFrameRepaintsOnlyThePicture)
{
    Build({ Mode(32, 18, 30) });
    Form->CameraComponent->SetActive(true);
    Window().UserResizeClient(32, 24);
    ASSERT_EQ(Form->OutputRect, (TRectF { 0, 3, 32, 21 }));
    TRectF const Area = Form->OutputRectangle->AbsoluteRect();
    ASSERT_EQ(Area.Width(), static_cast<float>(Output().Width()));
    ASSERT_EQ(Area.Height(), static_cast<float>(Output().Height()));
    EXPECT_FALSE(Form->OutputRectangle->Fill.Bitmap.Opaque);
    auto Frame = RandomFrame(32, 18, 30);

    std::size_t Before = Window().RepaintAreas().size();
    Camera->DeliverFrame(*Frame);
    EXPECT_TRUE(Form->OutputRectangle->Fill.Bitmap.Opaque);
    ASSERT_EQ(Window().RepaintAreas().size(), Before + 1);
    EXPECT_EQ(Window().RepaintAreas().back(), std::nullopt);

    Before = Window().RepaintAreas().size();
    Camera->DeliverFrame(*Frame);
    ASSERT_EQ(Window().RepaintAreas().size(), Before + 1);
    EXPECT_EQ(
        Window().RepaintAreas().back(), (TRectF { Area.Left, Area.Top + 3, Area.Left + 32, Area.Top + 21 }));

    Window().UserResizeClient(40, 30);
    EXPECT_FALSE(Form->OutputRectangle->Fill.Bitmap.Opaque);
}

// A frame's picture is not drawn into the output bitmap by the pass: the fill names it as its
// picture, which the window draws part by part when it paints, with the pixels the bitmap would
// hold; reading the bitmap draws it in. A resize drops it.
TEST_F(FramePass, TheWindowDrawsThePictureWhereItShowsIt)
{
    Build({ Mode(32, 18, 30) });
    Form->CameraComponent->SetActive(true);
    Window().UserResizeClient(32, 24);
    Camera->DeliverFrame(*RandomFrame(32, 18, 31));
    Camera->DeliverFrame(*RandomFrame(32, 18, 32));
    TBrushBitmap const& Fill = Form->OutputRectangle->Fill.Bitmap;
    ASSERT_NE(Fill.Picture, nullptr);
    EXPECT_EQ(Fill.Picture->Part(), (TRectF { 0, 3, 32, 21 }));
    // Drawn in four parts of unequal sizes into a bitmap of the output's size.
    TBitmap Drawn(32, 24);
    TBitmapData Whole;
    ASSERT_TRUE(Drawn.Map(TMapAccess::ReadWrite, Whole));
    for (TRectF const Part : { TRectF { 0, 3, 13, 10 }, TRectF { 13, 3, 32, 10 }, TRectF { 0, 10, 5, 21 },
             TRectF { 5, 10, 32, 21 } }) {
        auto const Left = static_cast<std::int32_t>(Part.Left), Top = static_cast<std::int32_t>(Part.Top);
        TBitmapData const Pixels { Whole.Scanline(Top) + Left, static_cast<std::int32_t>(Part.Width()),
            static_cast<std::int32_t>(Part.Height()), Whole.StrideInPixels };
        Fill.Picture->Draw(Left, Top, Pixels);
    }
    EXPECT_EQ(CountDifferencesInside(Drawn, Output(), 0, 3, 32, 21), 0);
    EXPECT_EQ(Fill.Picture, nullptr) << "the bitmap holds the picture once read";

    Camera->DeliverFrame(*RandomFrame(32, 18, 33));
    ASSERT_NE(Fill.Picture, nullptr);
    Window().UserResizeClient(40, 30);
    EXPECT_EQ(Fill.Picture, nullptr);
}

struct TPixelRatioCase {
    char const* Name;
    double Ratio;
    std::int32_t DeviceWidth, DeviceHeight; // the 40 x 30 drawing area in device pixels
    TRectF DeviceRect;
};

class FramePassPixelRatios : public FramePass, public ::testing::WithParamInterface<TPixelRatioCase> { };

// On a scaled display the picture is drawn at the display's own pixels: the output bitmap has the
// drawing area's size in device pixels, the frame is scaled once, straight into the letterboxed
// rectangle of device pixels, and a frame repaints the window area showing just that rectangle.
TEST_P(FramePassPixelRatios, ThePictureIsScaledOnceIntoDevicePixels)
{
    TPixelRatioCase const& Case = GetParam();
    Build({ Mode(64, 36, 30) });
    Form->CameraComponent->SetActive(true);
    Window().UserResizeClient(40, 30);
    // The window is moved to a display of this scale while the camera runs.
    Window().UserSetPixelRatio(Case.Ratio);
    EXPECT_EQ(Form->OutputScale, Case.Ratio);
    EXPECT_EQ(Form->OutputRect, (TRectF { 0, 4, 40, 26 })) << "the window's own pixels";
    EXPECT_EQ(Form->DeviceOutputRect, Case.DeviceRect);
    ASSERT_EQ(Output().Width(), Case.DeviceWidth);
    ASSERT_EQ(Output().Height(), Case.DeviceHeight);

    Camera->DeliverFrame(*RandomFrame(64, 36, 40));
    std::size_t const Before = Window().RepaintAreas().size();
    Camera->DeliverFrame(*RandomFrame(64, 36, 41));
    TBitmap Expected(Case.DeviceWidth, Case.DeviceHeight);
    Expected.Clear(Black);
    Expected.DrawBitmap(*Form->MotionBitmap, Form->SourceRect, Case.DeviceRect);
    EXPECT_TRUE(SamePixels(Output(), Expected));

    ASSERT_EQ(Window().RepaintAreas().size(), Before + 1);
    ASSERT_TRUE(Window().RepaintAreas().back().has_value());
    TRectF const Repainted = *Window().RepaintAreas().back();
    float const ScaleX = 40.0f / static_cast<float>(Case.DeviceWidth);
    float const ScaleY = 30.0f / static_cast<float>(Case.DeviceHeight);
    // One to one on the display: no margin for a smoothing that does not happen.
    EXPECT_FLOAT_EQ(Repainted.Left, Case.DeviceRect.Left * ScaleX);
    EXPECT_FLOAT_EQ(Repainted.Top, Case.DeviceRect.Top * ScaleY);
    EXPECT_FLOAT_EQ(Repainted.Right, Case.DeviceRect.Right * ScaleX);
    EXPECT_FLOAT_EQ(Repainted.Bottom, Case.DeviceRect.Bottom * ScaleY);
}

INSTANTIATE_TEST_SUITE_P(Cases, FramePassPixelRatios,
    ::testing::Values(TPixelRatioCase { "One", 1, 40, 30, { 0, 4, 40, 26 } },
        TPixelRatioCase { "OneAndAQuarter", 1.25, 50, 38, { 0, 5, 50, 33 } },
        TPixelRatioCase { "OneAndAHalf", 1.5, 60, 45, { 0, 6, 60, 39 } },
        TPixelRatioCase { "Two", 2, 80, 60, { 0, 7, 80, 52 } }),
    [](auto const& Info) { return std::string(Info.param.Name); });

TEST_F(FramePass, AnEventWhileInactiveChangesNothing)
{
    Start();
    auto First = RandomFrame(32, 24, 9), Late = RandomFrame(32, 24, 10);
    Camera->DeliverFrame(*First);
    TBitmap Previous, Picture;
    Previous.Assign(*Form->PreviousBitmap);
    Picture.Assign(Output());
    Form->CameraComponent->SetActive(false);

    Camera->DeliverFrame(*Late);
    EXPECT_TRUE(SamePixels(*Form->PreviousBitmap, Previous));
    EXPECT_TRUE(SamePixels(Output(), Picture));
}

// An event whose frame cannot be read (here an empty one) is skipped: the picture stays, and the
// next frame is compared with the last one read.
TEST_F(FramePass, AnUnreadableFrameIsSkipped)
{
    Start();
    auto First = RandomFrame(32, 24, 21), Second = RandomFrame(32, 24, 22), Third = RandomFrame(32, 24, 23);
    Camera->DeliverFrame(*First);
    Camera->DeliverFrame(*Second);
    TBitmap Picture;
    Picture.Assign(Output());

    TBitmap Empty;
    Camera->DeliverFrame(Empty);
    EXPECT_TRUE(SamePixels(Output(), Picture));

    Camera->DeliverFrame(*Third);
    EXPECT_TRUE(SamePixels(*Form->MotionBitmap, *Motion(*Mirrored(*Third), *Mirrored(*Second))));
}

// Stopping and starting the camera with its icon keeps the comparison: the first frame after the
// restart is compared with the last one before it, not taken as a new first frame.
TEST_F(FramePass, ACameraRestartKeepsTheComparison)
{
    Start();
    auto Before = RandomFrame(32, 24, 14), After = RandomFrame(32, 24, 15);
    Camera->DeliverFrame(*Before);
    Form->CameraIconRectangleClick(Form->CameraIconRectangle);
    ASSERT_FALSE(Form->CameraComponent->Active());
    Platform.AdvanceMilliseconds(500);
    Form->CameraIconRectangleClick(Form->CameraIconRectangle);
    ASSERT_TRUE(Form->CameraComponent->Active());
    EXPECT_FALSE(Form->FirstFrame);
    Camera->DeliverFrame(*After);
    EXPECT_TRUE(SamePixels(*Form->MotionBitmap, *Motion(*Mirrored(*After), *Mirrored(*Before))));
}

// A frame of another size restarts the comparison instead of walking past a bitmap's end.
TEST_F(FramePass, AFrameOfAnotherSizeStartsTheComparisonAfresh)
{
    Start(32, 24);
    auto Large = RandomFrame(32, 24, 11), Small = RandomFrame(16, 12, 12), Next = RandomFrame(16, 12, 13);
    Camera->DeliverFrame(*Large);
    Camera->DeliverFrame(*Small);
    EXPECT_EQ(Form->MotionBitmap->Width(), 16);
    EXPECT_EQ(Form->PreviousBitmap->Width(), 16);
    TBitmap AllBlack(16, 12);
    AllBlack.Clear(Black);
    EXPECT_TRUE(SamePixels(*Form->MotionBitmap, AllBlack));
    Camera->DeliverFrame(*Next);
    EXPECT_TRUE(SamePixels(*Form->MotionBitmap, *Motion(*Mirrored(*Next), *Mirrored(*Small))));
}

struct TScaleCase {
    char const* Name;
    std::int32_t FrameWidth, FrameHeight, WindowWidth, WindowHeight;
};

class FramePassScales : public FramePass, public ::testing::WithParamInterface<TScaleCase> { };

// Snake view made band by band while the picture is scaled into the output: the whole motion
// picture (rows the scale skips included) and the output are what the motion step followed by
// the draw give, at every scale.
TEST_P(FramePassScales, SnakePictureEqualsTheMotionStepThenTheDraw)
{
    TScaleCase const& Case = GetParam();
    Build({ Mode(Case.FrameWidth, Case.FrameHeight, 30) });
    Form->CameraComponent->SetActive(true);
    ASSERT_TRUE(Form->CameraComponent->Active());
    Window().UserResizeClient(Case.WindowWidth, Case.WindowHeight);
    auto First = RandomFrame(Case.FrameWidth, Case.FrameHeight, 20);
    auto Second = RandomFrame(Case.FrameWidth, Case.FrameHeight, 21);
    Camera->DeliverFrame(*First);
    Camera->DeliverFrame(*Second);

    auto ExpectedMotion = Motion(*Mirrored(*Second), *Mirrored(*First));
    EXPECT_TRUE(SamePixels(*Form->MotionBitmap, *ExpectedMotion));
    TBitmap ExpectedOutput(Output().Width(), Output().Height());
    ExpectedOutput.Clear(Black);
    ExpectedOutput.DrawBitmap(*ExpectedMotion, Form->SourceRect, Form->OutputRect);
    EXPECT_TRUE(SamePixels(Output(), ExpectedOutput));
}

INSTANTIATE_TEST_SUITE_P(Cases, FramePassScales,
    ::testing::Values(TScaleCase { "Halving", 64, 48, 32, 24 }, TScaleCase { "DownByThree", 96, 72, 32, 24 },
        TScaleCase { "Up", 16, 12, 40, 30 }, TScaleCase { "LetterboxedDown", 80, 45, 32, 24 },
        TScaleCase { "TallBands", 48, 200, 24, 100 },
        TScaleCase { "FarDownSkipsTheLastRows", 40, 480, 32, 24 }),
    [](auto const& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace Zelvane
