// The bilinear scaler behind TBitmap::DrawBitmap. Rows are filtered across (SSSE3 where the
// processor has it) into a two-row cache, so each source row is filtered once when scaling up, and
// the cached rows are blended down into the target (AVX2 where available, else SSE2). The same
// size is a plain copy and halving has a path of its own; both give what the general path would.
// libyuv's ARGB scaler is not used: its column filter weighs pixels by 127/128 (constant 255
// comes out as 253, opaque turns translucent) and its rounding depends on the clipping.

#include "graphics/BilinearScale.h"

#include "graphics/CpuFeatures.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Zelvane {

namespace {

constexpr int WeightOne = 128; // weights are 7-bit fractions: 0..128

__extension__ typedef __int128 TWide;

// The two source pixels Index and Index + 1 of one destination position, and the weight of the
// second. Index + 1 is always inside the source unless the source is 1 pixel wide (weight 0).
struct TTap {
    std::int32_t Index;
    std::int32_t Weight;
};

TTap TapOf(std::int64_t Position, std::int32_t SourceSize, std::int32_t DestinationSize)
{
    // u = (i + 0.5) * SourceSize / DestinationSize - 0.5 in 16.16, clamped to [0, SourceSize - 1].
    TWide const Numerator = (TWide(2 * Position + 1) * SourceSize - DestinationSize) * 65536;
    std::int64_t Fixed
        = Numerator <= 0 ? 0 : static_cast<std::int64_t>(Numerator / (TWide(2) * DestinationSize));
    Fixed = std::min(Fixed, static_cast<std::int64_t>(SourceSize - 1) << 16);
    TTap Tap { static_cast<std::int32_t>(Fixed >> 16),
        static_cast<std::int32_t>(((Fixed & 0xFFFF) + 256) >> 9) };
    if (Tap.Index == SourceSize - 1 && SourceSize > 1) {
        // The last pixel itself: as the full weight of a pair, so that Index + 1 stays inside.
        Tap.Index = SourceSize - 2;
        Tap.Weight = WeightOne;
    }
    return Tap;
}

// ((128 - w) * p + w * q + 64) >> 7 per channel.
std::uint32_t BlendPixel(std::uint32_t P, std::uint32_t Q, std::uint32_t Weight)
{
    std::uint32_t Result = 0;
    for (int Shift = 0; Shift < 32; Shift += 8) {
        std::uint32_t const Channel
            = ((WeightOne - Weight) * ((P >> Shift) & 0xFF) + Weight * ((Q >> Shift) & 0xFF) + 64) >> 7;
        Result |= Channel << Shift;
    }
    return Result;
}

// --- across: one destination row from one source row ---------------------------------------

void FilterRowScalar(std::uint32_t const* Source, TTap const* Taps, std::uint8_t const*, std::int32_t Count,
    std::uint32_t* Target)
{
    for (std::int32_t J = 0; J < Count; ++J) {
        TTap const Tap = Taps[J];
        std::uint32_t const P = Source[Tap.Index];
        Target[J] = Tap.Weight == 0
            ? P
            : BlendPixel(P, Source[Tap.Index + 1], static_cast<std::uint32_t>(Tap.Weight));
    }
}

// Two destination pixels as 8 16-bit channels. Each pixel pair (p, q) is loaded as 8 bytes,
// interleaved channel by channel and biased to signed bytes, so that pmaddubsw with the weight
// bytes (128 - w, w) gives (128 - w) * p + w * q - 16384 without overflow.
__attribute__((target("ssse3"))) inline __m128i FilterPairSsse3(
    std::uint32_t const* Source, TTap First, TTap Second, std::uint8_t const* Weights)
{
    __m128i const Interleave = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    __m128i Pixels
        = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<__m128i const*>(Source + First.Index)),
            _mm_loadl_epi64(reinterpret_cast<__m128i const*>(Source + Second.Index)));
    Pixels = _mm_xor_si128(_mm_shuffle_epi8(Pixels, Interleave), _mm_set1_epi8(-128));
    __m128i const Sum = _mm_maddubs_epi16(_mm_loadu_si128(reinterpret_cast<__m128i const*>(Weights)), Pixels);
    return _mm_srli_epi16(_mm_add_epi16(Sum, _mm_set1_epi16(16384 + 64)), 7);
}

