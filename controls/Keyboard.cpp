// The keyboard beside Enter and Esc: Tab and Shift+Tab bring the toolbar up and move the focus
// ring, Space presses the focused control, the slider's keys move the focused slider.

#include "main_form/Zelvane_main_form.h"

namespace Zelvane {

void TZelvaneMainForm::KeyboardCommand(std::uint16_t Key, TShiftState Shift)
{
    if (Key == VkTab) {
        if (!PanelOpen())
            ShowToolbar();
        FocusNext(Shift.Shift);
        SetFocusRingVisible(true);
        return;
    }
    // The other keys act on a focus the user follows, by its ring or with a screen reader.
    TControl* const Target = FocusFollowed() ? Focused() : nullptr;
    if (Target == nullptr)
        return;
    if (Key == VkSpace)
        ControlPressed(Target);
    else
        Target->KeyDown(Key, Shift);
}

} // namespace Zelvane
