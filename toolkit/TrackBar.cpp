/*
 * Keeps a value inside a range and maps it to and from a horizontal thumb position. Code, keys and
 * pointer all change the value through Move, which repaints and raises the events; callers clamp
 * first, since Move doesn't. A press starts a drag that each pointer move continues with the same
 * grab offset, until the left button's release ends it. ThumbCenterX and ValueAt are inverses, so
 * they must share the same geometry.
 */
#include "toolkit/TrackBar.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zelvane {

TTrackBar::TTrackBar(TComponent* Owner)
    : TControl(Owner)
{
    AccessibleRole = TAccessibleRole::Slider;
    TabStop = true;
}

std::string TTrackBar::AccessibleText() const
{
    if (ValueLabel != nullptr)
        return ValueLabel->AccessibleText();
    // Six decimals come out: 2.5 is "2.500000" and ends as "2.5"; 10 is "10.000000", where
    // trimming stops at the point, so the zero of "10" survives.
    std::string Number = std::to_string(FValue);
    // Without the zeros std::to_string pads with, and without a bare point.
    Number.erase(Number.find_last_not_of('0') + 1);
    if (!Number.empty() && Number.back() == '.')
        Number.pop_back();
    return Number;
}

void TTrackBar::SetMin(float Value)
{
    FMin = Value;
    // Max is pushed up with Min because std::clamp needs low <= high: on 0..10, SetMin(12) gives
    // 12..12 and value 12.
    if (FMax < FMin)
        FMax = FMin;
    Move(std::clamp(FValue, FMin, FMax), false);
    // The thumb shifts with the range even when the value stays and Move returns early.
    Repaint();
}

void TTrackBar::SetMax(float Value)
{
    FMax = Value;
    if (FMin > FMax)
        FMin = FMax;
    Move(std::clamp(FValue, FMin, FMax), false);
    Repaint();
}

void TTrackBar::SetValue(float Value)
{
    Move(std::clamp(Value, FMin, FMax), false);
}

void TTrackBar::UserSetValue(float Value)
{
    if (Enabled())
        Move(std::clamp(Value, FMin, FMax), false);
}

bool TTrackBar::KeyDown(std::uint16_t Key, TShiftState)
{
    switch (Key) {
    case VkLeft:
    case VkDown:
        UserSetValue(FValue - LineSize);
        // The key counts as handled even at the end of the range or when disabled.
        return true;
    case VkRight:
    case VkUp:
        UserSetValue(FValue + LineSize);
        return true;
    case VkPageDown:
        UserSetValue(FValue - PageSize);
        return true;
    case VkPageUp:
        UserSetValue(FValue + PageSize);
        return true;
    case VkHome:
        UserSetValue(FMin);
        return true;
    case VkEnd:
        UserSetValue(FMax);
        return true;
    default:
        return false;
    }
}

// Code changes raise both events at once; a user's drag raises OnTracking while it moves and,
// with Tracking off, OnChange only at the release (see MouseUp).
void TTrackBar::Move(float NewValue, bool FromUser)
{
    // FValue is stored before the events, so a handler setting the same value again stops here
    // instead of recursing.
    if (NewValue == FValue)
        return;
    FValue = NewValue;
    Repaint();
    AccessibilityChanged(TAccessibleChange::Value);
    if (OnTracking)
        OnTracking(this);
    if ((!FromUser || Tracking) && OnChange)
        OnChange(this);
}

float TTrackBar::ThumbWidth() const
{
    TRectF const Rect = AbsoluteRect();
    return std::max(0.0f, std::min(Rect.Height(), Rect.Width()));
}

float TTrackBar::ThumbCenterX() const
{
    TRectF const Rect = AbsoluteRect();
    float const Thumb = ThumbWidth();
    float const Travel = Rect.Width() - Thumb;
    // An empty range puts the thumb at the left end instead of dividing by zero.
    float const Fraction = FMax > FMin ? (FValue - FMin) / (FMax - FMin) : 0.0f;
    return Rect.Left + Thumb * 0.5f + Fraction * Travel;
}

float TTrackBar::ValueAt(float FormX) const
{
    TRectF const Rect = AbsoluteRect();
    float const Thumb = ThumbWidth();
    float const Travel = Rect.Width() - Thumb;
    // A control no wider than high has no travel to divide by.
    if (Travel <= 0 || FMax <= FMin)
        return FMin;
    float const Fraction = std::clamp((FormX - Rect.Left - Thumb * 0.5f) / Travel, 0.0f, 1.0f);
    return FMin + Fraction * (FMax - FMin);
}

void TTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, float FormX, float FormY)
{
    if (Button == TMouseButton::Left && Enabled()) {
        FDragging = true;
        // Taken before the first Move, so a press that itself shifts the thumb counts as a change
        // at release.
        FValueAtPress = FValue;
        // Taken by the thumb it moves with the pointer from where it is; a press beside the
        // thumb moves the thumb to the pointer first.
        float const Offset = FormX - ThumbCenterX();
        // With a 20-wide thumb centred at 100, a press at 106 keeps offset 6 and the thumb stays;
        // one at 130 gets 0 and centres it there.
        FGrabOffset = std::abs(Offset) <= ThumbWidth() * 0.5f ? Offset : 0.0f;
        Move(ValueAt(FormX - FGrabOffset), true);
    }
    TControl::MouseDown(Button, Shift, FormX, FormY);
}

void TTrackBar::MouseMove(TShiftState Shift, float FormX, float FormY)
{
    if (FDragging)
        Move(ValueAt(FormX - FGrabOffset), true);
    TControl::MouseMove(Shift, FormX, FormY);
}

void TTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, float FormX, float FormY)
{
    if (FDragging && Button == TMouseButton::Left) {
        FDragging = false;
        // With Tracking on, Move has already raised OnChange; a drag that returns to its starting
        // value raises none here.
        if (!Tracking && FValue != FValueAtPress && OnChange)
            OnChange(this);
    }
    TControl::MouseUp(Button, Shift, FormX, FormY);
}

} // namespace Zelvane