// Weights holds 8 bytes per destination pixel: (128 - w, w) four times.
__attribute__((target("ssse3"))) void FilterRowSsse3(std::uint32_t const* Source, TTap const* Taps,
    std::uint8_t const* Weights, std::int32_t Count, std::uint32_t* Target)
{
    std::int32_t J = 0;
    for (; J + 4 <= Count; J += 4) {
        __m128i const Low = FilterPairSsse3(Source, Taps[J], Taps[J + 1], Weights + 8 * J);
        __m128i const High = FilterPairSsse3(Source, Taps[J + 2], Taps[J + 3], Weights + 8 * J + 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + J), _mm_packus_epi16(Low, High));
    }
    FilterRowScalar(Source, Taps + J, nullptr, Count - J, Target + J);
}

// --- down: one destination row from two filtered rows -----------------------------------------

// Sixteen bytes of two rows blended with the weight w in every 16-bit lane of Factor:
// a + ((b - a) * w + 64) >> 7, the same value as the weighted sum, in 16-bit lanes.
inline __m128i BlendBytesSse2(__m128i A, __m128i B, __m128i Factor)
{
    __m128i const Zero = _mm_setzero_si128();
    __m128i const Round = _mm_set1_epi16(64);
    __m128i const ALow = _mm_unpacklo_epi8(A, Zero);
    __m128i const AHigh = _mm_unpackhi_epi8(A, Zero);
    __m128i const DLow = _mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(B, Zero), ALow), Factor);
    __m128i const DHigh = _mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(B, Zero), AHigh), Factor);
    __m128i const Low = _mm_add_epi16(ALow, _mm_srai_epi16(_mm_add_epi16(DLow, Round), 7));
    __m128i const High = _mm_add_epi16(AHigh, _mm_srai_epi16(_mm_add_epi16(DHigh, Round), 7));
    return _mm_packus_epi16(Low, High);
}

void BlendRowsSse2(std::uint32_t const* Upper, std::uint32_t const* Lower, std::int32_t Weight,
    std::int32_t Count, std::uint32_t* Target)
{
    __m128i const Factor = _mm_set1_epi16(static_cast<short>(Weight));
    std::int32_t J = 0;
    for (; J + 4 <= Count; J += 4) {
        __m128i const A = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Upper + J));
        __m128i const B = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Lower + J));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + J), BlendBytesSse2(A, B, Factor));
    }
    for (; J < Count; ++J)
        Target[J] = BlendPixel(Upper[J], Lower[J], static_cast<std::uint32_t>(Weight));
}

__attribute__((target("avx2"))) void BlendRowsAvx2(std::uint32_t const* Upper, std::uint32_t const* Lower,
    std::int32_t Weight, std::int32_t Count, std::uint32_t* Target)
{
    // Bytes of both rows interleaved and biased to signed, times the weight bytes (128 - w, w).
    __m256i const Weights = _mm256_set1_epi16(static_cast<short>(Weight << 8 | (WeightOne - Weight)));
    __m256i const Bias = _mm256_set1_epi8(-128);
    __m256i const Round = _mm256_set1_epi16(16384 + 64);
    std::int32_t J = 0;
    for (; J + 8 <= Count; J += 8) {
        __m256i const A
            = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(Upper + J)), Bias);
        __m256i const B
            = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(Lower + J)), Bias);
        __m256i const Low = _mm256_maddubs_epi16(Weights, _mm256_unpacklo_epi8(A, B));
        __m256i const High = _mm256_maddubs_epi16(Weights, _mm256_unpackhi_epi8(A, B));
        __m256i const Result = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(Low, Round), 7),
            _mm256_srli_epi16(_mm256_add_epi16(High, Round), 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Target + J), Result);
    }
    if (J < Count)
        BlendRowsSse2(Upper + J, Lower + J, Weight, Count - J, Target + J);
}

// --- halving: the rounded mean of pixel pairs across, then of the two rows --------------------

void HalveRowsSse2(
    std::uint32_t const* Upper, std::uint32_t const* Lower, std::int32_t Count, std::uint32_t* Target)
{
    auto const Across = [](std::uint32_t const* Row) {
        __m128 const First = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<__m128i const*>(Row)));
        __m128 const Second = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<__m128i const*>(Row + 4)));
        __m128i const Even = _mm_castps_si128(_mm_shuffle_ps(First, Second, _MM_SHUFFLE(2, 0, 2, 0)));
        __m128i const Odd = _mm_castps_si128(_mm_shuffle_ps(First, Second, _MM_SHUFFLE(3, 1, 3, 1)));
        return _mm_avg_epu8(Even, Odd);
    };
    std::int32_t J = 0;
    for (; J + 4 <= Count; J += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + J),
            _mm_avg_epu8(Across(Upper + 2 * J), Across(Lower + 2 * J)));
    for (; J < Count; ++J) {
        std::uint32_t const Top = BlendPixel(Upper[2 * J], Upper[2 * J + 1], WeightOne / 2);
        std::uint32_t const Bottom = BlendPixel(Lower[2 * J], Lower[2 * J + 1], WeightOne / 2);
        Target[J] = BlendPixel(Top, Bottom, WeightOne / 2);
    }
}

