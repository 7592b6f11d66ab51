// The resolution settings panel: a trackbar over the capture modes, OK to apply the one under the
// thumb, a click on the picture to put the camera back as it was when the panel opened.

#include "main_form/Zelvane_main_form.h"

namespace Zelvane {

// Opens the panel over the picture with the thumb on the mode in force; without modes it says so
// and the trackbar takes no input. The toolbar is hidden while the panel is open.
void TZelvaneMainForm::SettingsIconRectangleClick(TObject*)
{
    if (!AcceptIconClick())
        return;
    if (!AllSettings.empty()) {
        CameraResolutionsTrackBar->SetEnabled(true);
        SettingAtOpen = CameraComponent->GetCaptureSetting();
        CameraActiveAtOpen = CameraComponent->Active();
        SetCameraResolutionsTrackBarAndlabel();
    } else {
        CameraResolutionsTrackBar->SetEnabled(false);
        CameraResolutionsLabel->SetText("Camera not available");
    }
    ButtonsVisibleTimer->SetEnabled(false);
    ToolbarTicks = 0;
    SetVisible({ EyeIconRectangle, CameraIconRectangle, SettingsIconRectangle,
                   SwitchFrontAndBackCameraIconRectangle, AboutIconRectangle },
        false);
    SetVisible(
        { CameraResolutionsRectangle, CameraResolutionsLabel, CameraResolutionsTrackBar, OKButton }, true);
}

void TZelvaneMainForm::CameraResolutionsTrackBarTracking(TObject*)
{
    CameraResolutionsLabel->SetText(ResolutionLabels->Get(GetTrackBarSettingIndex()));
}

// Only the user's changes get here: the program detaches the handlers around its own.
void TZelvaneMainForm::CameraResolutionsTrackBarChange(TObject* Sender)
{
    ResolutionChanged = true;
    CameraResolutionsTrackBarTracking(Sender);
}

// Closes the panel. Once the user has ever moved the thumb, the mode under it is applied (the
// camera stopped for it and started again if it was running) and becomes the custom mode. A
// restart that fails shows as stopped.
void TZelvaneMainForm::OKButtonClick(TObject*)
{
    ToolbarTicks = 0;
    if (!CameraResolutionsLabel->Visible())
        return;
    ButtonsVisibleTimer->SetEnabled(false);
    SetVisible(
        { CameraResolutionsRectangle, CameraResolutionsLabel, CameraResolutionsTrackBar, OKButton }, false);
    if (!ResolutionChanged)
        return;
    CameraWasActive = CameraComponent->Active();
    CameraComponent->SetActive(false);
    ClearPending = true;
    if (!AllSettings.empty()) {
        std::int32_t const Index = GetTrackBarSettingIndex();
        CameraComponent->InternalSetCaptureSetting(UniqueSettings[static_cast<std::size_t>(Index)]);
        CameraResolutionsLabel->SetText(ResolutionLabels->Get(Index));
        // What the camera took, which need not be exactly what was asked for.
        CustomSetting = CameraComponent->GetCaptureSetting();
        UseDefaultSetting = false;
    }
    CameraComponent->SetActive(CameraWasActive);
    GetCameraRectSize();
    LoadBitmapFromImageBook(CameraIconRectangle, CameraComponent->Active() ? "camera_on" : "camera_off");
}

// Puts back the catalogue, the running state and the mode in force at the last opening with modes.
void TZelvaneMainForm::CancelCameraResolutionSettings()
{
    GetCameraAllResolutions();
    CameraComponent->SetActive(CameraActiveAtOpen);
    CameraComponent->InternalSetCaptureSetting(SettingAtOpen);
    GetCameraRectSize();
    UpdateAccessibleStates();
}

} // namespace Zelvane
