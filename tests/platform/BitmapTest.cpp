// TBitmap: copies, mirroring, buffer reuse, clearing and bilinear drawing.

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace Zelvane {
namespace {

constexpr std::uint32_t Untouched = 0x5A5A5A5Au;

// A pixel value unique to (X, Y), opaque.
std::uint32_t PatternPixel(std::int32_t X, std::int32_t Y)
{
    return 0xFF000000u | static_cast<std::uint32_t>(Y) << 12 | static_cast<std::uint32_t>(X);
}

void FillPattern(TBitmap& Bitmap)
{
    for (std::int32_t Y = 0; Y < Bitmap.Height(); ++Y)
        for (std::int32_t X = 0; X < Bitmap.Width(); ++X)
            Bitmap.SetPixel(X, Y, PatternPixel(X, Y));
}

// A smooth opaque gradient: bilinear scaling changes it only a little, so copies of it compare well.
void FillGradient(TBitmap& Bitmap)
{
    for (std::int32_t Y = 0; Y < Bitmap.Height(); ++Y)
        for (std::int32_t X = 0; X < Bitmap.Width(); ++X)
            Bitmap.SetPixel(X, Y,
                0xFF000000u | static_cast<std::uint32_t>(X * 9 % 256) << 16
                    | static_cast<std::uint32_t>(Y * 13 % 256) << 8
                    | static_cast<std::uint32_t>((X + Y) * 5 % 256));
}

std::vector<std::uint32_t> PixelsOf(TBitmap const& Bitmap)
{
    return { Bitmap.Bits(), Bitmap.Bits() + Bitmap.Width() * Bitmap.Height() };
}

// Pixels of Bitmap inside [Left, Right) x [Top, Bottom) that differ from Expected(X, Y).
template <typename TExpected>
int CountMismatches(TBitmap const& Bitmap, int Left, int Top, int Right, int Bottom, TExpected Expected)
{
    int Mismatches = 0;
    for (int Y = Top; Y < Bottom; ++Y)
        for (int X = Left; X < Right; ++X)
            Mismatches += Bitmap.Pixel(X, Y) != Expected(X, Y) ? 1 : 0;
    return Mismatches;
}

// Pixels outside [Left, Right) x [Top, Bottom) that no longer hold Untouched.
int CountTouchedOutside(TBitmap const& Bitmap, int Left, int Top, int Right, int Bottom)
{
    int Touched = 0;
    for (int Y = 0; Y < Bitmap.Height(); ++Y)
        for (int X = 0; X < Bitmap.Width(); ++X)
            if (X < Left || X >= Right || Y < Top || Y >= Bottom)
                Touched += Bitmap.Pixel(X, Y) != Untouched ? 1 : 0;
    return Touched;
}

TEST(BitmapTest, SizeAndClearedPixelsAfterSetSize)
{
    TBitmap Bitmap(6, 3);
    EXPECT_EQ(PixelsOf(Bitmap), std::vector<std::uint32_t>(18, 0));
    Bitmap.Clear(Untouched);
    Bitmap.SetSize(3, 6); // same pixel count: the buffer is reused, the pixels still cleared
    EXPECT_EQ(Bitmap.Width(), 3);
    EXPECT_EQ(Bitmap.Height(), 6);
    EXPECT_EQ(PixelsOf(Bitmap), std::vector<std::uint32_t>(18, 0));
    Bitmap.SetSize(-4, 5);
    EXPECT_TRUE(Bitmap.IsEmpty());
    EXPECT_EQ(Bitmap.Width(), 0);
}

// Found by the frame fuzzer: a bitmap made with no pixels has no buffer, and clearing it passed a
// null pointer to memset (undefined behaviour, caught under UndefinedBehaviorSanitizer).
TEST(BitmapTest, ABitmapWithoutPixelsIsMadeSizedAndCopiedIntoSafely)
{
    for (auto [Width, Height] :
        { std::pair { 0, 0 }, std::pair { 0, 7 }, std::pair { 5, 0 }, std::pair { -3, -3 } }) {
        TBitmap Bitmap(Width, Height);
        EXPECT_TRUE(Bitmap.IsEmpty());
        Bitmap.SetSize(Width, Height);
        Bitmap.CopyFrom(nullptr, Width, Height, 0, true);
        Bitmap.Clear(Untouched);
        EXPECT_TRUE(Bitmap.IsEmpty());
    }
}

TEST(BitmapTest, AssignMakesAnIndependentCopy)
{
    TBitmap Source(5, 3);
    FillPattern(Source);
    TBitmap Copy(9, 9);
    Copy.Assign(Source);
    ASSERT_EQ(Copy.Width(), 5);
    ASSERT_EQ(Copy.Height(), 3);
    EXPECT_EQ(PixelsOf(Copy), PixelsOf(Source));
    EXPECT_NE(Copy.Bits(), Source.Bits());

    Source.SetPixel(1, 1, 0xFF0000FFu);
    EXPECT_EQ(Copy.Pixel(1, 1), PatternPixel(1, 1));
    Copy.SetPixel(2, 2, 0xFF00FF00u);
    EXPECT_EQ(Source.Pixel(2, 2), PatternPixel(2, 2));

    TBitmap Empty;
    Copy.Assign(Empty);
    EXPECT_TRUE(Copy.IsEmpty());
}

TEST(BitmapTest, SteadySizeReusesTheBuffer)
{
    // A frame pass at an unchanged frame size must not allocate.
    TBitmap Source(8, 4);
    FillPattern(Source);
    TBitmap Target;
    Target.Assign(Source);
    std::uint32_t const* const Buffer = Target.Bits();
    Target.Assign(Source);
    EXPECT_EQ(Target.Bits(), Buffer);
    Target.SetSize(8, 4);
    EXPECT_EQ(Target.Bits(), Buffer);
    Target.CopyFrom(reinterpret_cast<std::uint8_t const*>(Source.Bits()), 8, 4, 32, true);
    EXPECT_EQ(Target.Bits(), Buffer);
    Target.SetSize(4, 2); // smaller fits too
    EXPECT_EQ(Target.Bits(), Buffer);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Buffer) % 64, 0u);
}

