#pragma once

#include "graphics/Bitmap.h"
#include "toolkit/Control.h"

namespace Zelvane {

enum class TWrapMode { Tile, TileOriginal, TileStretch };

// Pixels of a fill bitmap made when they are painted instead of kept in the bitmap: inside Part
// (in the bitmap's pixels) the painter has them drawn straight into its own pixels (a window's
// backing store), and takes only the rest from the bitmap. For a picture that changes with every
// frame, this spares a copy of the whole picture per frame.
class IFillPicture {
public:
    // The whole pixels of the bitmap made here.
    virtual TRectF Part() const = 0;
    // Writes the bitmap's pixels of the Target.Width x Target.Height rectangle whose top-left pixel
    // is (Left, Top), a rectangle inside Part, into Target.
    virtual void Draw(std::int32_t Left, std::int32_t Top, TBitmapData const& Target) const = 0;

protected:
    ~IFillPicture() = default;
};

struct TBrushBitmap {
    TWrapMode WrapMode = TWrapMode::Tile;
    TBitmap Bitmap;
    // Set by the bitmap's owner while every pixel of Bitmap is opaque: a stretched opaque fill
    // hides what lies under it, so the painter need not paint that first.
    bool Opaque = false;
    // Set by the bitmap's owner while the pixels inside Picture->Part() are made by Picture rather
    // than held in Bitmap; only with Opaque, and for a bitmap stretched one to one.
    IFillPicture const* Picture = nullptr;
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
    // Only the pixels of the fill bitmap inside BitmapPart changed: repaints the part of the window
    // that shows them (all of the rectangle unless the bitmap is stretched over it). A stretched
    // bitmap of the rectangle's size in device pixels is taken to be painted one to one.
    void RepaintFillPart(TRectF const& BitmapPart);

    TBrush Fill;
    TBrush Stroke { TBrushKind::Solid, 0xFF000000, {} };
};

// Whether Bitmap stretched over an area of Width x Height client pixels is painted one to one: it
// has the area's size in device pixels (Ratio of them per client pixel). The painter then draws it
// without scaling, and a change of some of its pixels touches no neighbours.
bool StretchIsOneToOne(TBitmap const& Bitmap, float Width, float Height, double Ratio);

// A rectangle with a pointer (callout) on one side.
class TCalloutRectangle : public TRectangle {
public:
    using TRectangle::TRectangle;
    float CalloutWidth = 23;
    float CalloutLength = 11;
};

} // namespace Zelvane
