#pragma once

// The motion image of snake view: for each pixel (BGRA in memory, 0xAARRGGBB as a 32-bit value)
//   s = |R(c) - R(p)| + |G(c) - G(p)| + |B(c) - B(p)|   (alpha takes no part, 0 <= s <= 765)
//   v = s / 3                                           (integer, truncated, 0 <= v <= 255)
//   out = 0xFF000000 + v * 0x010101                     (opaque grey)
// where c is the current frame's pixel and p the previous frame's. The grey variants write v alone,
// one byte a pixel (the motion picture as the form keeps it). All variants give the same result
// bit for bit; ComputeMotion and ComputeMotionGrey pick the fastest one the processor runs.

#include "graphics/CpuFeatures.h"

#include <cstddef>
#include <cstdint>

namespace Zelvane {

// Writes Count motion pixels of Current against Previous into Motion. Motion may be the same
// buffer as Current or Previous; otherwise the buffers must not overlap. No alignment needed.
void ComputeMotion(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint32_t* Motion, std::size_t Count);

// The definition as a plain scalar loop: what every other variant must equal.
void ComputeMotionReference(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint32_t* Motion, std::size_t Count);

// The motion picture as grey levels: Motion[I] := v of Current[I] against Previous[I]. The
// buffers must not overlap. No alignment needed.
void ComputeMotionGrey(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Count);
void ComputeMotionGreyReference(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Count);

// The motion step of one row fused with storing that row as the current frame: the row is read
// once, from where it was converted (still in the processor's cache), instead of being stored and
// read back. For X in [0, Width):
//   Current[X] := Source[Mirror ? Width - 1 - X : X]
//   Motion[X]  := the grey level v of Current[X] against Previous[X], as ComputeMotionGrey gives it
// The buffers must not overlap. No alignment needed. NextSource: the Source row the caller takes
// next, or null; a mirrored row is read backwards, which the processor's own prefetching follows
// poorly, so the lines ahead in reading order are prefetched, the end of the next row when this
// one runs out. It is only prefetched, never read.
void ComputeMotionStoringRowGrey(std::uint32_t const* Source, bool Mirror, std::uint32_t* Current,
    std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Width,
    std::uint32_t const* NextSource = nullptr);

// The instruction-set variants ComputeMotion chooses from, callable directly by tests and
// benchmarks. SSE2 runs on every x86-64 processor; AVX2 only where CpuHasAvx2() is true.
void ComputeMotionSse2(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint32_t* Motion, std::size_t Count);
void ComputeMotionAvx2(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint32_t* Motion, std::size_t Count);
void ComputeMotionGreySse2(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Count);
void ComputeMotionGreyAvx2(
    std::uint32_t const* Current, std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Count);
void ComputeMotionStoringRowGreyAvx2(std::uint32_t const* Source, bool Mirror, std::uint32_t* Current,
    std::uint32_t const* Previous, std::uint8_t* Motion, std::size_t Width,
    std::uint32_t const* NextSource = nullptr);

} // namespace Zelvane
