/*
 * Stores the text of text controls and tracks whether a button is held down. A text change
 * repaints the control and is announced to accessibility. The button's mouse handlers update
 * FPressed first, then pass the event on to the base class.
 */
#include "toolkit/TextControls.h"

namespace Zelvane {

void TText::SetText(std::string const& Value)
{
    bool const Changed = FText != Value;
    FText = Value;
    Repaint();
    if (Changed)
        AccessibilityChanged(TAccessibleChange::Text);
}

void TPresentedTextControl::SetText(std::string const& Value)
{
    // Compared before the assignment, which would hide the difference. Setting the same text
    // repaints but announces nothing.
    bool const Changed = FText != Value;
    FText = Value;
    Repaint();
    if (Changed)
        AccessibilityChanged(TAccessibleChange::Text);
}

// A label is read, not pressed: presses fall through to what lies below it.
TLabel::TLabel(TComponent* Owner)
    : TPresentedTextControl(Owner)
{
    SetHitTest(false);
    AccessibleRole = TAccessibleRole::Label;
}

TButton::TButton(TComponent* Owner)
    : TPresentedTextControl(Owner)
{
    AccessibleRole = TAccessibleRole::Button;
    TabStop = true;
}

void TButton::MouseDown(TMouseButton Button, TShiftState Shift, float FormX, float FormY)
{
    if (Button == TMouseButton::Left) {
        FPressed = true;
        Repaint();
    }
    TPresentedTextControl::MouseDown(Button, Shift, FormX, FormY);
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, float FormX, float FormY)
{
    if (FPressed) {
        FPressed = false;
        Repaint();
    }
    TPresentedTextControl::MouseUp(Button, Shift, FormX, FormY);
}

void TButton::MouseLeave()
{
    // Leaving ends the pressed state; coming back does not restore it, only a new left press does.
    if (FPressed) {
        FPressed = false;
        Repaint();
    }
    TPresentedTextControl::MouseLeave();
}

} // namespace Zelvane
