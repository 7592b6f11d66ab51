// The toolbar's fade, the picture click, the about panel and the warning callout. Not built yet:
// the about icon only applies the click acceptance rule.

#include "main_form/Zelvane_main_form.h"

namespace Zelvane {

void TZelvaneMainForm::AboutIconRectangleClick(TObject*)
{
    if (!AcceptIconClick())
        return;
}

void TZelvaneMainForm::OutputRectangleClick(TObject*) { }

void TZelvaneMainForm::AboutMemoClick(TObject*) { }

void TZelvaneMainForm::ButtonsVisibleTimerTimer(TObject*) { }

void TZelvaneMainForm::WarningTimerTimer(TObject*) { }

} // namespace Zelvane
