#pragma once

// A 32-bit BGRA bitmap (bytes B, G, R, A from the lowest address), premultiplied alpha, rows
// packed with Stride = Width * 4. Pixels live in one 64-byte aligned buffer owned by the bitmap;
// the Qt backend paints straight from that buffer without a copy.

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

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(std::int32_t Width, std::int32_t Height); // every pixel 0 (transparent black)
    TBitmap(TBitmap const&) = delete;
    TBitmap& operator=(TBitmap const&) = delete;

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    bool IsEmpty() const { return FWidth <= 0 || FHeight <= 0; }

    // Takes a new size; the pixels become transparent black. A negative size counts as 0.
    void SetSize(std::int32_t Width, std::int32_t Height);
    void SetWidth(std::int32_t Width) { SetSize(Width, FHeight); }
    void SetHeight(std::int32_t Height) { SetSize(FWidth, Height); }
    // Takes a new size and leaves the pixels undefined, for a caller that overwrites them all
    // (a frame conversion): no clearing pass over memory that is written right after.
    void SetSizeForOverwrite(std::int32_t Width, std::int32_t Height) { Resize(Width, Height); }

    // Makes this an independent copy of Source (size and pixels); reuses the buffer when it fits.
    void Assign(TBitmap const& Source);
    // Exchanges pixels and size with Other in O(1).
    void Swap(TBitmap& Other) noexcept;

    // Map fails (returns false) only for an empty bitmap; Unmap is then not needed.
    bool Map(TMapAccess Access, TBitmapData& Data);
    void Unmap(TBitmapData& Data);

    // Takes the size and the pixels of an outside BGRA image (rows StrideInBytes apart), mirrored
    // left-right when Mirror is set: one pass over the memory instead of a copy and a flip.
    void CopyFrom(std::uint8_t const* Source, std::int32_t Width, std::int32_t Height,
        std::ptrdiff_t StrideInBytes, bool Mirror);

    // Reverses the pixels of every row in place.
    void FlipHorizontal();
    // Every pixel := Color.
    void Clear(TAlphaColor Color);
    // Scales the Source part of Bitmap onto Destination with bilinear filtering. Source is clipped
    // to Bitmap; pixels outside Destination (and outside this bitmap) stay as they are. Rects are
    // rounded to whole pixels. With Rows, Bitmap's rows (counted from its top) are asked for as
    // the scaler reaches them (see ISourceRows); rows it does not read may never be asked for.
    void DrawBitmap(TBitmap const& Bitmap, TRectF Source, TRectF Destination, ISourceRows* Rows = nullptr);

    std::uint32_t Pixel(std::int32_t X, std::int32_t Y) const { return FBits[Y * FWidth + X]; }
    void SetPixel(std::int32_t X, std::int32_t Y, std::uint32_t Color) { FBits[Y * FWidth + X] = Color; }
    std::uint32_t const* Bits() const { return FBits.get(); }
    std::uint32_t* Bits() { return FBits.get(); }

private:
    // Takes the size (a negative one counts as 0), growing the buffer only when the new size does
    // not fit; the pixels are left as they are, for a caller that overwrites them all.
    void Resize(std::int32_t Width, std::int32_t Height);

    struct TFreeAligned {
        void operator()(std::uint32_t* Pixels) const;
    };
    std::unique_ptr<std::uint32_t[], TFreeAligned> FBits;
    std::size_t FCapacity = 0; // pixels the buffer can hold
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
};

} // namespace Zelvane