TEST(BitmapTest, SwapExchangesSizeAndPixels)
{
    TBitmap A(3, 2);
    FillPattern(A);
    TBitmap B(1, 4);
    B.Clear(Untouched);
    std::uint32_t const* const BufferOfA = A.Bits();
    A.Swap(B);
    EXPECT_EQ(B.Bits(), BufferOfA);
    EXPECT_EQ(B.Width(), 3);
    EXPECT_EQ(B.Height(), 2);
    EXPECT_EQ(B.Pixel(2, 1), PatternPixel(2, 1));
    EXPECT_EQ(A.Width(), 1);
    EXPECT_EQ(A.Height(), 4);
    EXPECT_EQ(A.Pixel(0, 3), Untouched);
}

TEST(BitmapTest, MapGivesRowsOfTheBitmap)
{
    TBitmap Empty;
    TBitmapData Data;
    EXPECT_FALSE(Empty.Map(TMapAccess::ReadWrite, Data));

    TBitmap Bitmap(4, 3);
    ASSERT_TRUE(Bitmap.Map(TMapAccess::ReadWrite, Data));
    EXPECT_EQ(Data.Width, 4);
    EXPECT_EQ(Data.Height, 3);
    Data.Scanline(2)[1] = 0xFF123456u;
    Bitmap.Unmap(Data);
    EXPECT_EQ(Bitmap.Pixel(1, 2), 0xFF123456u);
}

TEST(BitmapTest, FlipHorizontalReversesEveryRow)
{
    for (std::int32_t Width : { 1, 2, 5, 8, 33 }) {
        SCOPED_TRACE("width " + std::to_string(Width));
        TBitmap Bitmap(Width, 3);
        FillPattern(Bitmap);
        Bitmap.FlipHorizontal();
        EXPECT_EQ(CountMismatches(
                      Bitmap, 0, 0, Width, 3, [&](int X, int Y) { return PatternPixel(Width - 1 - X, Y); }),
            0);
    }
}

TEST(BitmapTest, CopyFromTakesSizeAndPixelsWithOrWithoutMirror)
{
    struct TCase {
        std::int32_t Width;
        std::int32_t Padding; // pixels after each row of the source
        bool Mirror;
    };
    TCase const Cases[] = { { 7, 0, false }, { 7, 0, true }, { 7, 3, false }, { 7, 3, true }, { 16, 0, true },
        { 16, 5, true }, { 1, 2, true } };
    constexpr std::int32_t Height = 5;
    for (TCase const& Case : Cases) {
        SCOPED_TRACE("width " + std::to_string(Case.Width) + ", padding " + std::to_string(Case.Padding)
            + (Case.Mirror ? ", mirrored" : ""));
        std::int32_t const Stride = Case.Width + Case.Padding;
        std::vector<std::uint32_t> Source(Stride * Height, Untouched);
        for (std::int32_t Y = 0; Y < Height; ++Y)
            for (std::int32_t X = 0; X < Case.Width; ++X)
                Source[Y * Stride + X] = PatternPixel(X, Y);
        TBitmap Bitmap(2, 2);
        Bitmap.CopyFrom(reinterpret_cast<std::uint8_t const*>(Source.data()), Case.Width, Height, Stride * 4,
            Case.Mirror);
        ASSERT_EQ(Bitmap.Width(), Case.Width);
        ASSERT_EQ(Bitmap.Height(), Height);
        EXPECT_EQ(CountMismatches(Bitmap, 0, 0, Case.Width, Height,
                      [&](int X, int Y) { return PatternPixel(Case.Mirror ? Case.Width - 1 - X : X, Y); }),
            0);
    }
}

