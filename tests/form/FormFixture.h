#pragma once

// The real main form on the headless platform with a scripted camera and the virtual clock.

#include "backends/headless/FakeCamera.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/headless/HeadlessWindowHost.h"
#include "backends/qt/QtResources.h"
#include "main_form/Zelvane_main_form.h"
#include "toolkit/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace Zelvane {

inline TVideoCaptureSetting Mode(std::int32_t Width, std::int32_t Height, double Rate)
{
    TVideoCaptureSetting Setting { Width, Height, 0, 0, 0 };
    Setting.SetFrameRate(Rate);
    return Setting;
}

// An opaque frame of random colours: no two columns alike, so mirroring shows.
inline std::unique_ptr<TBitmap> RandomFrame(std::int32_t Width, std::int32_t Height, unsigned Seed)
{
    auto Frame = std::make_unique<TBitmap>(Width, Height);
    std::mt19937 Random(Seed);
    for (std::int32_t Y = 0; Y < Height; ++Y)
        for (std::int32_t X = 0; X < Width; ++X)
            Frame->SetPixel(X, Y, 0xFF000000 | (Random() & 0xFFFFFF));
    return Frame;
}

// A usual webcam's modes in the camera's order.
inline std::vector<TVideoCaptureSetting> WebcamModes()
{
    return { Mode(1920, 1080, 30), Mode(1280, 720, 30), Mode(640, 480, 30), Mode(640, 480, 15),
        Mode(320, 240, 30) };
}

class FormFixture : public ::testing::Test {
protected:
    // Builds the form with a camera offering Modes, shows it (the first resize runs) and lets the
    // first 500 ms pass, so that icon presses are taken.
    void Build(std::vector<TVideoCaptureSetting> Modes = WebcamModes(), bool ShowWindow = true)
    {
        Platform.CameraFactory = [this, Modes] {
            auto Fake = std::make_unique<TFakeCamera>();
            Fake->Modes[TCameraKind::Default] = Modes;
            Camera = Fake.get();
            return std::unique_ptr<ICameraBackend>(std::move(Fake));
        };
        Form = std::make_unique<TZelvaneMainForm>(&App);
        if (ShowWindow) {
            Form->Show();
            Platform.AdvanceMilliseconds(500);
        }
    }

    THeadlessWindowHost& Window() { return *Platform.Window(); }

    void Key(std::uint16_t Code) { Form->HostKeyDown(Code, 0, {}); }

    // A quick press and release at (X, Y) of the client area.
    void ClickAt(float X, float Y)
    {
        Form->HostMouseDown(X, Y, TMouseButton::Left, {});
        Form->HostMouseUp(X, Y, TMouseButton::Left, {});
    }

    // Whether Icon shows the image book's image Name.
    ::testing::AssertionResult Shows(TRectangle const* Icon, char const* Name)
    {
        TBitmap const* Image = Form->ImageBook->FindImage(Name);
        TBitmap const& Shown = Icon->Fill.Bitmap.Bitmap;
        if (!Image)
            return ::testing::AssertionFailure() << "no image " << Name;
        if (Shown.Width() == Image->Width() && Shown.Height() == Image->Height()
            && std::equal(Shown.Bits(), Shown.Bits() + Shown.Width() * Shown.Height(), Image->Bits()))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << Icon->Name << " does not show " << Name;
    }

    TQtResources Resources;
    THeadlessPlatform Platform { &Resources };
    TApplication App;
    TFakeCamera* Camera = nullptr;
    std::unique_ptr<TZelvaneMainForm> Form;
};

} // namespace Zelvane
