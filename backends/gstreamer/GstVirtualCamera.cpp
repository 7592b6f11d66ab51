// The picture as a PipeWire camera node: appsrc ! identity ! pipewiresink in provide mode. The
// form hands each picture over on the main thread, converted to I420 straight into the buffer
// (libyuv, one pass: no BGRA copy and no videoconvert); the hand-over to PipeWire runs on
// GStreamer's streaming thread.
//
// - identity drop-allocation=true: pipewiresink of PipeWire 0.3.65 stops serving frames after its
//   first consumer leaves when upstream allocates from its buffer pool; without the allocation
//   query it copies each frame into PipeWire's buffers instead, and consumers come and go freely.
// - One format, I420: the pipewiresink of this PipeWire offers a node only the caps it was set
//   with, so a consumer cannot choose; I420 is what browsers' and call programs' PipeWire cameras
//   all take (libwebrtc takes I420, NV12, YUY2, UYVY; GStreamer clients convert).
// - The appsrc holds at most two frames and drops the oldest, so a slow consumer never holds up
//   the window; pictures pushed while nobody consumes are dropped by pipewiresink.

#include "backends/gstreamer/GstVirtualCamera.h"

#include "backends/gstreamer/GstInit.h"
#include "backends/gstreamer/GstRef.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapToI420.h"

#include <gst/app/gstappsrc.h>

#include <cmath>
#include <cstring>

namespace Zelvane {

namespace {

constexpr GstClockTime EosTimeout = GST_SECOND;

// The first error on the bus, as one phrase; empty when there is none.
std::string BusError(GstElement* Pipeline)
{
    TGstBusRef Bus(gst_element_get_bus(Pipeline));
    TGstMessageRef Message(gst_bus_pop_filtered(Bus.get(), GST_MESSAGE_ERROR));
    if (!Message)
        return {};
    GError* RawError = nullptr;
    gst_message_parse_error(Message.get(), &RawError, nullptr);
    TGErrorRef Error(RawError);
    return Error ? Error->message : "";
}

class TGstVirtualCamera final : public IVirtualCamera {
public:
    ~TGstVirtualCamera() override { Stop(); }

    bool Start(std::string& Error) override
    {
        EnsureGstInitialized();
        if (!AdoptFloating(gst_element_factory_make("pipewiresink", nullptr))) {
            Error = "GStreamer's PipeWire plugin (pipewiresink) is not installed";
            return false;
        }
        GError* RawError = nullptr;
        GstElement* Parsed = gst_parse_launch(
            "appsrc name=source is-live=true format=time do-timestamp=true block=false max-buffers=2 "
            "leaky-type=downstream ! identity drop-allocation=true "
            "! pipewiresink name=sink mode=provide sync=false async=false client-name=Zelvane",
            &RawError);
        TGstPipelineRef Pipeline(Parsed ? static_cast<GstElement*>(gst_object_ref_sink(Parsed)) : nullptr);
        TGErrorRef ParseError(RawError);
        if (!Pipeline || ParseError) {
            Error = std::string("the pipeline cannot be made: ") + (ParseError ? ParseError->message : "");
            return false;
        }
        TGstElementRef Sink(gst_bin_get_by_name(GST_BIN(Pipeline.get()), "sink"));
        TGstStructureRef Properties(gst_structure_new("props", "node.name", G_TYPE_STRING, "Zelvane",
            "node.description", G_TYPE_STRING, "Zelvane snake view", "media.class", G_TYPE_STRING,
            "Video/Source", "media.role", G_TYPE_STRING, "Camera", nullptr));
        g_object_set(Sink.get(), "stream-properties", Properties.get(), nullptr);
        FSource.reset(gst_bin_get_by_name(GST_BIN(Pipeline.get()), "source"));

        // pipewiresink connects to PipeWire on its way to READY, within this call: without PipeWire
        // it fails here. Nothing else is waited for: the node appears with the first picture's caps.
        if (gst_element_set_state(Pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            std::string const Cause = BusError(Pipeline.get());
            Error
                = "PipeWire is not running or cannot be reached" + (Cause.empty() ? "" : " (" + Cause + ")");
            FSource.reset();
            return false;
        }
        FPipeline = std::move(Pipeline);
        return true;
    }

    void Stop() override
    {
        if (!FPipeline)
            return;
        // The end of the stream travels to pipewiresink before the node goes, so consumers see
        // the last frame and then the node removed, not a stream cut mid-frame.
        gst_app_src_end_of_stream(GST_APP_SRC(FSource.get()));
        TGstBusRef Bus(gst_element_get_bus(FPipeline.get()));
        TGstMessageRef Done(gst_bus_timed_pop_filtered(
            Bus.get(), EosTimeout, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        FSource.reset();
        FPipeline.reset();
        FWidth = FHeight = 0;
    }

    void Send(TBitmap const& Picture, double Rate) override
    {
        if (!FPipeline || Picture.IsEmpty())
            return;
        int const RateNumerator = Rate > 0 ? static_cast<int>(std::lround(Rate * 1000)) : 30000;
        if (Picture.Width() != FWidth || Picture.Height() != FHeight || RateNumerator != FRateNumerator) {
            FWidth = Picture.Width();
            FHeight = Picture.Height();
            FRateNumerator = RateNumerator;
            TGstCapsRef Caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                G_TYPE_INT, FWidth, "height", G_TYPE_INT, FHeight, "framerate", GST_TYPE_FRACTION,
                FRateNumerator, 1000, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, "colorimetry",
                G_TYPE_STRING, "bt601", nullptr));
            gst_video_info_from_caps(&FInfo, Caps.get());
            gst_app_src_set_caps(GST_APP_SRC(FSource.get()), Caps.get());
        }
        TGstBufferRef Buffer(gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&FInfo), nullptr));
        if (!Buffer)
            return;
        GstMapInfo Map;
        if (!gst_buffer_map(Buffer.get(), &Map, GST_MAP_WRITE))
            return;
        auto Plane = [&](int Index) { return Map.data + GST_VIDEO_INFO_PLANE_OFFSET(&FInfo, Index); };
        bool const Converted
            = BitmapToI420(Picture, Plane(0), GST_VIDEO_INFO_PLANE_STRIDE(&FInfo, 0), Plane(1),
                GST_VIDEO_INFO_PLANE_STRIDE(&FInfo, 1), Plane(2), GST_VIDEO_INFO_PLANE_STRIDE(&FInfo, 2));
        gst_buffer_unmap(Buffer.get(), &Map);
        if (Converted)
            // push_buffer takes the buffer's reference.
            gst_app_src_push_buffer(GST_APP_SRC(FSource.get()), Buffer.release());
    }

private:
    TGstPipelineRef FPipeline;
    TGstElementRef FSource;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    int FRateNumerator = 0;
    // The layout of an I420 frame of the caps set.
    GstVideoInfo FInfo {};
};

} // namespace

std::unique_ptr<IVirtualCamera> CreateGstVirtualCamera()
{
    return std::make_unique<TGstVirtualCamera>();
}

} // namespace Zelvane