TEST(BitmapTest, CopyFromOfALargeFrame)
{
    // Above 16 MiB frames take another path (streaming stores); an odd width puts the rows at every
    // alignment, the padding is skipped.
    constexpr std::int32_t Width = 2051;
    constexpr std::int32_t Height = 2050;
    constexpr std::int32_t Stride = Width + 1;
    std::vector<std::uint32_t> Source(std::size_t(Stride) * Height, Untouched);
    for (std::int32_t Y = 0; Y < Height; ++Y)
        for (std::int32_t X = 0; X < Width; ++X)
            Source[std::size_t(Y) * Stride + X] = PatternPixel(X, Y);
    for (bool const Mirror : { false, true }) {
        SCOPED_TRACE(Mirror ? "mirrored" : "as is");
        TBitmap Bitmap;
        Bitmap.CopyFrom(
            reinterpret_cast<std::uint8_t const*>(Source.data()), Width, Height, Stride * 4, Mirror);
        ASSERT_EQ(Bitmap.Width(), Width);
        ASSERT_EQ(Bitmap.Height(), Height);
        EXPECT_EQ(CountMismatches(Bitmap, 0, 0, Width, Height,
                      [&](int X, int Y) { return PatternPixel(Mirror ? Width - 1 - X : X, Y); }),
            0);
    }
}

TEST(BitmapTest, ClearSetsEveryPixel)
{
    TBitmap Bitmap(7, 5);
    FillPattern(Bitmap);
    Bitmap.Clear(0xFF000000u);
    EXPECT_EQ(PixelsOf(Bitmap), std::vector<std::uint32_t>(35, 0xFF000000u));
}

TEST(BitmapTest, DrawAtTheSameSizeCopiesExactly)
{
    TBitmap Source(8, 6);
    FillPattern(Source);
    // The second rectangles round to the first ones.
    std::pair<TRectF, TRectF> const Cases[] = { { { 0, 0, 8, 6 }, { 3, 2, 11, 8 } },
        { { 0.4f, -0.3f, 7.6f, 6.49f }, { 2.6f, 1.5f, 10.5f, 7.6f } } };
    for (auto const& [From, To] : Cases) {
        TBitmap Target(16, 12);
        Target.Clear(Untouched);
        Target.DrawBitmap(Source, From, To);
        EXPECT_EQ(
            CountMismatches(Target, 3, 2, 11, 8, [](int X, int Y) { return PatternPixel(X - 3, Y - 2); }), 0);
        EXPECT_EQ(CountTouchedOutside(Target, 3, 2, 11, 8), 0);
    }
}

TEST(BitmapTest, DrawOfAConstantImageStaysConstantAtAnyScale)
{
    struct TCase {
        std::int32_t SourceWidth, SourceHeight;
        TRectF To;
    };
    TCase const Cases[] = {
        { 5, 4, { 2, 2, 12, 10 } }, // 2x up
        { 4, 3, { 1, 3, 19, 17 } }, // 4.5x up
        { 20, 16, { 0, 0, 10, 8 } }, // 2x down
        { 19, 13, { 5, 1, 12, 6 } }, // odd ratio down
        { 3, 9, { 4, 4, 19, 7 } }, // up in width, down in height
        { 1, 1, { 6, 6, 14, 9 } }, // a single pixel stretched
    };
    for (TCase const& Case : Cases) {
        SCOPED_TRACE("source " + std::to_string(Case.SourceWidth) + "x" + std::to_string(Case.SourceHeight));
        TBitmap Source(Case.SourceWidth, Case.SourceHeight);
        Source.Clear(0xFF336699u);
        TBitmap Target(20, 18);
        Target.Clear(Untouched);
        Target.DrawBitmap(Source, { 0, 0, float(Case.SourceWidth), float(Case.SourceHeight) }, Case.To);
        int const L = int(Case.To.Left), T = int(Case.To.Top), R = int(Case.To.Right),
                  B = int(Case.To.Bottom);
        EXPECT_EQ(CountMismatches(Target, L, T, R, B, [](int, int) { return 0xFF336699u; }), 0);
        EXPECT_EQ(CountTouchedOutside(Target, L, T, R, B), 0);
    }
}

