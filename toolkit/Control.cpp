/*
 * Keeps a tree of controls in which parents point at children without owning them, and every
 * control in a scene also holds the form it belongs to. Setters store a value and then pass the
 * change on: size and alignment changes run through Realign down the tree, visible changes end in
 * Repaint, and changes that assistive technologies follow go to the form. Positions are stored
 * relative to the parent, so drawing rectangles and pointer coordinates are worked out by walking
 * up the ancestors.
 */
#include "toolkit/Control.h"

#include "toolkit/Form.h"

#include <algorithm>

namespace Zelvane {

TControl::TControl(TComponent* Owner)
    : TComponent(Owner)
{
}

TControl::~TControl()
{
    if (FParentForm)
        FParentForm->ForgetControl(this);
    DetachFromParent();
    // Children that outlive this control leave the scene with it.
    for (TControl* Child : FControls) {
        // A child keeping this pointer would later try to erase itself from the list of a
        // destroyed parent.
        Child->FParentControl = nullptr;
        Child->SetFormOfTree(nullptr);
    }
}

void TControl::SetParent(TControl* ParentControl)
{
    // Detaching comes first even when the parent stays the same, so setting the same parent again
    // moves the control to the end of the list, above its siblings.
    DetachFromParent();
    if (!ParentControl)
        return;
    FParentControl = ParentControl;
    ParentControl->FControls.push_back(this);
    SetFormOfTree(ParentControl->FParentForm);
    Realign();
    Repaint();
}

void TControl::SetParentForm(TForm* Form)
{
    DetachFromParent();
    if (!Form)
        return;
    // The form must be known before Realign, which takes the client size from it.
    SetFormOfTree(Form);
    Form->AddControl(this);
    Realign();
    Repaint();
}

void TControl::DetachFromParent()
{
    // Must come before the pointers are cleared: without a form, Repaint does nothing and the old
    // image would stay.
    Repaint();
    if (FParentControl) {
        auto& Siblings = FParentControl->FControls;
        Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    } else if (FParentForm) {
        // Only a direct child of the form is in the form's own list; a nested control has both
        // pointers set and takes the branch above.
        FParentForm->RemoveControl(this);
    }
    FParentControl = nullptr;
    SetFormOfTree(nullptr);
}

void TControl::SetFormOfTree(TForm* Form)
{
    // The old form drops its focus, hover and press pointers to this control before the link goes.
    // Since moving a control detaches it first, the form hears Removed for it and each descendant,
    // even when the new parent is on the same form.
    if (FParentForm && FParentForm != Form) {
        FParentForm->ForgetControl(this);
        FParentForm->ControlAccessibilityChanged(*this, TAccessibleChange::Removed);
    }
    FParentForm = Form;
    for (TControl* Child : FControls)
        Child->SetFormOfTree(Form);
}

void TControl::SetX(float Value)
{
    // Does not realign, so an aligned control stays at the new position until the next Realign.
    FX = Value;
    Repaint();
}

void TControl::SetY(float Value)
{
    FY = Value;
    Repaint();
}

void TControl::SetWidth(float Value)
{
    if (FWidth == Value)
        return;
    FWidth = Value;
    SizeChanged();
}

void TControl::SetHeight(float Value)
{
    if (FHeight == Value)
        return;
    FHeight = Value;
    SizeChanged();
}

void TControl::SetBounds(float Left, float Top, float NewWidth, float NewHeight)
{
    FX = Left;
    FY = Top;
    // Compared before the new size overwrites the old one.
    bool const Resize = FWidth != NewWidth || FHeight != NewHeight;
    FWidth = NewWidth;
    FHeight = NewHeight;
    if (Resize)
        SizeChanged();
    else
        Realign();
    Repaint();
}

void TControl::SizeChanged()
{
    // An aligned control keeps its alignment: a centred one re-centres at its new size, a
    // client-aligned one keeps filling its parent.
    Realign();
    // Runs after Realign so that it sees the final size. It can run twice for one change: a
    // client-aligned control in a parent 200 wide, set to width 50, is put back to 200 by Realign,
    // which calls Resized itself.
    Resized();
    RealignChildren();
    Repaint();
}

void TControl::SetScale(float ScaleXValue, float ScaleYValue)
{
    FScaleX = ScaleXValue;
    FScaleY = ScaleYValue;
    Repaint();
}

void TControl::SetOpacity(float Value)
{
    // NaN fails both comparisons and becomes 0.
    FOpacity = Value >= 0 ? std::min(Value, 1.0f) : 0.0f;
    Repaint();
}

void TControl::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    Repaint();
    // Only a change the user can see: a control under a hidden parent stays out of view.
    if (!FParentControl || FParentControl->IsShown())
        AccessibilityChanged(Value ? TAccessibleChange::Shown : TAccessibleChange::Hidden);
}

void TControl::SetEnabled(bool Value)
{
    FEnabled = Value;
    Repaint();
}

void TControl::SetAlign(TAlignLayout Value)
{
    FAlign = Value;
    Realign();
}

bool TControl::ParentSize(float& ParentWidth, float& ParentHeight) const
{
    if (FParentControl) {
        ParentWidth = FParentControl->FWidth;
        ParentHeight = FParentControl->FHeight;
        return true;
    }
    if (FParentForm) {
        ParentWidth = static_cast<float>(FParentForm->ClientWidth());
        ParentHeight = static_cast<float>(FParentForm->ClientHeight());
        return true;
    }
    return false;
}

