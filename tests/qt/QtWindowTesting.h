#pragma once

// The real main form in a real Qt window on Qt's offscreen platform, for tests that read what the
// window shows from its backing store: a camera offering the modes a test asks for, waits with
// Qt's events running, pointer input sent to the window as Qt's own events, and the backing
// store's picture.

#include "backends/headless/FakeCamera.h"
#include "backends/qt/QtPlatform.h"
#include "backends/qt/QtWindowHost.h"
#include "main_form/Zelvane_main_form.h"
#include "toolkit/Application.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace Zelvane {

// Qt's offscreen platform with one screen of Width x Height pixels (its own is 800 x 600, smaller
// than the windows of these tests on a scaled display, and the form bounds its picture by the
// largest screen). QT_SCALE_FACTOR still scales it. The configuration file goes with this.
class TOffscreenScreen {
public:
    TOffscreenScreen(int Width, int Height)
        : FPath(::testing::TempDir() + "zelvane-screen-" + std::to_string(getpid()) + ".json")
    {
        std::ofstream(FPath) << R"({ "screens": [ { "name": "Screen", "x": 0, "y": 0, "width": )" << Width
                             << R"(, "height": )" << Height << R"(, "logicalDpi": 96 } ] })";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + FPath).c_str(), 1);
    }
    ~TOffscreenScreen() { std::remove(FPath.c_str()); }
    TOffscreenScreen(TOffscreenScreen const&) = delete;
    TOffscreenScreen& operator=(TOffscreenScreen const&) = delete;

private:
    std::string FPath;
};

// Waits, with Qt's events running, until Done; false when 20 s pass first.
template <typename TDone> bool RunUntil(TDone Done)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done()) {
        if (Clock.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The form of the program in its Qt window. The platform is Qt's offscreen one as QT_QPA_PLATFORM
// names it, which the test sets (with QT_SCALE_FACTOR or a screen configuration) before making this.
class TQtFormWindow {
public:
    explicit TQtFormWindow(std::vector<TVideoCaptureSetting> Modes)
        : FPlatform("zelvane-qt-tests")
    {
        FPlatform.CameraFactory = [this, Modes] {
            auto Fake = std::make_unique<TFakeCamera>();
            Fake->Modes[TCameraKind::Default] = Modes;
            Camera = Fake.get();
            return std::unique_ptr<ICameraBackend>(std::move(Fake));
        };
        Form = std::make_unique<TZelvaneMainForm>(&FApp);
        Window = &dynamic_cast<TQtWindowHost&>(Form->Host());
        Window->OnPainted = [this] { ++Paints; };
    }
    ~TQtFormWindow()
    {
        Window->OnPainted = nullptr;
        Form->CameraComponent->SetActive(false);
    }
    TQtFormWindow(TQtFormWindow const&) = delete;
    TQtFormWindow& operator=(TQtFormWindow const&) = delete;

    // Shows the window with a client area of Width x Height and waits for its first paint; false
    // when Qt does not give it that size or paints nothing.
    bool Show(int Width, int Height)
    {
        Form->Show();
        Form->SetClientSize(Width, Height);
        return RunUntil([&] { return Window->width() == Width && Window->height() == Height && Paints > 0; });
    }

    // Runs Change, then waits for the window's next paint; false when none comes.
    bool PaintedAfter(std::function<void()> const& Change)
    {
        int const Before = Paints;
        Change();
        return RunUntil([&] { return Paints > Before; });
    }

    // Pointer input as the window system gives it to the window, at (X, Y) of the client area.
    void Mouse(QEvent::Type Type, double X, double Y)
    {
        QPointF const At(X, Y);
        Qt::MouseButton const Button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        Qt::MouseButtons const Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent Event(Type, At, Window->mapToGlobal(At), Button, Held, Qt::NoModifier);
        QCoreApplication::sendEvent(Window, &Event);
    }
    void Click(double X, double Y)
    {
        Mouse(QEvent::MouseButtonPress, X, Y);
        Mouse(QEvent::MouseButtonRelease, X, Y);
    }

    // What the window shows: its backing store, in device pixels.
    QImage Shown() const
    {
        QPaintDevice* const Store = Window->backingStore()->paintDevice();
        EXPECT_EQ(Store->devType(), QInternal::Image);
        return static_cast<QImage*>(Store)->convertToFormat(QImage::Format_ARGB32);
    }

private:
    TQtPlatform FPlatform;
    TApplication FApp;

public:
    std::unique_ptr<TZelvaneMainForm> Form;
    TQtWindowHost* Window = nullptr;
    TFakeCamera* Camera = nullptr;
    int Paints = 0;
};

// Whether Shown is Expected, pixel for pixel but for one step of rounding in any channel.
inline ::testing::AssertionResult ShowsPicture(QImage const& Shown, TBitmap const& Expected)
{
    if (Shown.width() != Expected.Width() || Shown.height() != Expected.Height())
        return ::testing::AssertionFailure()
            << "the window shows " << Shown.width() << " x " << Shown.height() << " device pixels instead of "
            << Expected.Width() << " x " << Expected.Height();
    int Worst = 0, WorstX = 0, WorstY = 0;
    for (std::int32_t Y = 0; Y < Expected.Height(); ++Y) {
        auto const* Line = reinterpret_cast<std::uint32_t const*>(Shown.constScanLine(Y));
        for (std::int32_t X = 0; X < Expected.Width(); ++X) {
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
    if (Worst <= 1)
        return ::testing::AssertionSuccess();
    auto const Hex = [](std::uint32_t Colour) { return QString::number(Colour, 16).toStdString(); };
    return ::testing::AssertionFailure()
        << "device pixel (" << WorstX << ", " << WorstY << ") is "
        << Hex(reinterpret_cast<std::uint32_t const*>(Shown.constScanLine(WorstY))[WorstX]) << " instead of "
        << Hex(Expected.Pixel(WorstX, WorstY));
}

} // namespace Zelvane