TEST(BitmapTest, UpscaleInterpolatesBetweenPixels)
{
    // Bilinear, not nearest: between a black and a white pixel lie greys, rising left to right.
    TBitmap Source(2, 1);
    Source.SetPixel(0, 0, 0xFF000000u);
    Source.SetPixel(1, 0, 0xFFFFFFFFu);
    TBitmap Target(16, 1);
    Target.DrawBitmap(Source, { 0, 0, 2, 1 }, { 0, 0, 16, 1 });
    int Greys = 0;
    for (int X = 0; X < 16; ++X) {
        std::uint32_t const Blue = Target.Pixel(X, 0) & 0xFF;
        Greys += Blue > 0x10 && Blue < 0xF0 ? 1 : 0;
        if (X > 0) {
            EXPECT_GE(Blue, Target.Pixel(X - 1, 0) & 0xFF) << "at x " << X;
        }
    }
    EXPECT_GE(Greys, 6);
}

// The drawing rule written out pixel by pixel: sample at the centre-aligned source position in
// 16.16 fixed point, clamped to the source; blend the two columns with 7-bit weights, then the two
// rows, each rounded.
struct TReferenceTap {
    int Index;
    int Next;
    std::uint32_t Weight;
};

TReferenceTap ReferenceTap(long long Position, int SourceSize, int DestinationSize)
{
    long long Fixed = ((2 * Position + 1) * SourceSize - DestinationSize) * 65536 / (2LL * DestinationSize);
    Fixed = std::clamp(Fixed, 0LL, (SourceSize - 1LL) * 65536);
    int const Index = static_cast<int>(Fixed >> 16);
    return { Index, std::min(Index + 1, SourceSize - 1),
        static_cast<std::uint32_t>(((Fixed & 0xFFFF) + 256) >> 9) };
}

std::uint32_t ReferenceBlend(std::uint32_t P, std::uint32_t Q, std::uint32_t Weight)
{
    std::uint32_t Result = 0;
    for (int Shift = 0; Shift < 32; Shift += 8)
        Result |= (((128 - Weight) * ((P >> Shift) & 0xFF) + Weight * ((Q >> Shift) & 0xFF) + 64) >> 7)
            << Shift;
    return Result;
}

TEST(BitmapTest, DrawFollowsTheBilinearRule)
{
    struct TCase {
        int SourceWidth, SourceHeight, Width, Height;
    };
    TCase const Cases[] = {
        { 16, 12, 36, 27 }, // 2.25x up, as 640x480 into 1440x1080
        { 32, 18, 48, 27 }, // 1.5x up, as 1280x720 into 1920x1080
        { 64, 36, 32, 18 }, // halved, as 3840x2160 into 1920x1080
        { 45, 31, 17, 12 }, // down by an odd ratio
        { 24, 10, 24, 33 }, // same width, taller
        { 13, 20, 50, 20 }, // same height, wider
        { 1, 9, 21, 14 }, // one column
        { 17, 1, 40, 5 }, // one row
    };
    std::mt19937 Random(42);
    for (TCase const& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.SourceWidth) + "x" + std::to_string(Case.SourceHeight) + " to "
            + std::to_string(Case.Width) + "x" + std::to_string(Case.Height));
        TBitmap Source(Case.SourceWidth, Case.SourceHeight);
        for (int Y = 0; Y < Case.SourceHeight; ++Y)
            for (int X = 0; X < Case.SourceWidth; ++X)
                Source.SetPixel(X, Y, Random());
        TBitmap Target(Case.Width + 3, Case.Height + 2);
        Target.Clear(Untouched);
        Target.DrawBitmap(Source, { 0, 0, float(Case.SourceWidth), float(Case.SourceHeight) },
            { 2, 1, float(Case.Width + 2), float(Case.Height + 1) });
        auto const Expected = [&](int X, int Y) {
            TReferenceTap const Across = ReferenceTap(X - 2, Case.SourceWidth, Case.Width);
            TReferenceTap const Down = ReferenceTap(Y - 1, Case.SourceHeight, Case.Height);
            auto const Row = [&](int SourceY) {
                return ReferenceBlend(
                    Source.Pixel(Across.Index, SourceY), Source.Pixel(Across.Next, SourceY), Across.Weight);
            };
            return ReferenceBlend(Row(Down.Index), Row(Down.Next), Down.Weight);
        };
        EXPECT_EQ(CountMismatches(Target, 2, 1, Case.Width + 2, Case.Height + 1, Expected), 0);
        EXPECT_EQ(CountTouchedOutside(Target, 2, 1, Case.Width + 2, Case.Height + 1), 0);
    }
}

