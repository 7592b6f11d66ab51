// The AVX2 variant of the motion kernel. This file is compiled with -mavx2 and is only entered
// after CpuHasAvx2() said yes. It includes no header with inline or template functions besides
// the intrinsics: such a function compiled here could be merged by the linker with the copy the
// rest of the program calls, and then run AVX2 instructions on a processor without them.

#include "vision/MotionKernel.h"

#include <immintrin.h>

#include <cstdint>

namespace Zelvane {

namespace {

// How far ahead of the mirrored reads the source is prefetched: 32 cache lines (256 was slower
// at 4K, 1024 no faster).
constexpr std::size_t MirrorAheadPixels = 512;

// 8 motion pixels from 8 current and 8 previous pixels.
inline __m256i MotionOf8(__m256i Current, __m256i Previous)
{
    // |c - p| per byte: one of the two saturating differences is 0.
    __m256i const Diff
        = _mm256_or_si256(_mm256_subs_epu8(Current, Previous), _mm256_subs_epu8(Previous, Current));
    // Bytes B, G, R, A times 1, 1, 1, 0 summed in pairs: 16-bit lanes (B + G, R), alpha dropped.
    __m256i const Pairs = _mm256_maddubs_epi16(Diff, _mm256_set1_epi32(0x00010101));
    // The two lanes summed into one 32-bit s per pixel, 0..765.
    __m256i const Sum = _mm256_madd_epi16(Pairs, _mm256_set1_epi16(1));
    // s / 3 exactly for s < 32768: (s * 0x5556) >> 16; the upper 16 bits stay 0.
    __m256i const Grey = _mm256_mulhi_epu16(Sum, _mm256_set1_epi32(0x5556));
    // Byte 0 of each pixel copied to bytes 0..2 (byte 3 zeroed), then alpha 0xFF.
    __m256i const Spread = _mm256_shuffle_epi8(Grey,
        _mm256_setr_epi8(0, 0, 0, -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128, //
            0, 0, 0, -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128));
    return _mm256_or_si256(Spread, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// The grey levels v of 8 pixels, one in the low byte of each 32-bit lane (the rest 0).
inline __m256i GreyOf8(__m256i Current, __m256i Previous)
{
    __m256i const Diff
        = _mm256_or_si256(_mm256_subs_epu8(Current, Previous), _mm256_subs_epu8(Previous, Current));
    __m256i const Pairs = _mm256_maddubs_epi16(Diff, _mm256_set1_epi32(0x00010101));
    __m256i const Sum = _mm256_madd_epi16(Pairs, _mm256_set1_epi16(1));
    return _mm256_mulhi_epu16(Sum, _mm256_set1_epi32(0x5556));
}

// The levels of 16 pixels (First: pixels 0..7, Second: 8..15) as 16 bytes in order. Within each
// 128-bit lane the low bytes of First go to bytes 0..3 and those of Second to bytes 4..7; the
// dwords are then put in order across the lanes.
inline __m128i PackGrey16(__m256i First, __m256i Second)
{
    __m256i const Low = _mm256_shuffle_epi8(First,
        _mm256_setr_epi8(0, 4, 8, 12, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
            -128, //
            0, 4, 8, 12, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128));
    __m256i const High = _mm256_shuffle_epi8(Second,
        _mm256_setr_epi8(-128, -128, -128, -128, 0, 4, 8, 12, -128, -128, -128, -128, -128, -128, -128,
            -128, //
            -128, -128, -128, -128, 0, 4, 8, 12, -128, -128, -128, -128, -128, -128, -128, -128));
    __m256i const Ordered
        = _mm256_permutevar8x32_epi32(_mm256_or_si256(Low, High), _mm256_setr_epi32(0, 4, 1, 5, 2, 3, 6, 7));
    return _mm256_castsi256_si128(Ordered);
}

// Up to 8 grey levels, read with masked loads: nothing past Count is read or written.
inline void GreyOfFew(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Count)
{
    __m256i const Mask = _mm256_cmpgt_epi32(
        _mm256_set1_epi32(static_cast<int>(Count)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i const C0 = _mm256_maskload_epi32(reinterpret_cast<int const*>(Current), Mask);
    __m256i const P0 = _mm256_maskload_epi32(reinterpret_cast<int const*>(Previous), Mask);
    alignas(32) std::uint32_t Levels[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(Levels), GreyOf8(C0, P0));
    for (std::size_t I = 0; I < Count; ++I)
        Motion[I] = static_cast<std::uint8_t>(Levels[I]);
}

// Up to 8 pixels with masked loads and stores: nothing past Count is read or written.
inline void MotionOfFew(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint32_t* Motion, std::size_t Count)
{
    __m256i const Mask = _mm256_cmpgt_epi32(
        _mm256_set1_epi32(static_cast<int>(Count)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i const C0 = _mm256_maskload_epi32(reinterpret_cast<int const*>(Current), Mask);
    __m256i const P0 = _mm256_maskload_epi32(reinterpret_cast<int const*>(Previous), Mask);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(Motion), Mask, MotionOf8(C0, P0));
}

} // namespace

void ComputeMotionStoringRowGreyAvx2(std::uint32_t const* Source, bool Mirror, std::uint32_t* Current,
    std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Width, std::uint32_t const* NextSource)
{
    // Eight pixels from X on, in mirror order the eight that end X pixels before the row's end.
    // The current frame is stored normally: streaming it past the cache measured slower here,
    // mixed with the motion picture's plain stores.
    __m256i const Reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    auto const Load8 = [&](std::size_t At) {
        return Mirror ? _mm256_permutevar8x32_epi32(
                   _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Source + Width - 8 - At)), Reverse)
                      : _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Source + At));
    };
    // A mirrored row is read from its end backwards, the rows one after another, and the
    // processor's prefetcher starts over at each row: the source line MirrorAheadPixels ahead in
    // that order is prefetched each round. At 4K the mirrored pass took 1.25 to 1.5 times as long
    // as the plain one without it, 1.03 to 1.10 times with it.
    std::size_t X = 0;
    // 16 pixels per round: one 64-byte cache line of each buffer, two independent chains.
    for (; X + 16 <= Width; X += 16) {
        if (Mirror) {
            // Written out here: GCC 12 silently left the prefetch out when it was in a lambda or
            // a helper function.
            std::size_t const Ahead = X + MirrorAheadPixels;
            if (Ahead < Width)
                _mm_prefetch(reinterpret_cast<char const*>(Source + (Width - 1 - Ahead)), _MM_HINT_T0);
            else if (NextSource && Ahead - Width < Width)
                _mm_prefetch(
                    reinterpret_cast<char const*>(NextSource + (2 * Width - 1 - Ahead)), _MM_HINT_T0);
        }
        __m256i const C0 = Load8(X);
        __m256i const C1 = Load8(X + 8);
        __m256i const P0 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Previous + X));
        __m256i const P1 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Previous + X + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Current + X), C0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Current + X + 8), C1);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(Motion + X), PackGrey16(GreyOf8(C0, P0), GreyOf8(C1, P1)));
    }
    for (; X < Width; ++X) {
        Current[X] = Source[Mirror ? Width - 1 - X : X];
        GreyOfFew(Current + X, Previous + X, Motion + X, 1);
    }
}

