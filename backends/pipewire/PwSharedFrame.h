#pragma once

// The shared camera's two pure pieces, apart from the stream so that they can be tested without a
// PipeWire daemon: the formats the node offers, and the writing of one picture into a buffer of
// the negotiated size.

#include "graphics/BitmapToVideoFrame.h"

#include <spa/param/video/raw.h>
#include <spa/pod/builder.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Zelvane {

class TBitmap;

struct TOfferedFormat {
    spa_video_format Spa;
    TVideoFrameFormat Format;
};

// In the order a consumer should prefer them. The WebRTC camera capturer (Chromium, Firefox) takes
// the first three and skips BGRx; I420 is what it converts from at no cost.
inline constexpr TOfferedFormat OfferedFormats[] = {
    { SPA_VIDEO_FORMAT_I420, TVideoFrameFormat::I420 },
    { SPA_VIDEO_FORMAT_NV12, TVideoFrameFormat::NV12 },
    { SPA_VIDEO_FORMAT_YUY2, TVideoFrameFormat::YUY2 },
    { SPA_VIDEO_FORMAT_BGRx, TVideoFrameFormat::BGRx },
};
inline constexpr std::size_t OfferedFormatCount = sizeof(OfferedFormats) / sizeof(OfferedFormats[0]);

std::optional<TVideoFrameFormat> OfferedFormatOf(spa_video_format Spa);

// The rate as a fraction: whole rates as N/1, others to a thousandth; 30/1 for none.
spa_fraction RateFraction(double Rate);

// Builds one EnumFormat per offered format, in preference order, each of one fixed pixel format,
// size and rate: call programs built on WebRTC read a format whose pixel format is a choice as no
// format at all. Params receives OfferedFormatCount pointers into Builder's memory; returns how
// many were built (fewer only when Builder runs out of room).
std::size_t BuildFormatOffer(spa_pod_builder& Builder, std::int32_t Width, std::int32_t Height,
    spa_fraction Rate, spa_pod const* (&Params)[OfferedFormatCount]);

// Writes Picture as one Width x Height frame of Format into Frame, which holds Capacity bytes:
// scaled into Scaled first when its size is another one (in either direction). Returns the bytes
// written, or 0, writing nothing, when the frame does not fit in Capacity or Picture is empty.
std::int32_t WriteSharedFrame(TBitmap const& Picture, TVideoFrameFormat Format, std::int32_t Width,
    std::int32_t Height, TBitmap& Scaled, std::uint8_t* Frame, std::size_t Capacity);

} // namespace Zelvane