void TControl::Realign()
{
    float ParentWidth = 0, ParentHeight = 0;
    if (FAlign == TAlignLayout::None || !ParentSize(ParentWidth, ParentHeight))
        return;
    float const OldWidth = FWidth, OldHeight = FHeight;
    if (FAlign == TAlignLayout::Client) {
        FX = 0;
        FY = 0;
        FWidth = ParentWidth;
        FHeight = ParentHeight;
    } else {
        // Uses the unscaled size: a control 100 wide in a parent 300 wide gets X = 100 whatever
        // its scale.
        FX = (ParentWidth - FWidth) * 0.5f;
        FY = (ParentHeight - FHeight) * 0.5f;
    }
    // Children depend only on this control's size, so a mere move, as centring gives, does not go
    // down the tree.
    if (FWidth != OldWidth || FHeight != OldHeight) {
        Resized();
        RealignChildren();
    }
    Repaint();
}

void TControl::RealignChildren()
{
    for (TControl* Child : FControls)
        Child->Realign();
}

void TControl::AbsoluteFrame(float& Left, float& Top, float& ScaleXValue, float& ScaleYValue) const
{
    float OriginX = 0, OriginY = 0, ParentScaleX = 1, ParentScaleY = 1;
    if (FParentControl)
        FParentControl->AbsoluteFrame(OriginX, OriginY, ParentScaleX, ParentScaleY);
    // A control's own scale affects its content and children, not its own corner. With a parent at
    // 10 scaled by 2, a child at X = 5 starts at 10 + 5 * 2 = 20.
    Left = OriginX + FX * ParentScaleX;
    Top = OriginY + FY * ParentScaleY;
    ScaleXValue = ParentScaleX * FScaleX;
    ScaleYValue = ParentScaleY * FScaleY;
}

TRectF TControl::AbsoluteRect() const
{
    float Left = 0, Top = 0, ScaleXValue = 1, ScaleYValue = 1;
    AbsoluteFrame(Left, Top, ScaleXValue, ScaleYValue);
    return { Left, Top, Left + FWidth * ScaleXValue, Top + FHeight * ScaleYValue };
}

TPointF TControl::FormToLocal(float FormX, float FormY) const
{
    float Left = 0, Top = 0, ScaleXValue = 1, ScaleYValue = 1;
    AbsoluteFrame(Left, Top, ScaleXValue, ScaleYValue);
    // Undoes offset and scale: with Left 20 and scale 2, form X 50 becomes 15. A scale of zero
    // gives 0 instead of a division by zero.
    return { ScaleXValue != 0 ? (FormX - Left) / ScaleXValue : 0,
        ScaleYValue != 0 ? (FormY - Top) / ScaleYValue : 0 };
}

bool TControl::IsShown() const
{
    for (TControl const* Control = this; Control; Control = Control->FParentControl)
        if (!Control->FVisible)
            return false;
    return true;
}

void TControl::BringToFront()
{
    if (FParentControl) {
        auto& Siblings = FParentControl->FControls;
        // The rotation below moves this control to the end and keeps the order of the others: A,
        // B, C with A brought forward becomes B, C, A.
        auto Found = std::find(Siblings.begin(), Siblings.end(), this);
        if (Found != Siblings.end())
            std::rotate(Found, Found + 1, Siblings.end());
    } else if (FParentForm) {
        FParentForm->BringControlToFront(this);
    }
    Repaint();
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, float FormX, float FormY)
{
    if (OnMouseDown) {
        TPointF const Local = FormToLocal(FormX, FormY);
        OnMouseDown(this, Button, Shift, Local.X, Local.Y);
    }
}

void TControl::MouseMove(TShiftState Shift, float FormX, float FormY)
{
    if (OnMouseMove) {
        TPointF const Local = FormToLocal(FormX, FormY);
        // A move has no button of its own, so handlers always receive Left here; Shift is passed
        // on as it came.
        OnMouseMove(this, TMouseButton::Left, Shift, Local.X, Local.Y);
    }
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, float FormX, float FormY)
{
    if (OnMouseUp) {
        TPointF const Local = FormToLocal(FormX, FormY);
        OnMouseUp(this, Button, Shift, Local.X, Local.Y);
    }
}

void TControl::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::SetAccessibleName(std::string const& Value)
{
    if (FAccessibleName == Value)
        return;
    FAccessibleName = Value;
    AccessibilityChanged(TAccessibleChange::Name);
}

void TControl::SetAccessibleDescription(std::string const& Value)
{
    if (FAccessibleDescription == Value)
        return;
    FAccessibleDescription = Value;
    AccessibilityChanged(TAccessibleChange::Description);
}

void TControl::SetChecked(bool Value)
{
    if (FChecked == Value)
        return;
    FChecked = Value;
    AccessibilityChanged(TAccessibleChange::State);
}

void TControl::Activate()
{
    // The centre is taken once, so the release lands on the same form point even if a handler
    // moves the control.
    TRectF const Rect = AbsoluteRect();
    float const CenterX = (Rect.Left + Rect.Right) * 0.5f;
    float const CenterY = (Rect.Top + Rect.Bottom) * 0.5f;
    MouseDown(TMouseButton::Left, {}, CenterX, CenterY);
    Click();
    MouseUp(TMouseButton::Left, {}, CenterX, CenterY);
}

void TControl::AccessibilityChanged(TAccessibleChange Change)
{
    if (FParentForm)
        FParentForm->ControlAccessibilityChanged(*this, Change);
}

void TControl::Repaint()
{
    // Invalidates the whole form, not just this control's rectangle, so callers need not track the
    // old area.
    if (FParentForm)
        FParentForm->Invalidate();
}

void SetVisible(std::initializer_list<TControl*> Controls, bool Visible)
{
    // Entries must not be null.
    for (TControl* Control : Controls)
        Control->SetVisible(Visible);
}

} // namespace Zelvane
