// The picture in the real Qt window on a scaled display (Qt's offscreen platform, scaled by
// QT_SCALE_FACTOR): what the window shows, read back from its backing store, is the bilinear
// scale of the motion picture straight to the output rectangle in device pixels, with black bars
// on whole device pixels around it, not a logical-size picture scaled a second time by the paint.

#include "tests/form/FormFixture.h"

#include "backends/headless/FakeCamera.h"
#include "backends/qt/QtPlatform.h"
#include "backends/qt/QtWindowHost.h"
#include "main_form/Zelvane_main_form.h"
#include "toolkit/Application.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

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

// Waits, with Qt's events running, until Done; false when 10 s pass first.
template <typename TDone> bool RunUntil(TDone Done)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done()) {
        if (Clock.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class ScaledPicture : public ::testing::TestWithParam<TRatioCase> { };

TEST_P(ScaledPicture, TheWindowShowsTheMotionPictureScaledOnceToDevicePixels)
{
    TRatioCase const& Case = GetParam();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_SCALE_FACTOR", Case.ScaleFactor, 1);
    TQtPlatform Platform("zelvane-qt-tests");
    TFakeCamera* Camera = nullptr;
    Platform.CameraFactory = [&] {
        auto Fake = std::make_unique<TFakeCamera>();
        Fake->Modes[TCameraKind::Default] = { Mode(Case.FrameWidth, Case.FrameHeight, 30) };
        Camera = Fake.get();
        return std::unique_ptr<ICameraBackend>(std::move(Fake));
    };
    TApplication App;
    auto Form = std::make_unique<TZelvaneMainForm>(&App);
    auto& Window = dynamic_cast<TQtWindowHost&>(Form->Host());
    Form->Show();
    Form->SetClientSize(Case.ClientWidth, Case.ClientHeight);
    ASSERT_TRUE(
        RunUntil([&] { return Window.width() == Case.ClientWidth && Window.height() == Case.ClientHeight; }));
    ASSERT_EQ(Window.devicePixelRatioF(), std::atof(Case.ScaleFactor));
    // Only the picture: the icons drawn over it are not what this test looks at.
    for (TControl* Control : Form->Controls())
        if (Control != Form->OutputRectangle)
            Control->SetVisible(false);

    Form->CameraComponent->SetActive(true);
    ASSERT_TRUE(Form->CameraComponent->Active());
    Form->GetCameraRectSize();
    EXPECT_EQ(Form->DeviceOutputRect, Case.DeviceRect);
    ASSERT_NE(Camera, nullptr);
    bool Painted = false;
    Window.OnPainted = [&] { Painted = true; };
    // The first frame clears the whole output and repaints it; the second repaints the picture's
    // part only, as every frame after it does.
    Camera->DeliverFrame(*RandomFrame(Case.FrameWidth, Case.FrameHeight, 1));
    ASSERT_TRUE(RunUntil([&] { return Painted; }));
    Painted = false;
    Camera->DeliverFrame(*RandomFrame(Case.FrameWidth, Case.FrameHeight, 2));
    ASSERT_TRUE(RunUntil([&] { return Painted; }));

    // The expected picture: the form's motion picture scaled by the exact bilinear rule straight
    // into the device-pixel rectangle, black around it.
    TBitmap Expected(Case.DeviceWidth, Case.DeviceHeight);
    Expected.Clear(OpaqueBlack);
    Expected.DrawBitmap(*Form->MotionBitmap, Form->SourceRect, Case.DeviceRect);

    // The window's backing store: what the window system is given to show. (The offscreen
    // platform's screen grab crops it to the window's size in its own pixels.)
    QPaintDevice* const Store = Window.backingStore()->paintDevice();
    ASSERT_EQ(Store->devType(), QInternal::Image);
    QImage const Shown = static_cast<QImage*>(Store)->convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(Shown.width(), Case.DeviceWidth);
    ASSERT_EQ(Shown.height(), Case.DeviceHeight);
    // Exact, but for one step of rounding in any channel.
    int Worst = 0, WorstX = 0, WorstY = 0;
    for (std::int32_t Y = 0; Y < Case.DeviceHeight; ++Y) {
        auto const* Line = reinterpret_cast<std::uint32_t const*>(Shown.constScanLine(Y));
        for (std::int32_t X = 0; X < Case.DeviceWidth; ++X) {
            std::uint32_t const Got = Line[X], Want = Expected.Pixel(X, Y);
            for (int Shift = 0; Shift < 32; Shift += 8) {
                int const Difference = std::abs(
                    static_cast<int>((Got >> Shift) & 0xFF) - static_cast<int>((Want >> Shift) & 0xFF));
                if (Difference > Worst) {
                    Worst = Difference;
                    WorstX = X;
                    WorstY = Y;
                }
            }
        }
    }
    EXPECT_LE(Worst, 1) << "device pixel (" << WorstX << ", " << WorstY << ") is " << std::hex
                        << reinterpret_cast<std::uint32_t const*>(Shown.constScanLine(WorstY))[WorstX]
                        << " instead of " << Expected.Pixel(WorstX, WorstY);
    Window.OnPainted = nullptr;
    Form->CameraComponent->SetActive(false);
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
