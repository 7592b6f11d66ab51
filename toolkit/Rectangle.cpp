#include "toolkit/Rectangle.h"

#include "toolkit/Form.h"

#include <algorithm>
#include <cmath>

namespace Zelvane {

bool StretchIsOneToOne(TBitmap const& Bitmap, float Width, float Height, double Ratio)
{
    return Bitmap.Width() == std::lround(Width * Ratio) && Bitmap.Height() == std::lround(Height * Ratio);
}

void TRectangle::RepaintFillPart(TRectF const& BitmapPart)
{
    TBitmap const& Bitmap = Fill.Bitmap.Bitmap;
    TForm* const Form = ParentForm();
    if (!Form || Fill.Kind != TBrushKind::Bitmap || Fill.Bitmap.WrapMode != TWrapMode::TileStretch
        || Bitmap.IsEmpty()) {
        Repaint();
        return;
    }
    // The stretch maps bitmap pixel (x, y) to Area.Left + x * Area.Width() / Bitmap.Width(), ...
    TRectF const Area = AbsoluteRect();
    float const ScaleX = Area.Width() / static_cast<float>(Bitmap.Width());
    float const ScaleY = Area.Height() / static_cast<float>(Bitmap.Height());
    // A stretch that is not one to one is smooth and blends each changed pixel into its
    // neighbours: one more pixel each side.
    bool const OneToOne = StretchIsOneToOne(Bitmap, Area.Width(), Area.Height(), Form->PixelRatio());
    float const MarginX = OneToOne ? 0 : std::max(ScaleX, 1.0f);
    float const MarginY = OneToOne ? 0 : std::max(ScaleY, 1.0f);
    TRectF const Part { std::max(Area.Left, Area.Left + BitmapPart.Left * ScaleX - MarginX),
        std::max(Area.Top, Area.Top + BitmapPart.Top * ScaleY - MarginY),
        std::min(Area.Right, Area.Left + BitmapPart.Right * ScaleX + MarginX),
        std::min(Area.Bottom, Area.Top + BitmapPart.Bottom * ScaleY + MarginY) };
    Form->Invalidate(Part);
}

} // namespace Zelvane
