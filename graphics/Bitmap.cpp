// TBitmap: one 64-byte aligned pixel buffer, reused whenever a new size fits in it, so that a
// frame pass at a steady frame size never allocates. Mirroring, strided copies and filling are
// libyuv's SIMD row functions; scaling is ScaleBilinear.

#include "graphics/Bitmap.h"

#include "graphics/BilinearScale.h"
#include "graphics/CpuFeatures.h"

#include <immintrin.h>
#include <libyuv.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

namespace Zelvane {

namespace {

// Resize also rounds capacities up to this: a 10 x 10 Bgra bitmap needs 400 bytes and gets 448, so
// 11 x 10 (440 bytes) later fits without allocating.
constexpr std::size_t BufferAlignment = 64;

// Eight pixels from X on, or in mirror order the eight that end Width - X from the row's end.
template <bool Mirror>
__attribute__((target("avx2"))) inline __m256i Load8(
    std::uint32_t const* Source, std::int32_t Width, std::int32_t X)
{
    // Needs X + 8 <= Width. With Width 20 and X 0 this loads pixels 12 to 19 and the permutation
    // hands them back as 19 down to 12.
    if constexpr (Mirror)
        return _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Source + Width - 8 - X)),
            _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    else
        return _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Source + X));
}

// One row copied, reversed when Mirror, with streaming stores of whole 64-byte lines.
template <bool Mirror>
__attribute__((target("avx2"))) void StreamRowAvx2(
    std::uint32_t const* Source, std::uint32_t* Target, std::int32_t Width)
{
    std::int32_t X = 0;
    // _mm256_stream_si256 faults on an address that is not 32-byte aligned, and packed rows seldom
    // start on one: at width 1001 the second row starts 4004 bytes in, 4 past a boundary, so seven
    // pixels are stored singly first.
    for (; X < Width && reinterpret_cast<std::uintptr_t>(Target + X) % 32 != 0; ++X)
        Target[X] = Source[Mirror ? Width - 1 - X : X];
    for (; X + 16 <= Width; X += 16) {
        __m256i const First = Load8<Mirror>(Source, Width, X);
        __m256i const Second = Load8<Mirror>(Source, Width, X + 8);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(Target + X), First);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(Target + X + 8), Second);
    }
    // At most 15 pixels remain; X runs on from the loops above, so the mirrored index stays in
    // step.
    for (; X < Width; ++X)
        Target[X] = Source[Mirror ? Width - 1 - X : X];
}

// Whole-pixel bounds of a rectangle, rounded to the nearest pixel edge.
struct TPixelRect {
    // Right and Bottom are exclusive, so neighbouring rectangles share an edge value but no pixel.
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    std::int64_t Right = 0;
    std::int64_t Bottom = 0;

    std::int64_t Width() const { return Right - Left; }
    std::int64_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};

// Rounds one coordinate; out-of-range values are held at a bound far beyond any bitmap, so the
// arithmetic below cannot overflow. NaN counts as 0.
std::int64_t RoundCoordinate(float Value)
{
    constexpr float Limit = 1.0e9f;
    if (!(Value == Value))
        return 0;
    // Clamping comes before the conversion because lround has no defined result for a value
    // outside long. Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Two held bounds
    // differ by at most 2.0e9, which still fits the 32-bit casts in DrawBitmapPart.
    return static_cast<std::int64_t>(std::lround(std::clamp(Value, -Limit, Limit)));
}

TPixelRect RoundRect(TRectF const& Rect)
{
    return { RoundCoordinate(Rect.Left), RoundCoordinate(Rect.Top), RoundCoordinate(Rect.Right),
        RoundCoordinate(Rect.Bottom) };
}

// Rectangles that do not meet give an inverted result, not a zero one: 0..10 with 20..30 yields
// Left 20, Right 10. Callers must test IsEmpty before using a width or height.
TPixelRect Intersect(TPixelRect const& A, TPixelRect const& B)
{
    return { std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
        std::min(A.Bottom, B.Bottom) };
}

std::size_t PixelCount(std::int32_t Width, std::int32_t Height)
{
    // Both factors are widened before multiplying, since 50000 x 50000 already exceeds 32 bits.
    // Neither may be negative, as it would turn into a huge count.
    return static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
}

} // namespace

