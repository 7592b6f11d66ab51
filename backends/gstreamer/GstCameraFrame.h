#pragma once

// A camera frame read from a GStreamer sample: the frame copy's format for its caps, its planes
// with the bytes each holds from where it starts, and the frame kept mapped while its bands are
// converted. gst_video_frame_map trusts a buffer's video meta without checking that the buffer
// holds stride x height bytes, so a buffer shorter than its caps and stride say (a PipeWire node
// that sends smaller pictures than it negotiated) maps fine; the frame copy's fit rule
// (FrameFits) then refuses it, and nothing past the buffer's end is read.

#include "backends/gstreamer/GstRef.h"
#include "graphics/FrameBands.h"
#include "graphics/FrameConvert.h"
#include "platform/CameraBackend.h"

#include <gst/video/video.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace Zelvane {

// The frame copy's format for a GStreamer video format; none for a format it does not convert.
std::optional<TFrameFormat> FrameFormatOf(GstVideoFormat Format);

// The planes of a mapped frame as the frame copy reads them, each with the bytes from its first
// byte to the end of the mapping that holds it (the plane's own mapping when a video meta mapped
// the frame, else the buffer's one mapping); none when the plane does not start inside it.
TFramePlanes PlanesOf(GstVideoFrame const& Frame, TFrameFormat Format);

// A frame kept mapped for reading while its bands are converted. Its own reference to the sample
// keeps the buffer alive whatever the capture thread does with the current frame meanwhile.
class TGstCameraFrame final : public ICameraFrame {
public:
    // Sample's frame mapped for reading; null when its caps are no format the frame copy
    // converts, its buffer cannot be mapped, or the buffer does not hold every row its size and
    // strides say.
    static std::unique_ptr<TGstCameraFrame> Map(TGstSampleRef Sample);

    // Straight from the camera's (or the decoder's) format into Bitmap, which takes the frame's
    // size, mirrored on the way, band by band as Bands() are asked for.
    void Open(TBitmap& Bitmap, bool Mirror);
    TFrameBands& Bands() override { return *FBands; }

private:
    TGstCameraFrame(TGstSampleRef Sample, GstVideoInfo const& Info, TFrameFormat Format);

    TGstSampleRef FSample;
    TGstMappedVideoFrame FMapping;
    TFramePlanes FPlanes;
    std::optional<TFrameBands> FBands;
};

// The buffer's presentation time in nanoseconds; none when it has none. It reads only fields
// that GStreamer wrote before handing the buffer over through its own locks
// (tests/camera/tsan.supp names this function for that reason).
std::optional<std::int64_t> BufferPresentationTime(GstBuffer const* Buffer);

// True when Sample's frame can be read as TGstCameraFrame::Map reads it: known format, mapped,
// and every row inside the buffer.
bool SampleReadable(GstSample* Sample);

} // namespace Zelvane
