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