void ComputeMotionGreyAvx2(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Count)
{
    std::size_t I = 0;
    for (; I + 16 <= Count; I += 16) {
        __m256i const C0 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Current + I));
        __m256i const C1 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Current + I + 8));
        __m256i const P0 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Previous + I));
        __m256i const P1 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Previous + I + 8));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(Motion + I), PackGrey16(GreyOf8(C0, P0), GreyOf8(C1, P1)));
    }
    for (; I < Count; I += 8)
        GreyOfFew(Current + I, Previous + I, Motion + I, Count - I < 8 ? Count - I : 8);
}

void ComputeMotionAvx2(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint32_t* Motion, std::size_t Count)
{
    std::size_t I = 0;
    if (Count * sizeof(std::uint32_t) >= StreamingStoreBytes) {
        // Streaming stores need 32-byte aligned targets: the first 0..7 pixels masked.
        std::size_t const Head
            = (32 - reinterpret_cast<std::uintptr_t>(Motion) % 32) % 32 / sizeof(std::uint32_t);
        MotionOfFew(Current, Previous, Motion, Head);
        for (I = Head; I + 16 <= Count; I += 16) {
            __m256i const C0 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Current + I));
            __m256i const C1 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Current + I + 8));
            __m256i const P0 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Previous + I));
            __m256i const P1 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Previous + I + 8));
            _mm256_stream_si256(reinterpret_cast<__m256i*>(Motion + I), MotionOf8(C0, P0));
            _mm256_stream_si256(reinterpret_cast<__m256i*>(Motion + I + 8), MotionOf8(C1, P1));
        }
        _mm_sfence();
    }
    // 16 pixels per round: one 64-byte cache line of each of the three buffers.
    for (; I + 16 <= Count; I += 16) {
        __m256i const C0 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Current + I));
        __m256i const C1 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Current + I + 8));
        __m256i const P0 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Previous + I));
        __m256i const P1 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Previous + I + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Motion + I), MotionOf8(C0, P0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Motion + I + 8), MotionOf8(C1, P1));
    }
    if (I + 8 <= Count) {
        __m256i const C0 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Current + I));
        __m256i const P0 = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(Previous + I));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Motion + I), MotionOf8(C0, P0));
        I += 8;
    }
    // The last 0..7 pixels masked, so that no scalar code is compiled with -mavx2.
    MotionOfFew(Current + I, Previous + I, Motion + I, Count - I);
}

} // namespace Zelvane