// The same rounded means of grey levels, expanded into opaque greys: 16 target pixels a round.
void HalveGreyRowsSse2(
    std::uint8_t const* Upper, std::uint8_t const* Lower, std::int32_t Count, std::uint32_t* Target)
{
    auto const Across = [](std::uint8_t const* Row) {
        __m128i const First = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Row));
        __m128i const Second = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Row + 16));
        __m128i const Low = _mm_set1_epi16(0x00FF);
        __m128i const Even = _mm_packus_epi16(_mm_and_si128(First, Low), _mm_and_si128(Second, Low));
        __m128i const Odd = _mm_packus_epi16(_mm_srli_epi16(First, 8), _mm_srli_epi16(Second, 8));
        return _mm_avg_epu8(Even, Odd);
    };
    std::int32_t J = 0;
    alignas(16) std::uint8_t Levels[16];
    for (; J + 16 <= Count; J += 16) {
        _mm_store_si128(
            reinterpret_cast<__m128i*>(Levels), _mm_avg_epu8(Across(Upper + 2 * J), Across(Lower + 2 * J)));
        ExpandGreyToBgra(Levels, 16, Target + J);
    }
    for (; J < Count; ++J) {
        std::uint32_t const Top = (Upper[2 * J] + Upper[2 * J + 1] + 1u) >> 1;
        std::uint32_t const Bottom = (Lower[2 * J] + Lower[2 * J + 1] + 1u) >> 1;
        Target[J] = 0xFF000000u + ((Top + Bottom + 1) >> 1) * 0x010101u;
    }
}

// --- grey: the same arithmetic on one channel ----------------------------------------------

// One destination row of grey levels from one source row, each level as FilterRowScalar makes
// each channel.
void FilterGreyRowScalar(std::uint8_t const* Source, TTap const* Taps, std::uint8_t const*,
    std::int32_t Count, std::uint8_t* Target)
{
    for (std::int32_t J = 0; J < Count; ++J) {
        TTap const Tap = Taps[J];
        std::uint32_t const P = Source[Tap.Index];
        Target[J] = static_cast<std::uint8_t>(Tap.Weight == 0
                ? P
                : ((WeightOne - Tap.Weight) * P + Tap.Weight * std::uint32_t { Source[Tap.Index + 1] } + 64)
                    >> 7);
    }
}

// Eight levels: each tap's pair (p, q) loaded as one 16-bit word, biased to signed bytes, times
// the weight bytes (128 - w, w) by pmaddubsw, as FilterPairSsse3 does for four channels.
__attribute__((target("ssse3"))) inline __m128i FilterGreyEightSsse3(
    std::uint8_t const* Source, TTap const* Taps, std::uint8_t const* Weights)
{
    std::uint16_t Pairs[8];
    for (int K = 0; K < 8; ++K)
        std::memcpy(&Pairs[K], Source + Taps[K].Index, 2);
    __m128i const Pixels
        = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<__m128i const*>(Pairs)), _mm_set1_epi8(-128));
    __m128i const Sum = _mm_maddubs_epi16(_mm_loadu_si128(reinterpret_cast<__m128i const*>(Weights)), Pixels);
    return _mm_srli_epi16(_mm_add_epi16(Sum, _mm_set1_epi16(16384 + 64)), 7);
}

// Weights holds 2 bytes per destination pixel: (128 - w, w).
__attribute__((target("ssse3"))) void FilterGreyRowSsse3(std::uint8_t const* Source, TTap const* Taps,
    std::uint8_t const* Weights, std::int32_t Count, std::uint8_t* Target)
{
    std::int32_t J = 0;
    for (; J + 16 <= Count; J += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + J),
            _mm_packus_epi16(FilterGreyEightSsse3(Source, Taps + J, Weights + 2 * J),
                FilterGreyEightSsse3(Source, Taps + J + 8, Weights + 2 * J + 16)));
    FilterGreyRowScalar(Source, Taps + J, nullptr, Count - J, Target + J);
}

