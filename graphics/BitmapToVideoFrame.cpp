#include "graphics/BitmapToVideoFrame.h"

#include "graphics/BilinearScale.h"
#include "graphics/Bitmap.h"

#include <emmintrin.h>
#include <libyuv.h>

#include <array>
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

// Luma of each opaque grey, taken from libyuv's own BGRA conversion so that a grey picture gives
// byte for byte the frame its BGRA expansion gives. (Chroma of a grey is 128 exactly: the colour
// weights of U and V each sum to zero.) Its BT.601 weights make the luma of grey v
// (Scale * v + Offset) >> 8, which 16-bit lanes compute sixteen levels at a time; Affine says
// whether the table is that line, and a libyuv with other weights gets the table alone.
struct TGreyLuma {
    static constexpr std::uint16_t Scale = 66 + 129 + 25;
    static constexpr std::uint16_t Offset = 0x1080;
    std::array<std::uint8_t, 256> Table {};
    bool Affine = true;
};

TGreyLuma const& GreyLuma()
{
    static TGreyLuma const Luma = [] {
        std::array<std::uint32_t, 256> Greys {};
        for (std::uint32_t Level = 0; Level < 256; ++Level)
            Greys[Level] = 0xFF000000u + Level * 0x010101u;
        TGreyLuma Result;
        libyuv::ARGBToI400(
            reinterpret_cast<std::uint8_t const*>(Greys.data()), 256 * 4, Result.Table.data(), 256, 256, 1);
        for (std::uint32_t Level = 0; Level < 256; ++Level)
            Result.Affine
                = Result.Affine && Result.Table[Level] == (TGreyLuma::Scale * Level + TGreyLuma::Offset) >> 8;
        return Result;
    }();
    return Luma;
}

// Sixteen lumas from sixteen greys.
inline __m128i LumaOfSixteen(__m128i Greys)
{
    __m128i const Zero = _mm_setzero_si128();
    __m128i const Scale = _mm_set1_epi16(static_cast<short>(TGreyLuma::Scale));
    __m128i const Offset = _mm_set1_epi16(static_cast<short>(TGreyLuma::Offset));
    __m128i const Low
        = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(Greys, Zero), Scale), Offset), 8);
    __m128i const High
        = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(Greys, Zero), Scale), Offset), 8);
    return _mm_packus_epi16(Low, High);
}

void GreyToLuma(std::uint8_t const* Grey, std::int32_t Width, std::int32_t Height, std::uint8_t* Luma,
    std::int32_t LumaStride)
{
    TGreyLuma const& Line = GreyLuma();
    std::int32_t const Fast = Line.Affine ? Width / 16 * 16 : 0;
    for (std::int32_t Y = 0; Y < Height; ++Y, Grey += Width, Luma += LumaStride) {
        for (std::int32_t X = 0; X < Fast; X += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Luma + X),
                LumaOfSixteen(_mm_loadu_si128(reinterpret_cast<__m128i const*>(Grey + X))));
        for (std::int32_t X = Fast; X < Width; ++X)
            Luma[X] = Line.Table[Grey[X]];
    }
}

// YUY2 of a grey picture: each pixel pair Y0 128 Y1 128; an odd last pixel's pair has a Y1 of 0,
// as libyuv writes it (no pixel is there).
void GreyToYuy2(std::uint8_t const* Grey, std::int32_t Width, std::int32_t Height, std::uint8_t* Frame,
    std::int32_t FrameStride)
{
    TGreyLuma const& Line = GreyLuma();
    std::int32_t const Fast = Line.Affine ? Width / 16 * 16 : 0;
    __m128i const Neutral = _mm_set1_epi8(static_cast<char>(128));
    for (std::int32_t Y = 0; Y < Height; ++Y, Grey += Width, Frame += FrameStride) {
        for (std::int32_t X = 0; X < Fast; X += 16) {
            __m128i const Luma = LumaOfSixteen(_mm_loadu_si128(reinterpret_cast<__m128i const*>(Grey + X)));
            auto* const Out = reinterpret_cast<__m128i*>(Frame + 2 * X);
            _mm_storeu_si128(Out, _mm_unpacklo_epi8(Luma, Neutral));
            _mm_storeu_si128(Out + 1, _mm_unpackhi_epi8(Luma, Neutral));
        }
        std::uint8_t* Out = Frame + 2 * Fast;
        for (std::int32_t X = Fast; X < Width; X += 2, Out += 4) {
            Out[0] = Line.Table[Grey[X]];
            Out[1] = 128;
            Out[2] = X + 1 < Width ? Line.Table[Grey[X + 1]] : 0;
            Out[3] = 128;
        }
    }
}

// Chroma rows of a grey picture: Count bytes of 128 in each of Rows rows, Stride bytes apart (the
// rows' padding left as libyuv leaves it).
void NeutralChroma(std::uint8_t* Plane, std::int32_t Stride, std::int32_t Count, std::int32_t Rows)
{
    for (std::int32_t Row = 0; Row < Rows; ++Row, Plane += Stride)
        std::memset(Plane, 128, static_cast<std::size_t>(Count));
}

bool GreyToVideoFrame(
    TBitmap const& Source, TVideoFrameFormat Format, TVideoFrameLayout const& Layout, std::uint8_t* Frame)
{
    std::int32_t const Width = Source.Width();
    std::int32_t const Height = Source.Height();
    std::int32_t const ChromaWidth = (Width + 1) / 2;
    std::int32_t const ChromaHeight = (Height + 1) / 2;
    std::uint8_t const* Grey = Source.GreyBits();
    switch (Format) {
    case TVideoFrameFormat::I420:
        GreyToLuma(Grey, Width, Height, Frame, Layout.Stride[0]);
        NeutralChroma(Frame + Layout.Offset[1], Layout.Stride[1], ChromaWidth, ChromaHeight);
        NeutralChroma(Frame + Layout.Offset[2], Layout.Stride[2], ChromaWidth, ChromaHeight);
        return true;
    case TVideoFrameFormat::NV12:
        GreyToLuma(Grey, Width, Height, Frame, Layout.Stride[0]);
        NeutralChroma(Frame + Layout.Offset[1], Layout.Stride[1], ChromaWidth * 2, ChromaHeight);
        return true;
    case TVideoFrameFormat::YUY2:
        GreyToYuy2(Grey, Width, Height, Frame, Layout.Stride[0]);
        return true;
    case TVideoFrameFormat::BGRx:
        ExpandGreyToBgra(Grey, static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height),
            reinterpret_cast<std::uint32_t*>(Frame));
        return true;
    }
    return false;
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
    if (Source.IsEmpty())
        return false;
    std::int32_t const Width = Source.Width();
    std::int32_t const Height = Source.Height();
    TVideoFrameLayout const Layout = VideoFrameLayout(Format, Width, Height);
    if (Source.Format() == TPixelFormat::Grey)
        return GreyToVideoFrame(Source, Format, Layout, Frame);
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
