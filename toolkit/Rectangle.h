#pragma once

#include "graphics/Bitmap.h"
#include "toolkit/Control.h"

namespace Zelvane {

enum class TWrapMode { Tile, TileOriginal, TileStretch };

struct TBrushBitmap {
    TWrapMode WrapMode = TWrapMode::Tile;
    TBitmap Bitmap;
};

// Fill or outline of a shape. Kind None paints nothing; Bitmap paints Bitmap.Bitmap (stretched over
// the whole shape with TileStretch).
struct TBrush {
    TBrushKind Kind = TBrushKind::Solid;
    TAlphaColor Color = 0xFFE0E0E0;
    TBrushBitmap Bitmap;
};

class TRectangle : public TControl {
public:
    using TControl::TControl;
    TBrush Fill;
    TBrush Stroke { TBrushKind::Solid, 0xFF000000, {} };
};

// A rectangle with a pointer (callout) on one side.
class TCalloutRectangle : public TRectangle {
public:
    using TRectangle::TRectangle;
    float CalloutWidth = 23;
    float CalloutLength = 11;
};

} // namespace Zelvane
