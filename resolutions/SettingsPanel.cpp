// The resolution settings panel. Its commands are not built yet: the settings icon only applies
// the click acceptance rule, and the panel's controls stay hidden.

#include "main_form/Zelvane_main_form.h"

namespace Zelvane {

void TZelvaneMainForm::SettingsIconRectangleClick(TObject*)
{
    if (!AcceptIconClick())
        return;
}

void TZelvaneMainForm::CameraResolutionsTrackBarTracking(TObject*) { }

void TZelvaneMainForm::CameraResolutionsTrackBarChange(TObject*) { }

void TZelvaneMainForm::OKButtonClick(TObject*) { }

} // namespace Zelvane
