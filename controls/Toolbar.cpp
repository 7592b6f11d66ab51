// The toolbar's hold and fade, the picture click, the about panel and the warning callout.

#include "main_form/Zelvane_main_form.h"

namespace Zelvane {

namespace {

// Lowers a control's opacity by 0.1, computed in double from the stored float.
void FadeStep(TControl* Control)
{
    double const Lowered = static_cast<double>(Control->Opacity()) - 0.1;
    Control->SetOpacity(static_cast<float>(Lowered));
}

} // namespace

// Every click on the picture counts: it closes an open panel (the settings panel after putting
// the camera back as it was) or else shows the five icons at full opacity for another 4 s.
void TZelvaneMainForm::OutputRectangleClick(TObject*)
{
    ToolbarTicks = 0;
    if (CameraResolutionsLabel->Visible() || AboutMemo->Visible()) {
        if (CameraResolutionsLabel->Visible())
            CancelCameraResolutionSettings();
        ButtonsVisibleTimer->SetEnabled(false);
        SetVisible({ CameraResolutionsRectangle, CameraResolutionsLabel, CameraResolutionsTrackBar, OKButton,
                       AboutMemo },
            false);
        return;
    }
    ShowToolbar();
}

void TZelvaneMainForm::ShowToolbar()
{
    ToolbarTicks = 0;
    ToolbarVisible = true;
    for (TRectangle* Icon : { SettingsIconRectangle, CameraIconRectangle, EyeIconRectangle,
             SwitchFrontAndBackCameraIconRectangle, AboutIconRectangle }) {
        Icon->SetVisible(true);
        Icon->SetOpacity(1.0f);
    }
    ButtonsVisibleTimer->SetEnabled(true);
}

bool TZelvaneMainForm::PanelOpen() const
{
    return CameraResolutionsLabel->Visible() || AboutMemo->Visible();
}

// Every 20 ms while the toolbar is up: full opacity for ToolbarHoldTicks ticks, then 0.1 less per
// tick; hidden on the tick the settings icon falls below 0.1. The hidden icons keep their opacity.
// While the keyboard focus is shown on an icon the hold starts again on every tick.
void TZelvaneMainForm::ButtonsVisibleTimerTimer(TObject*)
{
    if (FocusOnToolbar()) {
        ToolbarTicks = 0;
        return;
    }
    std::int32_t const Ticks = ToolbarTicks;
    ToolbarTicks = Ticks + 1;
    if (Ticks >= ToolbarHoldTicks) {
        for (TRectangle* Icon : { SettingsIconRectangle, CameraIconRectangle, EyeIconRectangle,
                 SwitchFrontAndBackCameraIconRectangle, AboutIconRectangle })
            FadeStep(Icon);
    }
    if (SettingsIconRectangle->Opacity() < 0.1f) {
        ToolbarTicks = 0;
        ToolbarVisible = false;
        SetVisible({ SettingsIconRectangle, CameraIconRectangle, EyeIconRectangle,
                       SwitchFrontAndBackCameraIconRectangle, AboutIconRectangle },
            false);
        ButtonsVisibleTimer->SetEnabled(false);
    }
}

// The same hold and fade for the warning callout, which nothing ever shows.
void TZelvaneMainForm::WarningTimerTimer(TObject*)
{
    std::int32_t const Ticks = WarningTicks;
    WarningTicks = Ticks + 1;
    if (Ticks >= WarningHoldTicks)
        FadeStep(WarningCalloutRectangle);
    if (WarningCalloutRectangle->Opacity() < 0.1f) {
        WarningTicks = 0;
        WarningCalloutRectangle->SetVisible(false);
        WarningTimer->SetEnabled(false);
    }
}

// Hides the toolbar and the settings panel and shows the about text, wrapped at the memo's width.
// The next click on the picture closes it.
void TZelvaneMainForm::AboutIconRectangleClick(TObject*)
{
    if (!AcceptIconClick())
        return;
    ButtonsVisibleTimer->SetEnabled(false);
    ToolbarTicks = 0;
    ToolbarVisible = false;
    SetVisible({ CameraIconRectangle, SwitchFrontAndBackCameraIconRectangle, CameraResolutionsRectangle,
                   CameraResolutionsLabel, CameraResolutionsTrackBar, SettingsIconRectangle,
                   AboutIconRectangle, EyeIconRectangle },
        false);
    AboutMemo->SetVisible(true);
    AboutMemo->SetWordWrap(true);
}

// A click inside the about text leaves it open.
void TZelvaneMainForm::AboutMemoClick(TObject*) { }

} // namespace Zelvane