void TBitmap::TFreeAligned::operator()(std::uint32_t* Pixels) const
{
    // Resize gets the memory from aligned_alloc, which pairs with free and not with the delete[]
    // of unique_ptr's default deleter.
    std::free(Pixels);
}

TBitmap::TBitmap(std::int32_t Width, std::int32_t Height, TPixelFormat Format)
    : FFormat(Format)
{
    SetSize(Width, Height);
}

void TBitmap::SetFormat(TPixelFormat Format)
{
    // The size drops to zero because the old bytes make no sense in the new format: 100 x 100 grey
    // fills 10000 bytes where Bgra would read 40000. Buffer and capacity stay for the next Resize.
    FFormat = Format;
    FWidth = 0;
    FHeight = 0;
}

void TBitmap::SetSize(std::int32_t Width, std::int32_t Height)
{
    // Clearing happens even when the size is unchanged, so SetWidth and SetHeight lose the picture
    // too.
    Resize(Width, Height);
    if (!IsEmpty()) // an empty bitmap may have no buffer at all
        std::memset(FBits.get(), 0, PixelCount(FWidth, FHeight) * BytesPerPixel());
}

void TBitmap::Resize(std::int32_t Width, std::int32_t Height)
{
    Width = std::max(Width, 0);
    Height = std::max(Height, 0);
    // Counted in bytes of the current format, so callers that change FFormat must do so before
    // calling Resize.
    std::size_t const Needed = PixelCount(Width, Height) * BytesPerPixel();
    if (Needed > FCapacity) {
        // aligned_alloc wants a size that is a multiple of the alignment.
        std::size_t const Bytes = (Needed + BufferAlignment - 1) / BufferAlignment * BufferAlignment;
        auto* Pixels = static_cast<std::uint32_t*>(std::aligned_alloc(BufferAlignment, Bytes));
        if (Pixels == nullptr)
            throw std::bad_alloc();
        // Reached only once the new block exists, so a failed allocation leaves the old buffer and
        // size in place. Old pixels are not carried over, and pointers from Bits or Map dangle
        // from here on.
        FBits.reset(Pixels);
        FCapacity = Bytes;
    }
    FWidth = Width;
    FHeight = Height;
}

void TBitmap::Assign(TBitmap const& Source)
{
    if (&Source == this)
        return;
    FFormat = Source.FFormat;
    Resize(Source.FWidth, Source.FHeight);
    if (!IsEmpty())
        std::memcpy(FBits.get(), Source.FBits.get(), PixelCount(FWidth, FHeight) * BytesPerPixel());
}

void TBitmap::AssignAsBgra(TBitmap const& Source)
{
    if (Source.FFormat == TPixelFormat::Bgra) {
        Assign(Source);
        return;
    }
    // Expanding in place would overwrite greys not yet read, and Resize might free them first.
    // Copy is a different object, so the call below does not come back to this branch.
    if (&Source == this) {
        TBitmap Copy;
        Copy.Assign(Source);
        AssignAsBgra(Copy);
        return;
    }
    FFormat = TPixelFormat::Bgra;
    Resize(Source.FWidth, Source.FHeight);
    if (!IsEmpty())
        ExpandGreyToBgra(Source.GreyBits(), PixelCount(FWidth, FHeight), FBits.get());
}

void TBitmap::Swap(TBitmap& Other) noexcept
{
    std::swap(FBits, Other.FBits);
    // Capacity must travel with its buffer, or a later Resize could accept a size the buffer
    // cannot hold.
    std::swap(FCapacity, Other.FCapacity);
    std::swap(FFormat, Other.FFormat);
    std::swap(FWidth, Other.FWidth);
    std::swap(FHeight, Other.FHeight);
}

bool TBitmap::Map(TMapAccess, TBitmapData& Data)
{
    // Scanline steps in 32-bit pixels, which one-byte grey rows cannot offer.
    if (IsEmpty() || FFormat != TPixelFormat::Bgra)
        return false;
    Data.Bits = FBits.get();
    Data.Width = FWidth;
    Data.Height = FHeight;
    Data.StrideInPixels = FWidth;
    return true;
}

