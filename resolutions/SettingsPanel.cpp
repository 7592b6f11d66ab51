// The resolution settings panel. Opening it and OK are not built yet: the settings icon only
// applies the click acceptance rule. The trackbar's label follows the thumb.

#include "main_form/Zelvane_main_form.h"

namespace Zelvane {

void TZelvaneMainForm::SettingsIconRectangleClick(TObject*)
{
    if (!AcceptIconClick())
        return;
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

void TZelvaneMainForm::OKButtonClick(TObject*) { }

} // namespace Zelvane
