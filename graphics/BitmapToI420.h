#pragma once

// An opaque bitmap as I420 (planar Y'CbCr 4:2:0, BT.601 limited range), for the consumers of the
// shared camera, which take I420.

#include <cstdint>

namespace Zelvane {

class TBitmap;

// Writes Source's Y plane (Width x Height) and its U and V planes (half the size, rounded up)
// into the planes given, rows Stride bytes apart. False, writing nothing, for an empty bitmap.
bool BitmapToI420(TBitmap const& Source, std::uint8_t* Y, std::int32_t StrideY, std::uint8_t* U,
    std::int32_t StrideU, std::uint8_t* V, std::int32_t StrideV);

} // namespace Zelvane