void TBitmap::Unmap(TBitmapData& Data)
{
    // The pixels were written in place; only the view is given up.
    Data = TBitmapData {};
}

void TBitmap::CopyFrom(std::uint8_t const* Source, std::int32_t Width, std::int32_t Height,
    std::ptrdiff_t StrideInBytes, bool Mirror)
{
    FFormat = TPixelFormat::Bgra;
    // Source must not point into this bitmap's own buffer, which Resize may free here.
    Resize(Width, Height);
    if (IsEmpty())
        return;
    auto* Target = reinterpret_cast<std::uint8_t*>(FBits.get());
    int const TargetStride = FWidth * 4;
    // A 1920 x 1080 image (8294400 bytes) stays below the 16 MiB limit and takes the branches
    // further down; 3840 x 2160 (33177600 bytes) is streamed when AVX2 is there. A single memcpy
    // serves only when the source rows are packed like the target's.
    if (PixelCount(FWidth, FHeight) * sizeof(std::uint32_t) >= StreamingStoreBytes && CpuHasAvx2()) {
        auto* const Row = Mirror ? StreamRowAvx2<true> : StreamRowAvx2<false>;
        for (std::int32_t Y = 0; Y < FHeight; ++Y)
            Row(reinterpret_cast<std::uint32_t const*>(Source + Y * StrideInBytes),
                FBits.get() + PixelCount(FWidth, Y), FWidth);
        // Streaming stores are weakly ordered; the fence makes them visible before any later
        // store, such as one telling another thread that the picture is ready.
        _mm_sfence();
    } else if (Mirror)
        libyuv::ARGBMirror(Source, static_cast<int>(StrideInBytes), Target, TargetStride, FWidth, FHeight);
    else if (StrideInBytes == TargetStride)
        std::memcpy(Target, Source, PixelCount(FWidth, FHeight) * sizeof(std::uint32_t));
    else
        libyuv::ARGBCopy(Source, static_cast<int>(StrideInBytes), Target, TargetStride, FWidth, FHeight);
}

void TBitmap::FlipHorizontal()
{
    if (FFormat == TPixelFormat::Grey) {
        for (std::int32_t Y = 0; Y < FHeight; ++Y) {
            std::uint8_t* const Row = GreyBits() + PixelCount(FWidth, Y);
            std::reverse(Row, Row + FWidth);
        }
        return;
    }
    // Reversing whole 32-bit pixels keeps the B, G, R, A order inside each. An empty bitmap needs
    // no test here, as either no row is visited or each range is empty.
    for (std::int32_t Y = 0; Y < FHeight; ++Y) {
        std::uint32_t* const Row = FBits.get() + PixelCount(FWidth, Y);
        std::reverse(Row, Row + FWidth);
    }
}

void TBitmap::Clear(TAlphaColor Color)
{
    if (IsEmpty())
        return;
    // The cast keeps the lowest byte, so 0xFF336699 clears a grey bitmap to level 0x99.
    if (FFormat == TPixelFormat::Grey)
        std::memset(GreyBits(), static_cast<std::uint8_t>(Color), PixelCount(FWidth, FHeight));
    else
        libyuv::ARGBRect(
            reinterpret_cast<std::uint8_t*>(FBits.get()), FWidth * 4, 0, 0, FWidth, FHeight, Color);
}

namespace {

// Rows of a source part that starts Top rows below its bitmap's top, asked for in the bitmap's rows.
class TOffsetRows final : public ISourceRows {
public:
    TOffsetRows(ISourceRows& Rows, std::int32_t Top)
        : FRows(Rows)
        , FTop(Top)
    {
    }
    // With FTop 100, a request for 10 rows of the part becomes one for 110 rows of the bitmap.
    void Need(std::int32_t Rows) override { FRows.Need(FTop + Rows); }

private:
    ISourceRows& FRows;
    std::int32_t FTop;
};

} // namespace