TEST(BitmapTest, DrawClipsTheSourceToTheBitmap)
{
    TBitmap Source(9, 7);
    FillGradient(Source);
    TBitmap Expected(20, 20);
    Expected.Clear(Untouched);
    Expected.DrawBitmap(Source, { 0, 0, 9, 7 }, { 2, 3, 17, 14 });
    for (TRectF const From : { TRectF { -3, -2, 13, 12 }, TRectF { 0, -5, 9, 7 }, TRectF { -1, 0, 30, 7 } }) {
        TBitmap Target(20, 20);
        Target.Clear(Untouched);
        Target.DrawBitmap(Source, From, { 2, 3, 17, 14 });
        EXPECT_EQ(PixelsOf(Target), PixelsOf(Expected));
    }
}

TEST(BitmapTest, DrawsAPartOfTheSource)
{
    TBitmap Source(9, 7);
    FillPattern(Source);
    TBitmap Target(10, 10);
    Target.Clear(Untouched);
    Target.DrawBitmap(Source, { 3, 2, 7, 5 }, { 1, 1, 5, 4 });
    EXPECT_EQ(
        CountMismatches(Target, 1, 1, 5, 4, [](int X, int Y) { return PatternPixel(X + 2, Y + 1); }), 0);
    EXPECT_EQ(CountTouchedOutside(Target, 1, 1, 5, 4), 0);
}

TEST(BitmapTest, DestinationPartlyOutsideTheBitmapIsClipped)
{
    // Drawn into a small target, the visible part equals the same part of the drawing made where
    // it fits whole (a big target, everything shifted by Margin).
    constexpr int Margin = 40;
    struct TCase {
        std::int32_t SourceWidth, SourceHeight;
        TRectF To;
    };
    TCase const Cases[] = {
        { 10, 8, { -4, -3, 6, 5 } }, // same size, off the top-left corner
        { 10, 8, { 12, 9, 22, 17 } }, // same size, off the bottom-right corner
        { 7, 5, { -9, 2, 26, 12 } }, // up, wider than the target on both sides
        { 6, 6, { 3, -20, 12, 30 } }, // up, taller than the target on both sides
        { 40, 32, { -7, -5, 13, 11 } }, // 2x down
        { 37, 29, { 10, 11, 29, 23 } }, // odd ratio down
    };
    for (TCase const& Case : Cases) {
        SCOPED_TRACE("to " + std::to_string(Case.To.Left) + ", " + std::to_string(Case.To.Top));
        TBitmap Source(Case.SourceWidth, Case.SourceHeight);
        FillGradient(Source);
        TRectF const From { 0, 0, float(Case.SourceWidth), float(Case.SourceHeight) };
        TBitmap Whole(100, 100);
        Whole.Clear(Untouched);
        Whole.DrawBitmap(Source, From,
            { Case.To.Left + Margin, Case.To.Top + Margin, Case.To.Right + Margin, Case.To.Bottom + Margin });
        TBitmap Target(16, 14);
        Target.Clear(Untouched);
        Target.DrawBitmap(Source, From, Case.To);
        EXPECT_EQ(CountMismatches(Target, 0, 0, 16, 14,
                      [&](int X, int Y) { return Whole.Pixel(X + Margin, Y + Margin); }),
            0);
    }
}

TEST(BitmapTest, DrawsOntoItself)
{
    TBitmap Bitmap(8, 6);
    FillPattern(Bitmap);
    Bitmap.DrawBitmap(Bitmap, { 0, 0, 4, 3 }, { 2, 2, 6, 5 });
    EXPECT_EQ(
        CountMismatches(Bitmap, 2, 2, 6, 5, [](int X, int Y) { return PatternPixel(X - 2, Y - 2); }), 0);
    EXPECT_EQ(Bitmap.Pixel(7, 5), PatternPixel(7, 5));
    EXPECT_EQ(Bitmap.Pixel(1, 1), PatternPixel(1, 1));
}