// One destination row from two filtered grey rows, as BlendRowsSse2 blends each channel, written
// as opaque greys.
void BlendGreyRowsSse2(std::uint8_t const* Upper, std::uint8_t const* Lower, std::int32_t Weight,
    std::int32_t Count, std::uint32_t* Target)
{
    __m128i const Factor = _mm_set1_epi16(static_cast<short>(Weight));
    alignas(16) std::uint8_t Levels[16];
    std::int32_t J = 0;
    for (; J + 16 <= Count; J += 16) {
        __m128i const A = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Upper + J));
        __m128i const B = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Lower + J));
        _mm_store_si128(reinterpret_cast<__m128i*>(Levels), BlendBytesSse2(A, B, Factor));
        ExpandGreyToBgra(Levels, 16, Target + J);
    }
    for (; J < Count; ++J) {
        std::uint32_t const Level
            = ((WeightOne - Weight) * std::uint32_t { Upper[J] } + Weight * std::uint32_t { Lower[J] } + 64)
            >> 7;
        Target[J] = 0xFF000000u + Level * 0x010101u;
    }
}

// --- choice of row functions ---------------------------------------------------------------

using TFilterRow
    = void (*)(std::uint32_t const*, TTap const*, std::uint8_t const*, std::int32_t, std::uint32_t*);
using TBlendRows
    = void (*)(std::uint32_t const*, std::uint32_t const*, std::int32_t, std::int32_t, std::uint32_t*);

struct TRowFunctions {
    TFilterRow FilterRow;
    TBlendRows BlendRows;
};

TRowFunctions const& RowFunctions()
{
    static TRowFunctions const Functions = [] {
        return TRowFunctions { CpuHasSsse3() ? FilterRowSsse3 : FilterRowScalar,
            CpuHasAvx2() ? BlendRowsAvx2 : BlendRowsSse2 };
    }();
    return Functions;
}

// Working memory of the general path, kept per thread (and per pixel type) so that a steady frame
// size does not allocate on every draw.
template <typename TPixel> struct TScratch {
    std::vector<TTap> Taps;
    std::vector<std::uint8_t> Weights;
    std::vector<TPixel> Rows;
};

// The scaler's side of ISourceRows: asks for rows only beyond those already promised, so the
// count it passes never decreases (scaling up reads a row again after the one below it).
class TRowDemand {
public:
    explicit TRowDemand(ISourceRows* Rows)
        : FRows(Rows)
    {
    }
    // Makes sure the source rows up to and including Row are there.
    void Through(std::int32_t Row)
    {
        if (FRows && Row >= FPromised) {
            FPromised = Row + 1;
            FRows->Need(FPromised);
        }
    }

private:
    ISourceRows* FRows;
    std::int32_t FPromised = 0;
};

// What the general path does with a BGRA source: four channels filtered and blended together.
struct TBgraPath {
    using TPixel = std::uint32_t;
    static constexpr int Channels = 4;
    std::uint32_t const* Source;
    std::ptrdiff_t Stride;

    TPixel const* Row(std::int32_t Index) const { return Source + Index * Stride; }
    static void FilterRow(TPixel const* Row, TTap const* Taps, std::uint8_t const* Weights,
        std::int32_t Count, TPixel* Target, bool Pairs)
    {
        (Pairs ? RowFunctions().FilterRow : FilterRowScalar)(Row, Taps, Weights, Count, Target);
    }
    static void BlendRows(TPixel const* Upper, TPixel const* Lower, std::int32_t Weight, std::int32_t Count,
        std::uint32_t* Target)
    {
        RowFunctions().BlendRows(Upper, Lower, Weight, Count, Target);
    }
    static void Write(TPixel const* Row, std::int32_t Count, std::uint32_t* Target)
    {
        std::memcpy(Target, Row, static_cast<std::size_t>(Count) * 4);
    }
};

// The same with a grey source: the one channel filtered and blended as each of the four would be,
// and expanded to opaque greys only as a row is written.
struct TGreyPath {
    using TPixel = std::uint8_t;
    static constexpr int Channels = 1;
    std::uint8_t const* Source;
    std::ptrdiff_t Stride;

