#pragma once

#include "toolkit/Control.h"

namespace Zelvane {

enum class TOrientation { Horizontal, Vertical };

// A slider over Min..Max with a continuous float Value. Dragged by the user with Tracking false it
// raises OnTracking while the thumb moves and OnChange at the release when the value changed.
// A change by code raises OnChange (and OnTracking) when the value changes and a handler is
// attached; code that must not run them detaches them first. A change of range keeps Value inside.
class TTrackBar : public TControl {
public:
    explicit TTrackBar(TComponent* Owner);

    float Min() const { return FMin; }
    float Max() const { return FMax; }
    float Value() const { return FValue; }
    void SetMin(float Value);
    void SetMax(float Value);
    void SetValue(float Value);
    // A change made by the user from the keyboard or through an assistive technology: clamped to
    // the range, and raising OnTracking and OnChange as a finished drag does.
    void UserSetValue(float Value);
    // The keyboard's steps: the arrow keys move by LineSize, Page Up and Page Down by PageSize,
    // Home and End to Min and Max. Right, Up and Page Up raise the value.
    float LineSize = 1;
    float PageSize = 5;
    // Arrows, Page Up/Down, Home and End move the value as the user's change.
    bool KeyDown(std::uint16_t Key, TShiftState Shift) override;
    // The control whose text says what the value stands for (a label beside the slider): its text
    // is the value as assistive technologies read it. Without one, the number.
    TControl* ValueLabel = nullptr;
    std::string AccessibleText() const override;
    // A slider has no press.
    void Activate() override { }
    bool Tracking = true;
    TOrientation Orientation = TOrientation::Horizontal;

    TNotifyEvent OnChange;
    TNotifyEvent OnTracking;

    // Where the thumb's centre is drawn, and the value a pointer at FormX stands for.
    float ThumbCenterX() const;
    float ValueAt(float FormX) const;

    void MouseDown(TMouseButton Button, TShiftState Shift, float FormX, float FormY) override;
    void MouseMove(TShiftState Shift, float FormX, float FormY) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float FormX, float FormY) override;
    bool Dragging() const { return FDragging; }
    bool HoldsPointer() const override { return FDragging; }

private:
    void Move(float NewValue, bool FromUser);

    float FMin = 0, FMax = 10, FValue = 0;
    bool FDragging = false;
    float FValueAtPress = 0;
    // Pointer x minus thumb centre at the press, so a thumb taken off-centre does not jump.
    float FGrabOffset = 0;
    // The thumb's width in form units: the drawn height, at most the drawn width.
    float ThumbWidth() const;
};

} // namespace Zelvane
