// The camera, view and front/back commands, and closing in order: the window is never closed
// while the camera runs.

#include "main_form/Zelvane_main_form.h"

namespace Zelvane {

// Starts or stops the camera. A toggle within ClickTimeLimitMs of the previous attempt is refused,
// and each refused attempt starts that wait again. Without a known camera, or after the camera
// stopped by itself, the cameras are looked for again first: one plugged in since is started.
void TZelvaneMainForm::CameraIconRectangleClick(TObject*)
{
    if (!AcceptIconClick())
        return;
    ToolbarTicks = 0;
    ButtonsVisibleTimer->SetEnabled(true);
    if (AllSettings.empty() || (CameraLost && !CameraComponent->Active()))
        LookForCameras();
    if (AllSettings.empty())
        return;
    CameraToggleStopwatch.Stop();
    std::int64_t const Elapsed = CameraToggleStopwatch.ElapsedMilliseconds();
    if (CameraToggled && Elapsed < ClickTimeLimitMs) {
        CameraToggleStopwatch.Reset();
        CameraToggleStopwatch.Start();
        return;
    }
    CameraToggled = true;
    CameraToggleStopwatch.Reset();
    CameraToggleStopwatch.Start();
    CameraComponent->SetActive(!CameraComponent->Active());
    if (CameraComponent->Active())
        GetCameraRectSize();
    // Read back: a camera that failed to start shows as stopped.
    LoadBitmapFromImageBook(CameraIconRectangle, CameraComponent->Active() ? "camera_on" : "camera_off");
}

// Snake view and human view; the picture changes with the next frame.
void TZelvaneMainForm::EyeIconRectangleClick(TObject*)
{
    if (!AcceptIconClick())
        return;
    ToolbarTicks = 0;
    SnakeVision = !SnakeVision;
    LoadBitmapFromImageBook(EyeIconRectangle, SnakeVision ? "eye_snake" : "eye_human");
}

// The other camera, with its default mode; the front camera's picture is mirrored. The camera is
// stopped while the device changes and then put back in the state it had; a restart that fails
// shows as stopped.
void TZelvaneMainForm::SwitchFrontAndBackCameraIconRectangleClick(TObject*)
{
    if (!AcceptIconClick())
        return;
    ToolbarTicks = 0;
    ClearPending = true;
    UseDefaultSetting = true;
    bool const WasActive = CameraComponent->Active();
    CameraComponent->SetActive(false);
    if (FrontCamera) {
        CameraComponent->SetKind(TCameraKind::BackCamera);
        FrontCamera = false;
    } else {
        CameraComponent->SetKind(TCameraKind::FrontCamera);
        FrontCamera = true;
    }
    GetCameraAllResolutions();
    CameraComponent->SetActive(WasActive);
    GetCameraRectSize();
    LoadBitmapFromImageBook(
        SwitchFrontAndBackCameraIconRectangle, FrontCamera ? "camera_front" : "camera_back");
    LoadBitmapFromImageBook(CameraIconRectangle, CameraComponent->Active() ? "camera_on" : "camera_off");
}

// The last picture stays; the icon tells the camera is off. A later click on it looks for the
// cameras again (the device may have been unplugged and plugged in as a new one) and tries again.
void TZelvaneMainForm::CameraComponentStopped(TObject*)
{
    CameraLost = true;
    LoadBitmapFromImageBook(CameraIconRectangle, "camera_off");
}

// The same camera found again (the same identity offering the same modes: unplugged and plugged
// back in, or stopped by a fault) keeps the mode it had. Another camera starts in its own default
// mode, and the picture is cleared at its first frame, as after the front/back switch.
void TZelvaneMainForm::LookForCameras()
{
    std::string const FormerCamera = AllSettings.empty() ? std::string() : CameraComponent->CameraIdentity();
    std::vector<TVideoCaptureSetting> const FormerSettings = AllSettings;
    CameraLost = false;
    CameraComponent->LookForCameras();
    bool const SameCamera = !FormerCamera.empty() && CameraComponent->CameraIdentity() == FormerCamera
        && CameraComponent->GetAvailableCaptureSettings() == FormerSettings;
    if (!SameCamera) {
        ClearPending = true;
        UseDefaultSetting = true;
    }
    GetCameraAllResolutions();
}

// While the camera runs the window is not closed: the exit sequence stops the camera first and
// then closes it.
void TZelvaneMainForm::FormCloseQuery(TObject*, bool& CanClose)
{
    if (CameraComponent->Active()) {
        ExitTicks = 0;
        ExitCameraTimer->SetEnabled(true);
        CanClose = false;
        return;
    }
    CanClose = true;
}

// Every 100 ms of the exit sequence: stop the camera, show it stopped, close on the fourth tick.
// A camera started again meanwhile holds the close back until it is stopped again.
void TZelvaneMainForm::ExitCameraTimerTimer(TObject*)
{
    if (CameraComponent->Active() && ExitTicks == 0)
        CameraComponent->SetActive(false);
    if (!CameraComponent->Active() && ExitTicks == 1)
        LoadBitmapFromImageBook(CameraIconRectangle, "camera_off");
    if (!CameraComponent->Active() && ExitTicks >= 3) {
        ExitCameraTimer->SetEnabled(false);
        ExitTicks = 0;
        Close();
    }
    ++ExitTicks;
}

void TZelvaneMainForm::PermissionsChangedTimerTimer(TObject*)
{
    PermissionsChangedTimer->SetEnabled(false);
    WarningCalloutRectangle->SetVisible(false);
}

} // namespace Zelvane
