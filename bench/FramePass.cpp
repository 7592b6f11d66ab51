/*
 * Drives the main form's frame pass on a headless platform. The constructor shows the form, sizes
 * its window and starts a fake camera; Run then delivers a bitmap through that camera, and Output
 * reads the bitmap the form holds. LetterboxRect stands apart as plain arithmetic.
 */
#include "bench/FramePass.h"

#include "backends/headless/FakeCamera.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/headless/HeadlessWindowHost.h"
#include "backends/qt/QtResources.h"
#include "main_form/Zelvane_main_form.h"
#include "toolkit/Application.h"

#include <algorithm>
#include <stdexcept>

namespace Zelvane {

TRectF LetterboxRect(
    std::int32_t FrameWidth, std::int32_t FrameHeight, std::int32_t OutputWidth, std::int32_t OutputHeight)
{
    // An empty frame yields an empty rectangle and never reaches the divisions below.
    if (FrameWidth <= 0 || FrameHeight <= 0)
        return {};
    // The smaller ratio lets both sides fit: 640x480 in 1920x1080 gives min(3, 2.25) = 2.25, so a
    // 1440x1080 picture from Left 240 to Right 1680.
    float const Scale
        = std::min(float(OutputWidth) / float(FrameWidth), float(OutputHeight) / float(FrameHeight));
    float const Width = float(FrameWidth) * Scale;
    float const Height = float(FrameHeight) * Scale;
    float const Left = (float(OutputWidth) - Width) / 2;
    float const Top = (float(OutputHeight) - Height) / 2;
    return { Left, Top, Left + Width, Top + Height };
}

// Declared in this order so that the form goes first, then the application, then the platform.
struct TFormFramePass::TParts {
    // Must precede Platform, which is given its address.
    TQtResources Resources;
    THeadlessPlatform Platform { &Resources };
    TApplication App;
    // Not owned: the camera factory sets it while handing the camera itself to its caller.
    TFakeCamera* Camera = nullptr;
    std::unique_ptr<TZelvaneMainForm> Form;
};

TFormFramePass::TFormFramePass(std::int32_t FrameWidth, std::int32_t FrameHeight, std::int32_t OutputWidth,
    std::int32_t OutputHeight, bool SnakeVision, bool Mirror)
    : FParts(std::make_unique<TParts>())
{
    TParts& Parts = *FParts;
    Parts.Platform.ScreenWidth = std::max(OutputWidth, Parts.Platform.ScreenWidth);
    Parts.Platform.ScreenHeight = std::max(OutputHeight, Parts.Platform.ScreenHeight);
    // Set before the camera is activated below. Capturing Parts by reference holds because it
    // lives on the heap behind FParts.
    Parts.Platform.CameraFactory = [&Parts, FrameWidth, FrameHeight] {
        auto Camera = std::make_unique<TFakeCamera>();
        TVideoCaptureSetting Only { FrameWidth, FrameHeight, 0, 0, 0 };
        Only.SetFrameRate(30);
        Camera->Modes[TCameraKind::Default] = { Only };
        Parts.Camera = Camera.get();
        return std::unique_ptr<ICameraBackend>(std::move(Camera));
    };
    Parts.Form = std::make_unique<TZelvaneMainForm>(&Parts.App);
    TZelvaneMainForm& Form = *Parts.Form;
    Form.Show();
    Parts.Platform.Window()->UserResizeClient(OutputWidth, OutputHeight);
    Form.SnakeVision = SnakeVision;
    Form.FrontCamera = Mirror;
    Form.CameraComponent->SetActive(true);
    // Stops here because Run uses the Camera pointer without checking it.
    if (!Form.CameraComponent->Active())
        throw std::runtime_error("the benchmark's camera did not start");
    Form.GetCameraRectSize();
}

// Defaulted here, where TParts is complete, as unique_ptr needs to delete it.
TFormFramePass::~TFormFramePass() = default;

void TFormFramePass::Run(TBitmap const& Frame)
{
    FParts->Camera->DeliverFrame(Frame);
}

TBitmap const& TFormFramePass::Output() const
{
    return FParts->Form->OutputBitmap();
}

} // namespace Zelvane