    TPixel const* Row(std::int32_t Index) const { return Source + Index * Stride; }
    static void FilterRow(TPixel const* Row, TTap const* Taps, std::uint8_t const* Weights,
        std::int32_t Count, TPixel* Target, bool Pairs)
    {
        (Pairs && CpuHasSsse3() ? FilterGreyRowSsse3 : FilterGreyRowScalar)(
            Row, Taps, Weights, Count, Target);
    }
    static void BlendRows(TPixel const* Upper, TPixel const* Lower, std::int32_t Weight, std::int32_t Count,
        std::uint32_t* Target)
    {
        BlendGreyRowsSse2(Upper, Lower, Weight, Count, Target);
    }
    static void Write(TPixel const* Row, std::int32_t Count, std::uint32_t* Target)
    {
        ExpandGreyToBgra(Row, static_cast<std::size_t>(Count), Target);
    }
};

template <typename TPath>
void ScaleGeneral(TPath const& Path, std::int32_t SourceWidth, std::int32_t SourceHeight,
    std::uint32_t* Target, std::ptrdiff_t TargetStride, TScaleRegion const& Region, TRowDemand& Demand)
{
    using TPixel = typename TPath::TPixel;
    thread_local TScratch<TPixel> Scratch;
    std::int32_t const Width = Region.ClipWidth;
    Scratch.Taps.resize(static_cast<std::size_t>(Width));
    Scratch.Weights.resize(static_cast<std::size_t>(Width) * 2 * TPath::Channels);
    Scratch.Rows.resize(static_cast<std::size_t>(Width) * 2);
    for (std::int32_t J = 0; J < Width; ++J) {
        TTap const Tap = TapOf(std::int64_t { Region.ClipLeft } + J, SourceWidth, Region.DestinationWidth);
        Scratch.Taps[J] = Tap;
        for (int Channel = 0; Channel < TPath::Channels; ++Channel) {
            Scratch.Weights[2 * (TPath::Channels * J + Channel)]
                = static_cast<std::uint8_t>(WeightOne - Tap.Weight);
            Scratch.Weights[2 * (TPath::Channels * J + Channel) + 1] = static_cast<std::uint8_t>(Tap.Weight);
        }
    }
    // A 1-pixel-wide source has no pair to load; every tap is that pixel with weight 0.
    bool const Pairs = SourceWidth > 1;
    // The same width needs no filtering across: rows are read from the source directly.
    bool const SameWidth = SourceWidth == Region.DestinationWidth;

    // The two most recent filtered rows and their source row numbers.
    TPixel* const Slots[2] = { Scratch.Rows.data(), Scratch.Rows.data() + Width };
    std::int32_t SlotRow[2] = { -1, -1 };
    auto const Filtered = [&](std::int32_t Row, std::int32_t Keep) -> TPixel const* {
        Demand.Through(Row);
        if (SameWidth)
            return Path.Row(Row) + Region.ClipLeft;
        for (int Slot = 0; Slot < 2; ++Slot)
            if (SlotRow[Slot] == Row)
                return Slots[Slot];
        int const Slot = SlotRow[0] == Keep ? 1 : 0;
        TPath::FilterRow(
            Path.Row(Row), Scratch.Taps.data(), Scratch.Weights.data(), Width, Slots[Slot], Pairs);
        SlotRow[Slot] = Row;
        return Slots[Slot];
    };

    for (std::int32_t I = 0; I < Region.ClipHeight; ++I) {
        TTap const Tap = TapOf(std::int64_t { Region.ClipTop } + I, SourceHeight, Region.DestinationHeight);
        std::uint32_t* const TargetRow = Target + I * TargetStride;
        if (Tap.Weight == 0 || Tap.Weight == WeightOne) {
            std::int32_t const Row = Tap.Weight == 0 ? Tap.Index : Tap.Index + 1;
            TPath::Write(Filtered(Row, -1), Width, TargetRow);
        } else {
            TPixel const* const Upper = Filtered(Tap.Index, Tap.Index + 1);
            TPixel const* const Lower = Filtered(Tap.Index + 1, Tap.Index);
            TPath::BlendRows(Upper, Lower, Tap.Weight, Width, TargetRow);
        }
    }
}

} // namespace

