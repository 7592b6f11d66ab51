#include "graphics/BitmapToVideoFrame.h"

#include "graphics/Bitmap.h"

#include <libyuv.h>

#include <cstring>

namespace Zelvane {

namespace {

constexpr std::int32_t RoundUp4(std::int32_t Value)
{
    return (Value + 3) & ~3;
}
constexpr std::int32_t RoundUp2(std::int32_t Value)
{
    return (Value + 1) & ~1;
}

} // namespace

TVideoFrameLayout VideoFrameLayout(TVideoFrameFormat Format, std::int32_t Width, std::int32_t Height)
{
    TVideoFrameLayout Layout;
    if (Width <= 0 || Height <= 0)
        return Layout;
    // Chroma planes cover pixel pairs: an odd last column or row has a chroma sample of its own.
    std::int32_t const ChromaWidth = (Width + 1) / 2;
    std::int32_t const ChromaHeight = (Height + 1) / 2;
    switch (Format) {
    case TVideoFrameFormat::I420:
        Layout.Planes = 3;
        Layout.Stride = { RoundUp4(Width), RoundUp4(ChromaWidth), RoundUp4(ChromaWidth) };
        Layout.Offset[1] = Layout.Stride[0] * RoundUp2(Height);
        Layout.Offset[2] = Layout.Offset[1] + Layout.Stride[1] * ChromaHeight;
        Layout.Size = Layout.Offset[2] + Layout.Stride[2] * ChromaHeight;
        break;
    case TVideoFrameFormat::NV12:
        Layout.Planes = 2;
        Layout.Stride = { RoundUp4(Width), RoundUp4(ChromaWidth * 2), 0 };
        Layout.Offset[1] = Layout.Stride[0] * RoundUp2(Height);
        Layout.Size = Layout.Offset[1] + Layout.Stride[1] * ChromaHeight;
        break;
    case TVideoFrameFormat::YUY2:
        Layout.Planes = 1;
        Layout.Stride[0] = RoundUp4(ChromaWidth * 4);
        Layout.Size = Layout.Stride[0] * Height;
        break;
    case TVideoFrameFormat::BGRx:
        Layout.Planes = 1;
        Layout.Stride[0] = Width * 4;
        Layout.Size = Layout.Stride[0] * Height;
        break;
    }
    return Layout;
}

bool BitmapToVideoFrame(TBitmap const& Source, TVideoFrameFormat Format, std::uint8_t* Frame)
{
    if (Source.IsEmpty() || Source.Format() != TPixelFormat::Bgra)
        return false;
    std::int32_t const Width = Source.Width();
    std::int32_t const Height = Source.Height();
    TVideoFrameLayout const Layout = VideoFrameLayout(Format, Width, Height);
    // libyuv's "ARGB" is the bytes B, G, R, A: the bitmap's own layout. Its Y'CbCr conversions are
    // BT.601 limited range, which the formats offered say.
    auto const* Pixels = reinterpret_cast<std::uint8_t const*>(Source.Bits());
    std::int32_t const PixelStride = Width * 4;
    auto Plane = [&](int Index) { return Frame + Layout.Offset[Index]; };
    switch (Format) {
    case TVideoFrameFormat::I420:
        return libyuv::ARGBToI420(Pixels, PixelStride, Plane(0), Layout.Stride[0], Plane(1), Layout.Stride[1],
                   Plane(2), Layout.Stride[2], Width, Height)
            == 0;
    case TVideoFrameFormat::NV12:
        return libyuv::ARGBToNV12(
                   Pixels, PixelStride, Plane(0), Layout.Stride[0], Plane(1), Layout.Stride[1], Width, Height)
            == 0;
    case TVideoFrameFormat::YUY2:
        return libyuv::ARGBToYUY2(Pixels, PixelStride, Plane(0), Layout.Stride[0], Width, Height) == 0;
    case TVideoFrameFormat::BGRx:
        std::memcpy(Frame, Pixels, static_cast<std::size_t>(Layout.Size));
        return true;
    }
    return false;
}

} // namespace Zelvane
