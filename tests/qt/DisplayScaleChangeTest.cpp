// A real Qt window moved, while the camera runs, to a display of another scale: Qt's offscreen
// platform with three screens side by side at scales 1, 2 and 1.25 (each screen's logical DPI
// over the base 96, as X11 reports a scaled display). Qt keeps the window's size in its own
// pixels and sends it no resize, only the new pixel ratio; after the move the backing store
// must hold the motion picture scaled once to the new display's device pixels, as at the start
// on a display of that scale.

#include "tests/qt/QtWindowTesting.h"

#include "tests/form/FormFixture.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace Zelvane {
namespace {

constexpr TAlphaColor OpaqueBlack = 0xFF000000;
constexpr std::int32_t FrameWidth = 1280, FrameHeight = 720;

// The screens, named so that the unscaled one sorts first and is the primary screen. Their
// geometry is in the display's own pixels; Qt's logical geometry keeps each top-left corner.
constexpr char const* ScreensJson = R"({ "screens": [
    { "name": "ScreenA", "x": 0, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96 },
    { "name": "ScreenB", "x": 1000, "y": 0, "width": 2000, "height": 1600, "logicalDpi": 192 },
    { "name": "ScreenC", "x": 3000, "y": 0, "width": 1250, "height": 1000, "logicalDpi": 120 } ] })";

// A display the window is on, and where the 1280 x 720 picture lies in the 640 x 480 window's
// device pixels there.
struct TDisplay {
    char const* Screen;
    double Ratio;
    TRectF DeviceRect;
    std::int32_t DeviceWidth, DeviceHeight;
};

// Unscaled: bars above and below.
constexpr TDisplay Unscaled { "ScreenA", 1, { 0, 60, 640, 420 }, 640, 480 };
// Doubled: the frame fills the 1280 device pixels one to one.
constexpr TDisplay Doubled { "ScreenB", 2, { 0, 120, 1280, 840 }, 1280, 960 };
// Fractional: 800 x 600 device pixels, the picture in 800 x 450.
constexpr TDisplay OneAndAQuarter { "ScreenC", 1.25, { 0, 75, 800, 525 }, 800, 600 };

struct TMoveCase {
    char const* Name;
    TDisplay From, To;
};

QScreen* ScreenNamed(char const* Name)
{
    for (QScreen* Screen : QGuiApplication::screens())
        if (Screen->name() == QLatin1String(Name))
            return Screen;
    return nullptr;
}

// The motion picture scaled by the exact bilinear rule straight into DeviceRect, black around it.
std::unique_ptr<TBitmap> ExpectedPicture(
    TZelvaneMainForm const& Form, TRectF const& DeviceRect, std::int32_t Width, std::int32_t Height)
{
    auto Expected = std::make_unique<TBitmap>(Width, Height);
    Expected->Clear(OpaqueBlack);
    Expected->DrawBitmap(*Form.MotionBitmap, Form.SourceRect, DeviceRect);
    return Expected;
}

// Counts the resize events a window is sent.
class TResizeCount : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Resize)
            ++Count;
        return QObject::eventFilter(Watched, Event);
    }
};

class DisplayScaleChange : public ::testing::TestWithParam<TMoveCase> { };

