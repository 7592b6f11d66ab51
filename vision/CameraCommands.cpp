// Closing in order, and the camera, view and front/back icons.

#include "main_form/Zelvane_main_form.h"

namespace Zelvane {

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

// The camera, view and front/back commands are not built yet: each icon only applies the click
// acceptance rule that every command starts with.
void TZelvaneMainForm::CameraIconRectangleClick(TObject*)
{
    if (!AcceptIconClick())
        return;
}

void TZelvaneMainForm::EyeIconRectangleClick(TObject*)
{
    if (!AcceptIconClick())
        return;
}

void TZelvaneMainForm::SwitchFrontAndBackCameraIconRectangleClick(TObject*)
{
    if (!AcceptIconClick())
        return;
}

} // namespace Zelvane
