#pragma once

// The per-frame work of a camera frame in the benchmark: the form's own pass, and the pieces the
// OpenCV peer shares with it.

#include "graphics/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Zelvane {

// A delivered camera frame: BGRA rows StrideInBytes apart, standing for the camera's sample.
struct TBenchFrame {
    std::uint8_t const* Bits = nullptr;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::ptrdiff_t StrideInBytes = 0;
};

// The largest rectangle of the frame's aspect ratio centred in the output: 16:9 frames fill a
// 16:9 output, 4:3 frames leave bars left and right.
TRectF LetterboxRect(
    std::int32_t FrameWidth, std::int32_t FrameHeight, std::int32_t OutputWidth, std::int32_t OutputHeight);

// The form's own per-frame pass, run on the headless platform: a running camera whose frames are
// FrameWidth x FrameHeight, in a window whose drawing area is OutputWidth x OutputHeight, in the
// view and on the camera side given. Each Run hands one frame to the form as the camera would.
class TFormFramePass {
public:
    TFormFramePass(std::int32_t FrameWidth, std::int32_t FrameHeight, std::int32_t OutputWidth,
        std::int32_t OutputHeight, bool SnakeVision, bool Mirror);
    ~TFormFramePass();
    TFormFramePass(TFormFramePass const&) = delete;
    TFormFramePass& operator=(TFormFramePass const&) = delete;

    void Run(TBitmap const& Frame);
    TBitmap const& Output() const;

private:
    struct TParts;
    std::unique_ptr<TParts> FParts;
};

} // namespace Zelvane
