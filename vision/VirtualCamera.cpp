// The picture shared as a camera other programs can use: each frame drawn goes to it as shown
// (snake or plain, mirrored as shown, at the camera's size), and a black picture at a low rate
// while no frame comes, so a call neither freezes nor loses the camera.

#include "main_form/Zelvane_main_form.h"

#include "platform/Platform.h"
#include "platform/Say.h"

#include <cstdio>
#include <string>

namespace Zelvane {

namespace {

constexpr TAlphaColor OpaqueBlack = 0xFF000000;
char const* const PlainCaption = "Zelvane";
char const* const SharedCaption = "Zelvane: shared as a camera";
// A frame later than this after the last picture sent means no frame is coming: the camera
// stopped, or is being switched or restarted.
constexpr std::int64_t NoFrameNs = 400'000'000;
// What a camera that never ran is shared as: its default mode's size and rate.
constexpr std::int32_t DefaultWidth = 640;
constexpr std::int32_t DefaultHeight = 480;
constexpr double DefaultRate = 30;

} // namespace

void TZelvaneMainForm::ShareAsCamera(bool Share)
{
    if (!Share) {
        if (!SharedCamera)
            return;
        VirtualCameraTimer->SetEnabled(false);
        SharedCamera.reset();
        SetCaption(PlainCaption);
        FillAboutText();
        std::fputs("zelvane: the picture is no longer shared as a camera\n", stdout);
        std::fflush(stdout);
        return;
    }
    if (SharedCamera)
        return;
    std::unique_ptr<IVirtualCamera> Camera = Platform().CreateVirtualCamera();
    std::string Error = "this platform offers no virtual camera";
    if (!Camera || !Camera->Start(Error)) {
        SayLine(stderr, "the picture cannot be shared as a camera: " + Error);
        return;
    }
    SharedCamera = std::move(Camera);
    SetCaption(SharedCaption);
    FillAboutText();
    std::fputs("zelvane: the picture is shared as the PipeWire camera \"Zelvane snake view\"\n", stdout);
    std::fflush(stdout);
    // Consumers get a picture at once: the one shown, or black before the first frame.
    SharedAtNs = 0;
    if (PictureShown() && CameraComponent->Active())
        SendToSharedCamera();
    else
        VirtualCameraTimerTimer(nullptr);
    VirtualCameraTimer->SetEnabled(true);
}

void TZelvaneMainForm::SendToSharedCamera()
{
    TBitmap const* Picture = PictureShown();
    if (!SharedCamera || !Picture)
        return;
    SharedWidth = Picture->Width();
    SharedHeight = Picture->Height();
    SharedRate = ActiveSetting.FrameRate > 0 ? ActiveSetting.FrameRate : DefaultRate;
    SharedCamera->Send(*Picture, SharedRate);
    SharedAtNs = Platform().Clock().NowNanoseconds();
}

void TZelvaneMainForm::VirtualCameraTimerTimer(TObject*)
{
    if (!SharedCamera)
        return;
    std::int64_t const Now = Platform().Clock().NowNanoseconds();
    if (SharedAtNs != 0 && Now - SharedAtNs < NoFrameNs)
        return;
    // The size and rate consumers have: those of the last picture, else the mode in force.
    if (SharedWidth <= 0 || SharedHeight <= 0) {
        bool const HasMode = ActiveSetting.Width > 0 && ActiveSetting.Height > 0;
        SharedWidth = HasMode ? ActiveSetting.Width : DefaultWidth;
        SharedHeight = HasMode ? ActiveSetting.Height : DefaultHeight;
        SharedRate = ActiveSetting.FrameRate > 0 ? ActiveSetting.FrameRate : DefaultRate;
    }
    if (!BlackPicture)
        BlackPicture = std::make_unique<TBitmap>();
    if (BlackPicture->Width() != SharedWidth || BlackPicture->Height() != SharedHeight) {
        BlackPicture->SetSize(SharedWidth, SharedHeight);
        BlackPicture->Clear(OpaqueBlack);
    }
    SharedCamera->Send(*BlackPicture, SharedRate);
    // Counted as no frame: black goes on at the timer's rate until a frame comes.
    SharedAtNs = 0;
}

} // namespace Zelvane