void TBitmap::DrawBitmap(TBitmap const& Bitmap, TRectF Source, TRectF Destination, ISourceRows* Rows)
{
    // Assign reads the whole bitmap, so all rows are asked for beforehand, and the inner call
    // needs no Rows.
    if (&Bitmap == this) {
        // Drawn from a copy: the scaler must not read pixels it has already written.
        if (Rows)
            Rows->Need(FHeight);
        TBitmap Copy;
        Copy.Assign(*this);
        DrawBitmap(Copy, Source, Destination);
        return;
    }
    TBitmapData Whole;
    if (Map(TMapAccess::ReadWrite, Whole))
        DrawBitmapPart(Whole, 0, 0, Bitmap, Source, Destination, Rows);
}

TRectF DrawnRect(
    TBitmap const& Bitmap, TRectF Source, TRectF Destination, std::int32_t Width, std::int32_t Height)
{
    // Rounding and clipping must stay the same as in DrawBitmapPart, or the reported area drifts
    // from the drawn one. A destination of 10.4 to 50.6 across a width of 40 gives 10 to 40.
    TPixelRect const From = Intersect(RoundRect(Source), { 0, 0, Bitmap.Width(), Bitmap.Height() });
    TPixelRect const Visible = Intersect(RoundRect(Destination), { 0, 0, Width, Height });
    if (Bitmap.IsEmpty() || From.IsEmpty() || Visible.IsEmpty())
        return {};
    return { static_cast<float>(Visible.Left), static_cast<float>(Visible.Top),
        static_cast<float>(Visible.Right), static_cast<float>(Visible.Bottom) };
}

void DrawBitmapPart(TBitmapData const& Part, std::int32_t Left, std::int32_t Top, TBitmap const& Bitmap,
    TRectF Source, TRectF Destination, ISourceRows* Rows)
{
    if (Bitmap.IsEmpty() || Part.Width <= 0 || Part.Height <= 0)
        return;
    // Clipping the source does not shrink the destination: what is left of it is stretched over
    // all of To.
    TPixelRect const From = Intersect(RoundRect(Source), { 0, 0, Bitmap.Width(), Bitmap.Height() });
    TPixelRect const To = RoundRect(Destination);
    TPixelRect const Visible = Intersect(
        To, { Left, Top, std::int64_t { Left } + Part.Width, std::int64_t { Top } + Part.Height });
    if (From.IsEmpty() || To.IsEmpty() || Visible.IsEmpty())
        return;

    // The scale comes from the full To, and the visible window is passed as an offset into it, so
    // a pixel comes out alike whichever part holds it. With To from -20 to 80 and a part covering
    // 0 to 50, the width is 100, the offset 20 and the visible width 50.
    TScaleRegion const Region { static_cast<std::int32_t>(To.Width()), static_cast<std::int32_t>(To.Height()),
        static_cast<std::int32_t>(Visible.Left - To.Left), static_cast<std::int32_t>(Visible.Top - To.Top),
        static_cast<std::int32_t>(Visible.Width()), static_cast<std::int32_t>(Visible.Height()) };
    // Lives on the stack until the scaler returns; left unset, it makes the calls below pass a
    // null pointer.
    std::optional<TOffsetRows> Offset;
    if (Rows)
        Offset.emplace(*Rows, static_cast<std::int32_t>(From.Top));
    // Visible is in the whole bitmap's coordinates, so the part's origin is taken off: Visible.Top
    // 130 in a part with Top 100 is its row 30.
    std::uint32_t* const Target
        = Part.Scanline(static_cast<std::int32_t>(Visible.Top - Top)) + (Visible.Left - Left);
    if (Bitmap.Format() == TPixelFormat::Grey)
        ScaleBilinearGrey(Bitmap.GreyBits() + From.Top * Bitmap.Width() + From.Left,
            static_cast<std::int32_t>(From.Width()), static_cast<std::int32_t>(From.Height()), Bitmap.Width(),
            Target, Part.StrideInPixels, Region, Offset ? &*Offset : nullptr);
    else
        ScaleBilinear(Bitmap.Bits() + From.Top * Bitmap.Width() + From.Left,
            static_cast<std::int32_t>(From.Width()), static_cast<std::int32_t>(From.Height()), Bitmap.Width(),
            Target, Part.StrideInPixels, Region, Offset ? &*Offset : nullptr);
}

} // namespace Zelvane