TEST(BitmapTest, EmptyRectanglesDrawNothing)
{
    TBitmap Source(6, 6);
    Source.Clear(0xFFFFFFFFu);
    std::pair<TRectF, TRectF> const Cases[] = {
        { { 2, 2, 2, 5 }, { 0, 0, 8, 8 } }, // source without width
        { { 0, 4, 6, 1 }, { 0, 0, 8, 8 } }, // source upside down
        { { 7, 0, 12, 6 }, { 0, 0, 8, 8 } }, // source beside the bitmap
        { { 0.2f, 0, 0.4f, 6 }, { 0, 0, 8, 8 } }, // source rounds to nothing
        { { 0, 0, 6, 6 }, { 3, 3, 3, 8 } }, // destination without width
        { { 0, 0, 6, 6 }, { 5, 5, 1, 1 } }, // destination upside down
        { { 0, 0, 6, 6 }, { 8, 0, 14, 6 } }, // destination beside the target
        { { 0, 0, 6, 6 }, { -6, -6, 0, 0 } }, // destination above and left of the target
    };
    for (auto const& [From, To] : Cases) {
        SCOPED_TRACE(std::to_string(From.Left) + ".." + std::to_string(From.Right) + " to "
            + std::to_string(To.Left) + ".." + std::to_string(To.Right));
        TBitmap Target(8, 8);
        Target.Clear(Untouched);
        Target.DrawBitmap(Source, From, To);
        EXPECT_EQ(PixelsOf(Target), std::vector<std::uint32_t>(64, Untouched));
    }
    TBitmap Target(8, 8);
    Target.Clear(Untouched);
    Target.DrawBitmap(TBitmap {}, { 0, 0, 6, 6 }, { 0, 0, 8, 8 });
    EXPECT_EQ(PixelsOf(Target), std::vector<std::uint32_t>(64, Untouched));
}

// Rows of Lazy are copied from Full only when the scaler asks for them; every other pixel of
// Lazy stays a value the full source does not hold, so reading a row before asking shows.
class TRowsOnDemand final : public ISourceRows {
public:
    TRowsOnDemand(TBitmap const& Full, TBitmap& Lazy)
        : FFull(Full)
        , FLazy(Lazy)
    {
    }
    void Need(std::int32_t Rows) override
    {
        EXPECT_GE(Rows, FAsked) << "rows asked for out of order";
        FAsked = std::max(FAsked, Rows);
        for (; FMade < std::min(Rows, FFull.Height()); ++FMade)
            for (std::int32_t X = 0; X < FFull.Width(); ++X)
                FLazy.SetPixel(X, FMade, FFull.Pixel(X, FMade));
    }

private:
    TBitmap const& FFull;
    TBitmap& FLazy;
    std::int32_t FAsked = 0;
    std::int32_t FMade = 0;
};

// With rows made on demand, every path of the scaler (same size, halving, up, down, a part of the
// source, a destination partly outside) draws exactly what it draws from the finished source.
TEST(BitmapTest, DrawFromRowsMadeOnDemandEqualsDrawFromTheWholeSource)
{
    struct TCase {
        char const* Name;
        std::int32_t SourceWidth, SourceHeight;
        TRectF From, To;
    };
    TCase const Cases[] = {
        { "same size", 16, 12, { 0, 0, 16, 12 }, { 0, 0, 16, 12 } },
        { "halving", 32, 24, { 0, 0, 32, 24 }, { 0, 0, 16, 12 } },
        { "up", 8, 6, { 0, 0, 8, 6 }, { 0, 0, 20, 15 } },
        { "down by three", 48, 36, { 0, 0, 48, 36 }, { 0, 0, 16, 12 } },
        { "same width", 16, 12, { 0, 0, 16, 12 }, { 0, 0, 16, 20 } },
        { "part of the source", 32, 24, { 4, 6, 28, 20 }, { 2, 1, 14, 11 } },
        { "destination partly outside", 32, 24, { 0, 0, 32, 24 }, { -5, -4, 13, 10 } },
    };
    std::mt19937 Random(7);
    for (TCase const& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TBitmap Full(Case.SourceWidth, Case.SourceHeight);
        for (std::int32_t Y = 0; Y < Full.Height(); ++Y)
            for (std::int32_t X = 0; X < Full.Width(); ++X)
                Full.SetPixel(X, Y, 0xFF000000u | (Random() & 0xFFFFFFu));
        TBitmap Lazy(Case.SourceWidth, Case.SourceHeight);
        Lazy.Clear(Untouched);
        TBitmap Expected(16, 12), Actual(16, 12);
        Expected.Clear(0);
        Actual.Clear(0);
        Expected.DrawBitmap(Full, Case.From, Case.To);
        TRowsOnDemand Rows(Full, Lazy);
        Actual.DrawBitmap(Lazy, Case.From, Case.To, &Rows);
        EXPECT_EQ(PixelsOf(Actual), PixelsOf(Expected));
    }
}

