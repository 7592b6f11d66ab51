#pragma once

// The test camera's JPEG frames of one size: a cycle of frames, the ball a step further in each,
// kept for the whole process. Each frame is encoded the first time a run needs it, so a start
// waits for one frame's encoding at most and later runs at the same size encode nothing.

#include "backends/gstreamer/GstRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Zelvane {

class TGstTestJpegCycle {
public:
    // Frames in a cycle: the ball crosses the picture once in them.
    static constexpr std::size_t Length = 12;

    // The cycle of Width x Height, shared by every run at that size.
    static std::shared_ptr<TGstTestJpegCycle> Of(std::int32_t Width, std::int32_t Height);

    TGstTestJpegCycle(std::int32_t Width, std::int32_t Height);

    // A buffer of its own (sharing the encoded bytes, free for timestamps) with frame Index of the
    // cycle. A frame not encoded yet is first drawn by Draw into a YUY2 picture of the cycle's size
    // and encoded; null when it cannot be encoded.
    TGstBufferRef Frame(std::size_t Index, std::function<void(std::uint8_t* Yuy2)> const& Draw);

private:
    TGstBufferRef Encode(std::function<void(std::uint8_t* Yuy2)> const& Draw) const;

    std::int32_t const FWidth;
    std::int32_t const FHeight;
    std::mutex FLock;
    std::vector<TGstBufferRef> FFrames; // null until encoded
};

} // namespace Zelvane
