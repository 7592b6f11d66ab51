#pragma once

// What the processor offers, asked once, and the size from which the image loops store around
// the cache. The one home of both for the bitmap copies, the scaler and the motion kernel.
// No inline functions here: files compiled for AVX2 include this header.

#include <cstddef>

namespace Zelvane {

// Images of at least this many bytes are written with non-temporal stores: an image that large is
// out of the cache before the next step reads it anyway, and streaming it spares the memory the
// read of every target line before it is written. Smaller images stay in the cache and are stored
// normally.
inline constexpr std::size_t StreamingStoreBytes = std::size_t { 16 } << 20;

// AVX2, with the operating system saving its registers.
bool CpuHasAvx2();
bool CpuHasSsse3();

} // namespace Zelvane
