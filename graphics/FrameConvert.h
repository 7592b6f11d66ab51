#pragma once

// Conversion of a camera frame in one of the formats cameras and decoders deliver straight into a
// BGRA bitmap with libyuv, mirrored left-right in the same pass when asked: the frame is read once
// and the bitmap written once, with no intermediate BGRA copy.

#include "graphics/Bitmap.h"

#include <cstddef>
#include <cstdint>

namespace Zelvane {

enum class TFrameFormat {
    Bgra, // B, G, R, A bytes (also BGRx: the fourth byte is ignored and the result is opaque)
    Bgrx,
    Yuy2, // packed 4:2:2, Y0 U Y1 V
    Uyvy, // packed 4:2:2, U Y0 V Y1
    Nv12, // Y plane, then interleaved U V at half width and height
    I420, // Y, U, V planes, chroma at half width and height
    I422, // Y, U, V planes, chroma at half width, full height
};

// How Y'CbCr maps to R'G'B'. The packed 4:2:2 formats are always converted as BT.601 limited
// range: libyuv has no other matrix for them.
enum class TYuvMatrix { Bt601, Bt709, Bt2020 };

struct TFramePlanes {
    TFrameFormat Format = TFrameFormat::Bgra;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint8_t const* Data[3] = {};
    std::ptrdiff_t Stride[3] = {}; // bytes from one row of a plane to the next
    // Bytes readable from Data[Plane] on (to the end of the buffer that holds the plane): no row
    // of the plane is read unless it lies inside them.
    std::size_t Bytes[3] = {};
    TYuvMatrix Matrix = TYuvMatrix::Bt601;
    bool FullRange = false; // Y and chroma over 0..255 (JPEG) instead of 16..235/240
};

// True when Frame can be read: it has a size, and every row its format needs of every plane
// (Height rows, or half of them rounded up for 4:2:0 chroma; Width pixels' bytes, chroma at half
// width rounded up) lies within that plane's Bytes, with a stride of at least a row's bytes (and
// no more than libyuv's int takes). A frame read past its buffer's end would crash the program or
// show memory that is not the picture, so the conversions below refuse every frame that does not
// fit.
bool FrameFits(TFramePlanes const& Frame);

// Bitmap := Frame as opaque BGRA, mirrored left-right when Mirror; Bitmap takes the frame's size.
// False (Bitmap unchanged) for a frame that does not fit (an empty one among them) or a conversion
// libyuv refuses.
bool ConvertFrame(TFramePlanes const& Frame, TBitmap& Bitmap, bool Mirror);

// Rows [First, First + Count) of Frame as opaque BGRA into Target (Count packed rows of
// Frame.Width pixels), mirrored left-right when Mirror. The rows come out as the whole frame's
// conversion gives them, whatever the run. False (Target undefined) for a frame that does not fit,
// rows outside it or a conversion libyuv refuses.
bool ConvertFrameRows(
    TFramePlanes const& Frame, std::int32_t First, std::int32_t Count, std::uint32_t* Target, bool Mirror);

} // namespace Zelvane
