#pragma once

// A visual control of the scene: float geometry in form units, scale about the top-left corner,
// clamped opacity, visibility (which hides children too), hit testing, cursor and pointer events.
// Children are drawn above their parent, later siblings above earlier ones.

#include "platform/Types.h"
#include "toolkit/Component.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Zelvane {

class TForm;

class TControl : public TComponent {
public:
    TControl(TComponent* Owner);
    ~TControl() override;

    // Parent: a control or the form (nullptr parent control means a direct child of the form).
    // SetParent(nullptr) and SetParentForm(nullptr) take the control out of the scene.
    // ParentForm() is the form the control is in, also for a child of a child.
    void SetParent(TControl* ParentControl);
    void SetParentForm(TForm* Form);
    TControl* ParentControl() const { return FParentControl; }
    TForm* ParentForm() const { return FParentForm; }
    std::vector<TControl*> const& Controls() const { return FControls; }

    // Position of the top-left corner within the parent.
    float X() const { return FX; }
    float Y() const { return FY; }
    void SetX(float Value);
    void SetY(float Value);
    float Width() const { return FWidth; }
    float Height() const { return FHeight; }
    void SetWidth(float Value);
    void SetHeight(float Value);
    void SetBounds(float Left, float Top, float NewWidth, float NewHeight);

    // Drawn size is Width * ScaleX by Height * ScaleY, from the top-left corner.
    float ScaleX() const { return FScaleX; }
    float ScaleY() const { return FScaleY; }
    void SetScale(float ScaleXValue, float ScaleYValue);

    // Stored clamped to 0..1.
    float Opacity() const { return FOpacity; }
    void SetOpacity(float Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool HitTest() const { return FHitTest; }
    void SetHitTest(bool Value) { FHitTest = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value) { FCursor = Value; }
    TAlignLayout Align() const { return FAlign; }
    // Client fills the parent; Center keeps the control centred in it, both on every parent resize.
    void SetAlign(TAlignLayout Value);

    // Drawn rectangle in form coordinates.
    TRectF AbsoluteRect() const;
    // A point in form coordinates in this control's own (unscaled) coordinates.
    TPointF FormToLocal(float FormX, float FormY) const;
    // Visible itself and all its ancestors.
    bool IsShown() const;
    // Draws this control above all its siblings from now on.
    void BringToFront();

    // Re-applies Align after the parent's size changed.
    void Realign();

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseLeave;

    // Pointer input delivered by the form, in form coordinates. The base raises the events;
    // controls with behaviour of their own (trackbar, button) extend them.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, float FormX, float FormY);
    virtual void MouseMove(TShiftState Shift, float FormX, float FormY);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, float FormX, float FormY);
    virtual void MouseLeave();
    virtual void Click();
    virtual void MouseWheel(float /*Delta*/) { }
    // Whether the control keeps the pointer while the button is held, also outside it (a trackbar
    // whose thumb is being dragged).
    virtual bool HoldsPointer() const { return false; }

    // Something visible changed (also pixels of a bitmap it paints): ask the window for a repaint.
    void Repaint();

    // --- keyboard and assistive technologies ---
    // Tab stops at the control while it is shown and enabled. TabOrder orders the stops, and also
    // the controls as assistive technologies list them (equal orders keep the scene's order).
    bool TabStop = false;
    std::int32_t TabOrder = 0;
    // The text a tooltip shows while the pointer rests on the control; none when empty.
    std::string Hint;
    TAccessibleRole AccessibleRole = TAccessibleRole::None;
    // Name and description as assistive technologies read them; the window hears of each change.
    std::string const& AccessibleName() const { return FAccessibleName; }
    void SetAccessibleName(std::string const& Value);
    std::string const& AccessibleDescription() const { return FAccessibleDescription; }
    void SetAccessibleDescription(std::string const& Value);
    // A button that stays on or off (Checkable) and whether it is on now.
    bool Checkable = false;
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    // The text the control shows (a label's, a memo's lines); empty for others.
    virtual std::string AccessibleText() const { return {}; }
    // Pressed from the keyboard or by an assistive technology: press, click and release at the
    // control's centre with the primary button, as a quick click delivers them. A trackbar has
    // no such press and does nothing.
    virtual void Activate();
    // A key while the control has the keyboard focus: true when the control used it.
    virtual bool KeyDown(std::uint16_t /*Key*/, TShiftState /*Shift*/) { return false; }
    // Tells the window that Change happened to this control (nothing outside a form).
    void AccessibilityChanged(TAccessibleChange Change);

protected:
    virtual void Resized() { }

private:
    void DetachFromParent();
    void RealignChildren();
    // Sets the form of this control and of all its descendants.
    void SetFormOfTree(TForm* Form);
    // The size Align fills or centres in; false without a parent.
    bool ParentSize(float& ParentWidth, float& ParentHeight) const;
    // Form coordinates of this control's top-left corner and the scale its content is drawn at.
    void AbsoluteFrame(float& Left, float& Top, float& ScaleXValue, float& ScaleYValue) const;
    // A size change: realign this control (if aligned) and its children, and repaint.
    void SizeChanged();

    TControl* FParentControl = nullptr;
    TForm* FParentForm = nullptr;
    std::vector<TControl*> FControls;
    float FX = 0, FY = 0, FWidth = 0, FHeight = 0;
    float FScaleX = 1, FScaleY = 1;
    float FOpacity = 1;
    bool FVisible = true;
    bool FHitTest = true;
    bool FEnabled = true;
    TCursor FCursor = TCursor::Default;
    TAlignLayout FAlign = TAlignLayout::None;
    std::string FAccessibleName;
    std::string FAccessibleDescription;
    bool FChecked = false;
};

// Shows or hides each of Controls, in the order given.
void SetVisible(std::initializer_list<TControl*> Controls, bool Visible);

} // namespace Zelvane
