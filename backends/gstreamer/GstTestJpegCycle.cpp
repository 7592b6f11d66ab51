/*
 * Turns drawn YUY2 pictures into JPEG buffers, one per size and frame index, and hands out copies
 * of the stored results. Of finds or makes the cycle for a size; Frame then picks a slot and goes
 * through Encode only while that slot is null. One mutex guards the table of cycles and another
 * the slots of each cycle, so runs on several threads can share them.
 */
#include "backends/gstreamer/GstTestJpegCycle.h"

#include <map>
#include <utility>

namespace Zelvane {

std::shared_ptr<TGstTestJpegCycle> TGstTestJpegCycle::Of(std::int32_t Width, std::int32_t Height)
{
    static std::mutex Lock;
    static std::map<std::pair<std::int32_t, std::int32_t>, std::shared_ptr<TGstTestJpegCycle>> Cycles;
    std::lock_guard Guard(Lock);
    std::shared_ptr<TGstTestJpegCycle>& Cycle = Cycles[{ Width, Height }];
    if (!Cycle) {
        Cycle = std::make_shared<TGstTestJpegCycle>(Width, Height);
    }
    return Cycle;
}

TGstTestJpegCycle::TGstTestJpegCycle(std::int32_t Width, std::int32_t Height)
    : FWidth(Width)
    , FHeight(Height)
    , FFrames(Length)
{
}

TGstBufferRef TGstTestJpegCycle::Frame(std::size_t Index, std::function<void(std::uint8_t* Yuy2)> const& Draw)
{
    // Held through the encoding too, so two runs that need the same missing frame encode it once.
    // Draw runs under this lock and must not call Frame on the same cycle.
    std::lock_guard Guard(FLock);
    // Index may count on past the cycle: with Length 12, index 14 takes slot 2.
    TGstBufferRef& Encoded = FFrames[Index % Length];
    if (!Encoded) {
        Encoded = Encode(Draw);
        // A failure leaves the slot null, so the next request for it tries again.
        if (!Encoded) {
            return nullptr;
        }
    }
    return TGstBufferRef(gst_buffer_copy(Encoded.get()));
}

// Encoded from YUY2, so that the frames are Y'CbCr 4:2:2 as a webcam's MJPEG is (from BGRA the
// encoder would code the three colours at full resolution, twice the work for any decoder).
TGstBufferRef TGstTestJpegCycle::Encode(std::function<void(std::uint8_t* Yuy2)> const& Draw) const
{
    // YUY2 takes two bytes a pixel: 1280 x 720 gives 1,843,200 bytes.
    std::size_t const Bytes = static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight) * 2;
    TGstBufferRef Raw(gst_buffer_new_allocate(nullptr, Bytes, nullptr));
    GstMapInfo Map;
    if (!Raw || !gst_buffer_map(Raw.get(), &Map, GST_MAP_WRITE)) {
        return nullptr;
    }
    Draw(Map.data);
    gst_buffer_unmap(Raw.get(), &Map);
    TGstCapsRef RawCaps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "YUY2", "width",
        G_TYPE_INT, FWidth, "height", G_TYPE_INT, FHeight, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr));
    TGstCapsRef JpegCaps(gst_caps_new_empty_simple("image/jpeg"));
    TGstSampleRef RawSample(gst_sample_new(Raw.get(), RawCaps.get(), nullptr, nullptr));
    GError* RawError = nullptr;
    TGstSampleRef Encoded(
        gst_video_convert_sample(RawSample.get(), JpegCaps.get(), 10 * GST_SECOND, &RawError));
    TGErrorRef Error(RawError);
    GstBuffer* Jpeg = Encoded ? gst_sample_get_buffer(Encoded.get()) : nullptr;
    if (Jpeg == nullptr) {
        GST_WARNING("test camera cannot encode JPEG: %s", Error ? Error->message : "");
        return nullptr;
    }
    // The sample drops its own reference on return, so the result needs one of its own.
    return TGstBufferRef(gst_buffer_ref(Jpeg));
}

} // namespace Zelvane
