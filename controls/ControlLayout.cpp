// Places the settings panel's controls and sizes and places the five icons for the drawing area.

#include "main_form/Zelvane_main_form.h"

#include <cmath>

namespace Zelvane {

void TZelvaneMainForm::LayoutControls()
{
    auto const HalfWidth = static_cast<float>(ScreenWidth * 0.5);
    auto const HalfHeight = static_cast<float>(ScreenHeight * 0.5);

    TTrackBar* const TrackBar = CameraResolutionsTrackBar;
    TrackBar->SetX(HalfWidth - TrackBar->Width() * 0.5f);
    TrackBar->SetY(HalfHeight - TrackBar->Height() * 0.5f);
    CameraResolutionsRectangle->SetWidth(TrackBar->Width());
    CameraResolutionsLabel->SetWidth(TrackBar->Width() - CameraResolutionsLabel->X());
    CameraResolutionsRectangle->SetHeight(CameraResolutionsLabel->Height() + CameraResolutionsLabel->Y());
    CameraResolutionsRectangle->SetX(TrackBar->X());
    // The trackbar's height, not the rectangle's, sets the gap above it.
    CameraResolutionsRectangle->SetY(TrackBar->Y() - TrackBar->Height() - 10);
    OKButton->SetX(HalfWidth - OKButton->Width() * 0.5f);
    OKButton->SetY(TrackBar->Y() + TrackBar->Height() + 10);

    // Top row at 40 % of the height, bottom row at 60 %, each centred on the middle of the width.
    LayoutIcon(SwitchFrontAndBackCameraIconRectangle, SwitchIconPlacement, 0.3, 0.4);
    LayoutIcon(CameraIconRectangle, CameraIconPlacement, 0.5, 0.4);
    LayoutIcon(SettingsIconRectangle, SettingsIconPlacement, 0.7, 0.4);
    LayoutIcon(EyeIconRectangle, EyeIconPlacement, 0.4, 0.6);
    LayoutIcon(AboutIconRectangle, AboutIconPlacement, 0.6, 0.6);
}

// Sizes the icon from the long side keeping its image's aspect, centres it on (Fx, Fy) of the
// drawing area and records its resting place. Geometry only: visibility and scale stay.
void TZelvaneMainForm::LayoutIcon(TRectangle* Icon, TIconPlacement& Placement, double Fx, double Fy)
{
    TBitmap const& Image = Icon->Fill.Bitmap.Bitmap;
    Icon->SetHeight(static_cast<float>(ScreenLongSide * IconSizeRatio));
    // An icon without an image is laid out square.
    if (Image.Height() > 0)
        Icon->SetWidth(
            static_cast<float>(Image.Width()) * Icon->Height() / static_cast<float>(Image.Height()));
    else
        Icon->SetWidth(Icon->Height());
    Icon->SetX(static_cast<float>(ScreenWidth * Fx) - Icon->Width() * 0.5f);
    Icon->SetY(static_cast<float>(ScreenHeight * Fy) - Icon->Height() * 0.5f);
    Placement.Left = static_cast<std::int32_t>(std::trunc(Icon->X()));
    Placement.Top = static_cast<std::int32_t>(std::trunc(Icon->Y()));
    Placement.CenterX
        = static_cast<std::int32_t>(std::trunc(static_cast<float>(Placement.Left) + Icon->Width() * 0.5f));
    Placement.CenterY
        = static_cast<std::int32_t>(std::trunc(static_cast<float>(Placement.Top) + Icon->Height() * 0.5f));
}

} // namespace Zelvane
