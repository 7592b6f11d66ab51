// The motion kernel: the scalar definition, the SSE2 variant (every x86-64 processor has SSE2)
// and the choice of variant at run time. The AVX2 variant is in MotionKernel_avx2.cpp, the one
// file compiled with -mavx2.

#include "vision/MotionKernel.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>

namespace Zelvane {

namespace {

using TMotionFunction = void (*)(std::uint32_t const*, std::uint32_t const*, std::uint32_t*, std::size_t);

// 4 motion pixels from 4 current and 4 previous pixels.
inline __m128i MotionOf4(__m128i Current, __m128i Previous)
{
    // |c - p| per byte: one of the two saturating differences is 0.
    __m128i const Diff = _mm_or_si128(_mm_subs_epu8(Current, Previous), _mm_subs_epu8(Previous, Current));
    // 16-bit lanes per pixel: (B, R) plus (G, 0); the alpha difference is dropped here.
    __m128i const BlueRed = _mm_and_si128(Diff, _mm_set1_epi32(0x00FF00FF));
    __m128i const Green = _mm_and_si128(_mm_srli_epi16(Diff, 8), _mm_set1_epi32(0x000000FF));
    // (B + G, R) summed pairwise into one 32-bit s per pixel, 0..765.
    __m128i const Sum = _mm_madd_epi16(_mm_add_epi16(BlueRed, Green), _mm_set1_epi16(1));
    // s / 3 exactly for s < 32768: (s * 0x5556) >> 16. The upper 16-bit lane stays 0.
    __m128i const Grey = _mm_mulhi_epu16(Sum, _mm_set1_epi32(0x5556));
    // (v, v) in the two 16-bit lanes, times (0x0101, 0x0001) gives bytes v, v, v, 0; alpha 0xFF.
    __m128i const Pair = _mm_or_si128(Grey, _mm_slli_epi32(Grey, 16));
    __m128i const Spread = _mm_mullo_epi16(Pair, _mm_set1_epi32(0x00010101));
    return _mm_or_si128(Spread, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

// The grey levels v of 4 pixels, one in the low byte of each 32-bit lane (the rest 0).
inline __m128i GreyOf4(__m128i Current, __m128i Previous)
{
    __m128i const Diff = _mm_or_si128(_mm_subs_epu8(Current, Previous), _mm_subs_epu8(Previous, Current));
    __m128i const BlueRed = _mm_and_si128(Diff, _mm_set1_epi32(0x00FF00FF));
    __m128i const Green = _mm_and_si128(_mm_srli_epi16(Diff, 8), _mm_set1_epi32(0x000000FF));
    __m128i const Sum = _mm_madd_epi16(_mm_add_epi16(BlueRed, Green), _mm_set1_epi16(1));
    return _mm_mulhi_epu16(Sum, _mm_set1_epi32(0x5556));
}

using TMotionGreyFunction = void (*)(std::uint32_t const*, std::uint32_t const*, std::uint8_t*, std::size_t);

TMotionFunction SelectMotionFunction()
{
    return CpuHasAvx2() ? ComputeMotionAvx2 : ComputeMotionSse2;
}

} // namespace

void ComputeMotionReference(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint32_t* Motion, std::size_t Count)
{
    for (std::size_t I = 0; I < Count; ++I) {
        std::uint32_t const C = Current[I];
        std::uint32_t const P = Previous[I];
        int Sum = 0;
        for (int Shift = 0; Shift <= 16; Shift += 8) {
            int const ChannelC = static_cast<int>((C >> Shift) & 0xFF);
            int const ChannelP = static_cast<int>((P >> Shift) & 0xFF);
            Sum += std::abs(ChannelC - ChannelP);
        }
        std::uint32_t const Grey = static_cast<std::uint32_t>(Sum / 3);
        Motion[I] = 0xFF000000u + Grey * 0x010101u;
    }
}

void ComputeMotionSse2(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint32_t* Motion, std::size_t Count)
{
    std::size_t I = 0;
    if (Count * sizeof(std::uint32_t) >= StreamingStoreBytes) {
        // Streaming stores need 16-byte aligned targets: the first 0..3 pixels one by one.
        std::size_t const Head
            = (16 - reinterpret_cast<std::uintptr_t>(Motion) % 16) % 16 / sizeof(std::uint32_t);
        ComputeMotionReference(Current, Previous, Motion, Head);
        for (I = Head; I + 8 <= Count; I += 8) {
            __m128i const C0 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Current + I));
            __m128i const C1 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Current + I + 4));
            __m128i const P0 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Previous + I));
            __m128i const P1 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Previous + I + 4));
            _mm_stream_si128(reinterpret_cast<__m128i*>(Motion + I), MotionOf4(C0, P0));
            _mm_stream_si128(reinterpret_cast<__m128i*>(Motion + I + 4), MotionOf4(C1, P1));
        }
        _mm_sfence();
    }
    // Two vectors per round give the processor independent work to overlap.
    for (; I + 8 <= Count; I += 8) {
        __m128i const C0 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Current + I));
        __m128i const C1 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Current + I + 4));
        __m128i const P0 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Previous + I));
        __m128i const P1 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Previous + I + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Motion + I), MotionOf4(C0, P0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Motion + I + 4), MotionOf4(C1, P1));
    }
    if (I + 4 <= Count) {
        __m128i const C0 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Current + I));
        __m128i const P0 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(Previous + I));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Motion + I), MotionOf4(C0, P0));
        I += 4;
    }
    ComputeMotionReference(Current + I, Previous + I, Motion + I, Count - I);
}

