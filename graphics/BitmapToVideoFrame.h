#pragma once

// An opaque bitmap as one frame of the formats camera consumers take: I420, NV12, YUY2 (Y'CbCr,
// BT.601 limited range) and BGRx. The layout is the packed one every consumer assumes when it is
// handed a single block of memory: rows a multiple of four bytes, planes one after another.

#include <array>
#include <cstdint>

namespace Zelvane {

class TBitmap;

enum class TVideoFrameFormat { I420, NV12, YUY2, BGRx };

struct TVideoFrameLayout {
    std::int32_t Planes = 0;
    std::array<std::int32_t, 3> Offset {};
    std::array<std::int32_t, 3> Stride {};
    // Bytes of the whole frame, every plane included.
    std::int32_t Size = 0;
};

// The layout of a Width x Height frame; all zero for an empty size.
TVideoFrameLayout VideoFrameLayout(TVideoFrameFormat Format, std::int32_t Width, std::int32_t Height);

// Writes Source (BGRA, or grey read as opaque greys) into Frame, laid out as VideoFrameLayout gives
// for the bitmap's size; Frame holds Layout.Size bytes. A grey bitmap gives the same bytes as its
// BGRA expansion. False, writing nothing, for an empty bitmap.
bool BitmapToVideoFrame(TBitmap const& Source, TVideoFrameFormat Format, std::uint8_t* Frame);

} // namespace Zelvane
