// The five icon buttons: their images, the press feedback and the click acceptance rule.

#include "main_form/Zelvane_main_form.h"

#include <cmath>

namespace Zelvane {

namespace {

// Press ids, recorded in PressedIcon.
enum : std::int32_t {
    AboutIconId = 1,
    CameraIconId = 2,
    EyeIconId = 3,
    SwitchIconId = 4,
    SettingsIconId = 5
};

std::int32_t Truncate(float Value)
{
    return static_cast<std::int32_t>(std::trunc(Value));
}

} // namespace

void TZelvaneMainForm::LoadBitmapFromImageBook(TRectangle* Rectangle, std::string const& ImageName)
{
    TBitmap const* Image = ImageBook->FindImage(ImageName);
    if (!Image)
        return;
    Rectangle->Fill.Bitmap.Bitmap.Assign(*Image);
    Rectangle->Repaint();
    // Every change of the camera, the view or the camera kind shows in an icon's image: the
    // states assistive technologies read change with it.
    UpdateAccessibleStates();
}

void TZelvaneMainForm::EnableAllToolsHitTest(TObject* Tool, bool Enable)
{
    for (TControl* Control : Controls()) {
        if (dynamic_cast<TRectangle*>(Control))
            Control->SetHitTest(Control == Tool ? true : Enable);
    }
}

// A click counts only if the icon was held at most ClickTimeLimitMs.
bool TZelvaneMainForm::AcceptIconClick() const
{
    return PressStopwatch.ElapsedMilliseconds() <= ClickTimeLimitMs;
}

// The press: the icon grows by PressScale about its centre, comes to the front, and alone takes
// pointer input until the release. Presses too soon after the last accepted one get nothing.
void TZelvaneMainForm::IconPress(TRectangle* Icon, std::int32_t PressId, TIconPlacement& Placement)
{
    if (PressGapStopwatch.ElapsedMilliseconds() < ClickTimeLimitMs)
        return;
    PressGapStopwatch.Reset();
    PressGapStopwatch.Start();
    PressedIcon = PressId;
    PressStopwatch.Reset();
    PressStopwatch.Start();
    Icon->BringToFront();
    EnableAllToolsHitTest(Icon, false);
    Placement.CenterX = Truncate(Icon->X() + Icon->Width() * 0.5f);
    Placement.CenterY = Truncate(Icon->Y() + Icon->Height() * 0.5f);
    auto const Scale = static_cast<float>(PressScale);
    Icon->SetScale(Scale, Scale);
    Placement.Left = Truncate(Icon->X());
    Placement.Top = Truncate(Icon->Y());
    // Drawn enlarged from its top-left corner, so move that corner to keep the centre.
    Icon->SetX(static_cast<float>(Placement.CenterX) - Icon->Width() * 0.5f * Icon->ScaleX());
    Icon->SetY(static_cast<float>(Placement.CenterY) - Icon->Height() * 0.5f * Icon->ScaleY());
}

// The release (MouseUp or MouseLeave): the icon rests at its recorded place again and every
// rectangle takes pointer input.
void TZelvaneMainForm::IconRelease(TRectangle* Icon, std::int32_t PressId, TIconPlacement const& Placement)
{
    if (PressedIcon != PressId)
        return;
    PressStopwatch.Stop();
    EnableAllToolsHitTest(Icon, true);
    Icon->SetScale(1.0f, 1.0f);
    Icon->SetX(static_cast<float>(Placement.Left));
    Icon->SetY(static_cast<float>(Placement.Top));
}

#define ZELVANE_ICON_PRESS_HANDLERS(Icon, PressId, Placement)                                                \
    void TZelvaneMainForm::Icon##MouseDown(TObject*, TMouseButton, TShiftState, float, float)                \
    {                                                                                                        \
        IconPress(Icon, PressId, Placement);                                                                 \
    }                                                                                                        \
    void TZelvaneMainForm::Icon##MouseMove(TObject*, TMouseButton, TShiftState, float, float) { }            \
    void TZelvaneMainForm::Icon##MouseUp(TObject*, TMouseButton, TShiftState, float, float)                  \
    {                                                                                                        \
        IconRelease(Icon, PressId, Placement);                                                               \
    }                                                                                                        \
    void TZelvaneMainForm::Icon##MouseLeave(TObject*)                                                        \
    {                                                                                                        \
        IconRelease(Icon, PressId, Placement);                                                               \
    }

ZELVANE_ICON_PRESS_HANDLERS(AboutIconRectangle, AboutIconId, AboutIconPlacement)
ZELVANE_ICON_PRESS_HANDLERS(CameraIconRectangle, CameraIconId, CameraIconPlacement)
ZELVANE_ICON_PRESS_HANDLERS(EyeIconRectangle, EyeIconId, EyeIconPlacement)
ZELVANE_ICON_PRESS_HANDLERS(SwitchFrontAndBackCameraIconRectangle, SwitchIconId, SwitchIconPlacement)
ZELVANE_ICON_PRESS_HANDLERS(SettingsIconRectangle, SettingsIconId, SettingsIconPlacement)
#undef ZELVANE_ICON_PRESS_HANDLERS

} // namespace Zelvane