void ScaleBilinear(std::uint32_t const* Source, std::int32_t SourceWidth, std::int32_t SourceHeight,
    std::ptrdiff_t SourceStride, std::uint32_t* Target, std::ptrdiff_t TargetStride,
    TScaleRegion const& Region, ISourceRows* Rows)
{
    TRowDemand Demand(Rows);
    if (SourceWidth <= 0 || SourceHeight <= 0 || Region.ClipWidth <= 0 || Region.ClipHeight <= 0)
        return;
    std::size_t const RowBytes = static_cast<std::size_t>(Region.ClipWidth) * 4;
    if (SourceWidth == Region.DestinationWidth && SourceHeight == Region.DestinationHeight) {
        for (std::int32_t I = 0; I < Region.ClipHeight; ++I) {
            Demand.Through(Region.ClipTop + I);
            std::memcpy(Target + I * TargetStride,
                Source + (Region.ClipTop + I) * SourceStride + Region.ClipLeft, RowBytes);
        }
        return;
    }
    if (SourceWidth == 2 * std::int64_t { Region.DestinationWidth }
        && SourceHeight == 2 * std::int64_t { Region.DestinationHeight }) {
        for (std::int32_t I = 0; I < Region.ClipHeight; ++I) {
            Demand.Through(2 * (Region.ClipTop + I) + 1);
            std::uint32_t const* const Upper
                = Source + 2 * (Region.ClipTop + I) * SourceStride + 2 * Region.ClipLeft;
            HalveRowsSse2(Upper, Upper + SourceStride, Region.ClipWidth, Target + I * TargetStride);
        }
        return;
    }
    ScaleGeneral(
        TBgraPath { Source, SourceStride }, SourceWidth, SourceHeight, Target, TargetStride, Region, Demand);
}

void ScaleBilinearGrey(std::uint8_t const* Source, std::int32_t SourceWidth, std::int32_t SourceHeight,
    std::ptrdiff_t SourceStride, std::uint32_t* Target, std::ptrdiff_t TargetStride,
    TScaleRegion const& Region, ISourceRows* Rows)
{
    TRowDemand Demand(Rows);
    if (SourceWidth <= 0 || SourceHeight <= 0 || Region.ClipWidth <= 0 || Region.ClipHeight <= 0)
        return;
    std::size_t const Width = static_cast<std::size_t>(Region.ClipWidth);
    if (SourceWidth == Region.DestinationWidth && SourceHeight == Region.DestinationHeight) {
        // One to one: each row expanded straight into the target.
        for (std::int32_t I = 0; I < Region.ClipHeight; ++I) {
            Demand.Through(Region.ClipTop + I);
            ExpandGreyToBgra(Source + (Region.ClipTop + I) * SourceStride + Region.ClipLeft, Width,
                Target + I * TargetStride);
        }
        return;
    }
    if (SourceWidth == 2 * std::int64_t { Region.DestinationWidth }
        && SourceHeight == 2 * std::int64_t { Region.DestinationHeight }) {
        // Halving: the grey levels halved as HalveRowsSse2 halves each channel, then expanded.
        for (std::int32_t I = 0; I < Region.ClipHeight; ++I) {
            Demand.Through(2 * (Region.ClipTop + I) + 1);
            std::uint8_t const* const Upper
                = Source + 2 * (Region.ClipTop + I) * SourceStride + 2 * Region.ClipLeft;
            HalveGreyRowsSse2(Upper, Upper + SourceStride, Region.ClipWidth, Target + I * TargetStride);
        }
        return;
    }
    ScaleGeneral(
        TGreyPath { Source, SourceStride }, SourceWidth, SourceHeight, Target, TargetStride, Region, Demand);
}

void ExpandGreyToBgra(std::uint8_t const* Grey, std::size_t Count, std::uint32_t* Target)
{
    // Each byte doubled into 16 bits, then into 32: v, v, v, v; alpha set to 0xFF.
    __m128i const Alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t I = 0;
    for (; I + 16 <= Count; I += 16) {
        __m128i const Bytes = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Grey + I));
        __m128i const Low = _mm_unpacklo_epi8(Bytes, Bytes);
        __m128i const High = _mm_unpackhi_epi8(Bytes, Bytes);
        auto* const Out = reinterpret_cast<__m128i*>(Target + I);
        _mm_storeu_si128(Out, _mm_or_si128(_mm_unpacklo_epi16(Low, Low), Alpha));
        _mm_storeu_si128(Out + 1, _mm_or_si128(_mm_unpackhi_epi16(Low, Low), Alpha));
        _mm_storeu_si128(Out + 2, _mm_or_si128(_mm_unpacklo_epi16(High, High), Alpha));
        _mm_storeu_si128(Out + 3, _mm_or_si128(_mm_unpackhi_epi16(High, High), Alpha));
    }
    for (; I < Count; ++I)
        Target[I] = 0xFF000000u + Grey[I] * 0x010101u;
}

} // namespace Zelvane
