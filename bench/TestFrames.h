#pragma once

// Benchmark input: two camera frames of one still, textured scene with an object that moves
// between them and a little sensor noise, so that the motion image is neither all black nor all
// change.

#include "bench/FramePass.h"
#include "graphics/Bitmap.h"

#include <cstdint>

namespace Zelvane {

class TTestFrames {
public:
    TTestFrames(std::int32_t Width, std::int32_t Height);

    std::int32_t Width() const { return FFrames[0].Width(); }
    std::int32_t Height() const { return FFrames[0].Height(); }
    // Frame 0 or 1 (the index is taken modulo 2), opaque BGRA.
    TBitmap const& Bitmap(int Index) const { return FFrames[Index & 1]; }
    TBenchFrame Frame(int Index) const;

private:
    TBitmap FFrames[2];
};

// The frames of one size, made on first use and kept for the run.
TTestFrames const& TestFramesOf(std::int32_t Width, std::int32_t Height);

} // namespace Zelvane
