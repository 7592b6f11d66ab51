#pragma once

// Bilinear scaling of 32-bit BGRA images, exact for flat areas: a constant image stays the same
// constant at any scale, opaque stays opaque.
//
// Destination pixel (i, j) of a DestinationWidth x DestinationHeight rectangle samples the source
// at the centre-aligned position u = (i + 0.5) * SourceWidth / DestinationWidth - 0.5 (clamped to
// the source), likewise v, in 16.16 fixed point. Each row first blends its two source columns
// with 7-bit weights, ((128 - w) * p + w * q + 64) >> 7 per channel, then the two rows are blended
// the same way. Hence the same size is an exact copy, and halving is the rounded mean of pairs,
// taken across and then down. The result of a pixel does not depend on which part is drawn.

#include <cstddef>
#include <cstdint>

namespace Zelvane {

struct TScaleRegion {
    // Size of the whole (virtual) destination rectangle the source is scaled onto.
    std::int32_t DestinationWidth = 0;
    std::int32_t DestinationHeight = 0;
    // The part of that rectangle that is written, relative to its top-left corner.
    std::int32_t ClipLeft = 0;
    std::int32_t ClipTop = 0;
    std::int32_t ClipWidth = 0;
    std::int32_t ClipHeight = 0;
};

// Source rows made while the scaler runs, so that each is read back while it is still in the
// cache: Need(N) comes before the scaler reads any of the rows 0 .. N - 1 (counted from the
// source pointer) that it has not been promised yet; N never decreases. Rows the scale skips are
// never asked for.
class ISourceRows {
public:
    virtual void Need(std::int32_t Rows) = 0;

protected:
    ~ISourceRows() = default;
};

// Scales Source (rows SourceStride pixels apart) onto Region and writes the clipped part to
// Target, which points at the clip's top-left pixel (rows TargetStride pixels apart). Source
// and Target must not overlap. Sizes must be positive and the clip inside the rectangle. With
// Rows, the source's rows are asked for as they are reached (see ISourceRows).
void ScaleBilinear(std::uint32_t const* Source, std::int32_t SourceWidth, std::int32_t SourceHeight,
    std::ptrdiff_t SourceStride, std::uint32_t* Target, std::ptrdiff_t TargetStride,
    TScaleRegion const& Region, ISourceRows* Rows = nullptr);

// The same for a grey source, one byte a pixel (rows SourceStride bytes apart), each byte v read as
// the opaque grey 0xFF000000 + v * 0x010101: the target gets exactly what ScaleBilinear gives for
// that BGRA picture, with the greys expanded only as the rows are read, never as a whole picture.
void ScaleBilinearGrey(std::uint8_t const* Source, std::int32_t SourceWidth, std::int32_t SourceHeight,
    std::ptrdiff_t SourceStride, std::uint32_t* Target, std::ptrdiff_t TargetStride,
    TScaleRegion const& Region, ISourceRows* Rows = nullptr);

// Target[I] := 0xFF000000 + Grey[I] * 0x010101 for I in [0, Count). The buffers must not overlap.
void ExpandGreyToBgra(std::uint8_t const* Grey, std::size_t Count, std::uint32_t* Target);

} // namespace Zelvane