// A grey bitmap keeps one byte a pixel and reads as the opaque greys; copies and exchanges take
// its format along, and the Bgra copy expands it.
TEST(BitmapTest, GreyBitmapReadsAsOpaqueGreys)
{
    TBitmap Grey(21, 3, TPixelFormat::Grey);
    EXPECT_EQ(Grey.Format(), TPixelFormat::Grey);
    EXPECT_EQ(Grey.Pixel(20, 2), 0xFF000000u);
    for (std::int32_t Y = 0; Y < 3; ++Y)
        for (std::int32_t X = 0; X < 21; ++X)
            Grey.SetPixel(X, Y, static_cast<std::uint32_t>(X * 12 + Y));
    EXPECT_EQ(Grey.GreyBits()[21 + 5], 61);
    EXPECT_EQ(Grey.Pixel(5, 1), 0xFF3D3D3Du);
    TBitmapData Data;
    EXPECT_FALSE(Grey.Map(TMapAccess::Read, Data));

    TBitmap Bgra;
    Bgra.AssignAsBgra(Grey);
    EXPECT_EQ(Bgra.Format(), TPixelFormat::Bgra);
    ASSERT_EQ(Bgra.Width(), 21);
    ASSERT_EQ(Bgra.Height(), 3);
    EXPECT_EQ(CountMismatches(Bgra, 0, 0, 21, 3, [&](int X, int Y) { return Grey.Pixel(X, Y); }), 0);

    TBitmap Copy(2, 2);
    Copy.Assign(Grey);
    Grey.FlipHorizontal();
    EXPECT_EQ(Copy.Format(), TPixelFormat::Grey);
    EXPECT_EQ(CountMismatches(Grey, 0, 0, 21, 3, [&](int X, int Y) { return Copy.Pixel(20 - X, Y); }), 0);
    Copy.Swap(Bgra);
    EXPECT_EQ(Copy.Format(), TPixelFormat::Bgra);
    EXPECT_EQ(Bgra.Format(), TPixelFormat::Grey);
    Grey.Clear(0xFF808080u);
    EXPECT_EQ(CountMismatches(Grey, 0, 0, 21, 3, [](int, int) { return 0xFF808080u; }), 0);
}

// A grey picture draws exactly as the BGRA picture of its opaque greys, on every path of the
// scaler, from the whole source or from rows made on demand.
TEST(BitmapTest, GreyDrawEqualsTheDrawOfItsOpaqueGreys)
{
    struct TCase {
        char const* Name;
        std::int32_t SourceWidth, SourceHeight;
        TRectF From, To;
    };
    TCase const Cases[] = {
        { "same size", 37, 12, { 0, 0, 37, 12 }, { 1, 0, 38, 12 } },
        { "halving", 74, 24, { 0, 0, 74, 24 }, { 0, 0, 37, 12 } },
        { "up", 8, 6, { 0, 0, 8, 6 }, { 0, 0, 40, 30 } },
        { "down by an odd ratio", 61, 45, { 0, 0, 61, 45 }, { 0, 0, 27, 20 } },
        { "same width", 40, 12, { 0, 0, 40, 12 }, { 0, 0, 40, 25 } },
        { "same height", 13, 20, { 0, 0, 13, 20 }, { 0, 0, 35, 20 } },
        { "one column", 1, 9, { 0, 0, 1, 9 }, { 0, 0, 21, 14 } },
        { "part of the source", 32, 24, { 4, 6, 28, 20 }, { 2, 1, 14, 11 } },
        { "destination partly outside", 32, 24, { 0, 0, 32, 24 }, { -5, -4, 33, 25 } },
    };
    std::mt19937 Random(25);
    for (TCase const& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TBitmap Grey(Case.SourceWidth, Case.SourceHeight, TPixelFormat::Grey);
        TBitmap Greys(Case.SourceWidth, Case.SourceHeight);
        for (std::int32_t Y = 0; Y < Grey.Height(); ++Y)
            for (std::int32_t X = 0; X < Grey.Width(); ++X) {
                std::uint32_t const Level = Random() & 0xFF;
                Grey.SetPixel(X, Y, Level);
                Greys.SetPixel(X, Y, 0xFF000000u + Level * 0x010101u);
            }
        TBitmap Expected(40, 30), Actual(40, 30), FromRows(40, 30);
        for (TBitmap* Target : { &Expected, &Actual, &FromRows })
            Target->Clear(Untouched);
        Expected.DrawBitmap(Greys, Case.From, Case.To);
        Actual.DrawBitmap(Grey, Case.From, Case.To);
        TBitmap Lazy(Case.SourceWidth, Case.SourceHeight, TPixelFormat::Grey);
        TRowsOnDemand Rows(Grey, Lazy);
        FromRows.DrawBitmap(Lazy, Case.From, Case.To, &Rows);
        EXPECT_EQ(PixelsOf(Actual), PixelsOf(Expected));
        EXPECT_EQ(PixelsOf(FromRows), PixelsOf(Expected));
    }
}

