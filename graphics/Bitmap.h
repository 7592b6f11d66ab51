#pragma once

// A 32-bit BGRA bitmap (bytes B, G, R, A from the lowest address), premultiplied alpha, rows
// packed with Stride = Width * 4; or a grey one, one byte a pixel (rows packed, Stride = Width),
// whose pixel v reads as the opaque grey 0xFF000000 + v * 0x010101. Pixels live in one 64-byte
// aligned buffer owned by the bitmap; the Qt backend paints straight from that buffer without a
// copy.

#include "graphics/BilinearScale.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Zelvane {

// Row access to a mapped bitmap: pixel (x, y) is Scanline(y)[x].
struct TBitmapData {
    std::uint32_t* Bits = nullptr;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::ptrdiff_t StrideInPixels = 0;

    std::uint32_t* Scanline(std::int32_t Y) const { return Bits + Y * StrideInPixels; }
};

enum class TMapAccess { Read, Write, ReadWrite };

// How a bitmap keeps its pixels: Bgra four bytes a pixel, Grey one (an opaque grey level).
enum class TPixelFormat { Bgra, Grey };

class TBitmap {
public:
    TBitmap() = default;
    // Every pixel 0: transparent black in Bgra, black in Grey.
    TBitmap(std::int32_t Width, std::int32_t Height, TPixelFormat Format = TPixelFormat::Bgra);
    TBitmap(TBitmap const&) = delete;
    TBitmap& operator=(TBitmap const&) = delete;

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    bool IsEmpty() const { return FWidth <= 0 || FHeight <= 0; }
    TPixelFormat Format() const { return FFormat; }
    // Takes another pixel format and becomes empty (0 x 0).
    void SetFormat(TPixelFormat Format);

    // Takes a new size; the pixels become transparent black. A negative size counts as 0.
    void SetSize(std::int32_t Width, std::int32_t Height);
    void SetWidth(std::int32_t Width) { SetSize(Width, FHeight); }
    void SetHeight(std::int32_t Height) { SetSize(FWidth, Height); }
    // Takes a new size and leaves the pixels undefined, for a caller that overwrites them all
    // (a frame conversion): no clearing pass over memory that is written right after.
    void SetSizeForOverwrite(std::int32_t Width, std::int32_t Height) { Resize(Width, Height); }

    // Makes this an independent copy of Source (format, size and pixels); reuses the buffer when
    // it fits.
    void Assign(TBitmap const& Source);
    // Makes this a Bgra copy of Source of the same size: a grey bitmap is expanded to its opaque
    // greys, a Bgra one copied.
    void AssignAsBgra(TBitmap const& Source);
    // Exchanges pixels, format and size with Other in O(1).
    void Swap(TBitmap& Other) noexcept;

    // Map fails (returns false) for an empty or a grey bitmap; Unmap is then not needed. A grey
    // bitmap's rows are GreyBits() + Y * Width().
    bool Map(TMapAccess Access, TBitmapData& Data);
    void Unmap(TBitmapData& Data);

    // Takes the size and the pixels of an outside BGRA image (rows StrideInBytes apart), mirrored
    // left-right when Mirror is set: one pass over the memory instead of a copy and a flip. The
    // bitmap becomes Bgra.
    void CopyFrom(std::uint8_t const* Source, std::int32_t Width, std::int32_t Height,
        std::ptrdiff_t StrideInBytes, bool Mirror);

    // Reverses the pixels of every row in place.
    void FlipHorizontal();
    // Every pixel := Color (in Grey: its blue channel, the grey level of an opaque grey).
    void Clear(TAlphaColor Color);
    // Scales the Source part of Bitmap (either format) onto Destination with bilinear filtering;
    // a grey Bitmap is scaled as the opaque greys it reads as. Source is clipped to Bitmap; pixels
    // outside Destination (and outside this bitmap) stay as they are. Rects are rounded to whole
    // pixels. With Rows, Bitmap's rows (counted from its top) are asked for as the scaler reaches
    // them (see ISourceRows); rows it does not read may never be asked for. Draws only into a Bgra
    // bitmap; a grey one stays as it is.
    void DrawBitmap(TBitmap const& Bitmap, TRectF Source, TRectF Destination, ISourceRows* Rows = nullptr);

    // The pixel as BGRA (a grey one as its opaque grey).
    std::uint32_t Pixel(std::int32_t X, std::int32_t Y) const
    {
        if (FFormat == TPixelFormat::Grey)
            return 0xFF000000u + GreyBits()[Y * FWidth + X] * 0x010101u;
        return FBits[Y * FWidth + X];
    }
    // Grey: the colour's blue channel becomes the pixel's grey level.
    void SetPixel(std::int32_t X, std::int32_t Y, std::uint32_t Color)
    {
        if (FFormat == TPixelFormat::Grey)
            GreyBits()[Y * FWidth + X] = static_cast<std::uint8_t>(Color);
        else
            FBits[Y * FWidth + X] = Color;
    }
    // The pixels of a Bgra bitmap.
    std::uint32_t const* Bits() const { return FBits.get(); }
    std::uint32_t* Bits() { return FBits.get(); }
    // The pixels of a grey bitmap.
    std::uint8_t const* GreyBits() const { return reinterpret_cast<std::uint8_t const*>(FBits.get()); }
    std::uint8_t* GreyBits() { return reinterpret_cast<std::uint8_t*>(FBits.get()); }
    std::size_t BytesPerPixel() const { return FFormat == TPixelFormat::Grey ? 1 : 4; }

private:
    // Takes the size (a negative one counts as 0), growing the buffer only when the new size does
    // not fit; the pixels are left as they are, for a caller that overwrites them all.
    void Resize(std::int32_t Width, std::int32_t Height);

    struct TFreeAligned {
        void operator()(std::uint32_t* Pixels) const;
    };
    std::unique_ptr<std::uint32_t[], TFreeAligned> FBits;
    std::size_t FCapacity = 0; // bytes the buffer can hold
    TPixelFormat FFormat = TPixelFormat::Bgra;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
};

// The whole pixels DrawBitmap(Bitmap, Source, Destination) writes in a Width x Height bitmap;
// empty where it writes none.
TRectF DrawnRect(
    TBitmap const& Bitmap, TRectF Source, TRectF Destination, std::int32_t Width, std::int32_t Height);

// Draws what DrawBitmap(Bitmap, Source, Destination) draws into a bitmap, into a part of that
// bitmap held elsewhere: Part's pixel (0, 0) stands for the bitmap's pixel (Left, Top), and only
// the Part.Width x Part.Height pixels from there are written, each exactly as DrawBitmap would.
// For a picture drawn straight into what a window shows, a part at a time.
void DrawBitmapPart(TBitmapData const& Part, std::int32_t Left, std::int32_t Top, TBitmap const& Bitmap,
    TRectF Source, TRectF Destination, ISourceRows* Rows = nullptr);

} // namespace Zelvane