TEST_P(DisplayScaleChange, AfterAMoveTheWindowShowsThePictureAtTheNewDevicePixels)
{
    TMoveCase const& Case = GetParam();
    // A file of this process's own: ctest may run the cases side by side.
    std::string const Config
        = ::testing::TempDir() + "zelvane-three-screens-" + std::to_string(getpid()) + ".json";
    std::ofstream(Config) << ScreensJson;
    struct TRemove {
        std::string const& Path;
        ~TRemove() { std::remove(Path.c_str()); }
    } Remove { Config };
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + Config).c_str(), 1);
    unsetenv("QT_SCALE_FACTOR");
    TQtFormWindow Qt({ Mode(FrameWidth, FrameHeight, 30) });
    TZelvaneMainForm& Form = *Qt.Form;
    ASSERT_TRUE(Qt.Show(640, 480));
    // Placed by the program, the window no longer waits to be centred on the primary screen once
    // the window system has framed it (which would take it back there in the middle of the test).
    IWindowHost& Host = *Qt.Window;
    Host.SetBounds(Host.Left(), Host.Top(), Host.Width(), Host.Height());
    // Moves the window onto Display's screen, and waits until it has that display's pixel ratio.
    auto const MoveTo = [&](TDisplay const& Display) {
        QScreen* const Screen = ScreenNamed(Display.Screen);
        if (Screen == nullptr)
            return false;
        if (Qt.Window->screen() != Screen)
            Qt.Window->move(Screen->geometry().topLeft() + QPoint(100, 100));
        return RunUntil(
            [&] { return Qt.Window->screen() == Screen && Qt.Window->devicePixelRatioF() == Display.Ratio; });
    };
    // Two frames, each awaited until painted: the first after a new layout clears the whole
    // output, the second repaints the picture's part only, as every frame after it does. Then the
    // window must show the motion picture at Display's device pixels.
    unsigned Seed = 0;
    auto const ShowsFramesAt = [&](TDisplay const& Display) -> ::testing::AssertionResult {
        for (int Frame = 0; Frame < 2; ++Frame)
            if (!Qt.PaintedAfter(
                    [&] { Qt.Camera->DeliverFrame(*RandomFrame(FrameWidth, FrameHeight, ++Seed)); }))
                return ::testing::AssertionFailure() << "a frame was not painted";
        std::unique_ptr<TBitmap> const Expected
            = ExpectedPicture(Form, Display.DeviceRect, Display.DeviceWidth, Display.DeviceHeight);
        // Noise frames: a picture made at other device pixels and scaled by the paint differs from
        // them by far more than rounding; a black one would prove nothing.
        if (Expected->Pixel(Display.DeviceWidth / 2, Display.DeviceHeight / 2) == OpaqueBlack)
            return ::testing::AssertionFailure() << "no motion picture to compare";
        return ShowsPicture(Qt.Shown(), *Expected);
    };

    ASSERT_TRUE(MoveTo(Case.From));
    // The camera started with its icon, as a user does; then only the picture is shown.
    TRectF const Icon = Form.CameraIconRectangle->AbsoluteRect();
    ASSERT_TRUE(RunUntil([&] {
        if (!Form.CameraComponent->Active())
            Qt.Click((Icon.Left + Icon.Right) / 2, (Icon.Top + Icon.Bottom) / 2);
        return Form.CameraComponent->Active();
    }));
    for (TControl* Control : Form.Controls())
        if (Control != Form.OutputRectangle)
            Control->SetVisible(false);
    EXPECT_TRUE(ShowsFramesAt(Case.From)) << "before the move";

    // The move: Qt gives the window its new pixel ratio, and sends it no resize.
    TResizeCount Resizes;
    Qt.Window->installEventFilter(&Resizes);
    ASSERT_TRUE(MoveTo(Case.To));
    EXPECT_TRUE(ShowsFramesAt(Case.To)) << "after the move";
    Qt.Window->removeEventFilter(&Resizes);
    EXPECT_EQ(Resizes.Count, 0);
    EXPECT_EQ(Qt.Window->width(), 640);
    EXPECT_EQ(Qt.Window->height(), 480);
}

INSTANTIATE_TEST_SUITE_P(Moves, DisplayScaleChange,
    ::testing::Values(TMoveCase { "OneToTwo", Unscaled, Doubled },
        TMoveCase { "TwoToOne", Doubled, Unscaled },
        TMoveCase { "OneToOneAndAQuarter", Unscaled, OneAndAQuarter },
        TMoveCase { "OneAndAQuarterToTwo", OneAndAQuarter, Doubled }),
    [](auto const& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace Zelvane