// Drawn part by part into buffers of its own (as into a window's backing store), a picture gets
// the pixels the whole draw gives, and DrawnRect names exactly the pixels the draw writes.
TEST(BitmapTest, DrawnInPartsEqualsTheWholeDraw)
{
    struct TCase {
        char const* Name;
        TPixelFormat Format;
        std::int32_t SourceWidth, SourceHeight;
        TRectF From, To;
    };
    TCase const Cases[] = {
        { "same size", TPixelFormat::Bgra, 40, 30, { 0, 0, 40, 30 }, { 0, 0, 40, 30 } },
        { "grey up, letterboxed", TPixelFormat::Grey, 16, 9, { 0, 0, 16, 9 }, { 0, 4, 40, 26 } },
        { "grey halving", TPixelFormat::Grey, 80, 60, { 0, 0, 80, 60 }, { 0, 0, 40, 30 } },
        { "down by an odd ratio", TPixelFormat::Bgra, 61, 45, { 0, 0, 61, 45 }, { 3, 0, 37, 30 } },
        { "partly outside", TPixelFormat::Grey, 32, 24, { 0, 0, 32, 24 }, { -5, -4, 33, 25 } },
        { "nothing to draw", TPixelFormat::Grey, 32, 24, { 40, 0, 50, 24 }, { 0, 0, 40, 30 } },
    };
    std::mt19937 Random(26);
    for (TCase const& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TBitmap Source(Case.SourceWidth, Case.SourceHeight, Case.Format);
        for (std::int32_t Y = 0; Y < Source.Height(); ++Y)
            for (std::int32_t X = 0; X < Source.Width(); ++X)
                Source.SetPixel(X, Y, 0xFF000000u | (Random() & 0xFFFFFFu));
        TBitmap Expected(40, 30);
        Expected.Clear(Untouched);
        Expected.DrawBitmap(Source, Case.From, Case.To);
        // Parts of 7 x 5 pixels (smaller at the edges), each drawn into a buffer with a wider stride.
        TBitmap Assembled(40, 30);
        Assembled.Clear(Untouched);
        for (std::int32_t Top = 0; Top < 30; Top += 5)
            for (std::int32_t Left = 0; Left < 40; Left += 7) {
                std::int32_t const Width = std::min(7, 40 - Left), Height = std::min(5, 30 - Top);
                std::vector<std::uint32_t> Buffer(static_cast<std::size_t>(Height) * 11, Untouched);
                DrawBitmapPart({ Buffer.data(), Width, Height, 11 }, Left, Top, Source, Case.From, Case.To);
                for (std::int32_t Y = 0; Y < Height; ++Y)
                    for (std::int32_t X = 0; X < 11; ++X)
                        if (X < Width)
                            Assembled.SetPixel(
                                Left + X, Top + Y, Buffer[static_cast<std::size_t>(Y) * 11 + X]);
                        else
                            ASSERT_EQ(Buffer[static_cast<std::size_t>(Y) * 11 + X], Untouched)
                                << "past the part";
            }
        EXPECT_EQ(PixelsOf(Assembled), PixelsOf(Expected));
        TRectF const Drawn = DrawnRect(Source, Case.From, Case.To, 40, 30);
        auto const Width = static_cast<std::int32_t>(Drawn.Width()),
                   Height = static_cast<std::int32_t>(Drawn.Height());
        if (Width > 0 && Height > 0) {
            auto const Left = static_cast<int>(Drawn.Left), Top = static_cast<int>(Drawn.Top);
            EXPECT_EQ(CountTouchedOutside(Expected, Left, Top, Left + Width, Top + Height), 0);
            // Every pixel inside written (the pictures are opaque, Untouched is not).
            EXPECT_EQ(CountMismatches(Expected, Left, Top, Left + Width, Top + Height,
                          [](int, int) { return Untouched; }),
                Width * Height);
        } else {
            EXPECT_EQ(CountTouchedOutside(Expected, 0, 0, 0, 0), 0);
        }
    }
}

} // namespace
} // namespace Zelvane
