#include "graphics/BitmapToI420.h"

#include "graphics/Bitmap.h"

#include <libyuv.h>

namespace Zelvane {

bool BitmapToI420(TBitmap const& Source, std::uint8_t* Y, std::int32_t StrideY, std::uint8_t* U,
    std::int32_t StrideU, std::uint8_t* V, std::int32_t StrideV)
{
    if (Source.IsEmpty())
        return false;
    // libyuv's "ARGB" is the bytes B, G, R, A: the bitmap's own layout. Its conversion is BT.601
    // limited range, which the caps of the shared camera say.
    return libyuv::ARGBToI420(reinterpret_cast<std::uint8_t const*>(Source.Bits()), Source.Width() * 4, Y,
               StrideY, U, StrideU, V, StrideV, Source.Width(), Source.Height())
        == 0;
}

} // namespace Zelvane