void ComputeMotionGreyReference(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Count)
{
    for (std::size_t I = 0; I < Count; ++I) {
        int Sum = 0;
        for (int Shift = 0; Shift <= 16; Shift += 8)
            Sum += std::abs(static_cast<int>((Current[I] >> Shift) & 0xFF)
                - static_cast<int>((Previous[I] >> Shift) & 0xFF));
        Motion[I] = static_cast<std::uint8_t>(Sum / 3);
    }
}

void ComputeMotionGreySse2(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Count)
{
    // 16 pixels per round: four vectors of 32-bit levels packed down to 16 bytes.
    std::size_t I = 0;
    for (; I + 16 <= Count; I += 16) {
        __m128i Levels[4];
        for (int Part = 0; Part < 4; ++Part)
            Levels[Part] = GreyOf4(_mm_loadu_si128(reinterpret_cast<__m128i const*>(Current + I + 4 * Part)),
                _mm_loadu_si128(reinterpret_cast<__m128i const*>(Previous + I + 4 * Part)));
        __m128i const Words0 = _mm_packs_epi32(Levels[0], Levels[1]);
        __m128i const Words1 = _mm_packs_epi32(Levels[2], Levels[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Motion + I), _mm_packus_epi16(Words0, Words1));
    }
    ComputeMotionGreyReference(Current + I, Previous + I, Motion + I, Count - I);
}

void ComputeMotionGrey(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Count)
{
    static TMotionGreyFunction const Function = CpuHasAvx2() ? ComputeMotionGreyAvx2 : ComputeMotionGreySse2;
    Function(Current, Previous, Motion, Count);
}

void ComputeMotionStoringRowGrey(std::uint32_t const* Source, bool Mirror, std::uint32_t* Current,
    std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Width, std::uint32_t const* NextSource)
{
    static bool const Avx2 = CpuHasAvx2();
    if (Avx2) {
        ComputeMotionStoringRowGreyAvx2(Source, Mirror, Current, Previous, Motion, Width, NextSource);
        return;
    }
    if (Mirror)
        std::reverse_copy(Source, Source + Width, Current);
    else
        std::copy(Source, Source + Width, Current);
    ComputeMotionGreySse2(Current, Previous, Motion, Width);
}

void ComputeMotion(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint32_t* Motion, std::size_t Count)
{
    static TMotionFunction const Function = SelectMotionFunction();
    Function(Current, Previous, Motion, Count);
}

} // namespace Zelvane
