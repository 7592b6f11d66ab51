// The camera's start: the pipeline built for a mode, brought to PLAYING with a bound on every wait,
// and its first frame awaited; whatever fails says why in FStartFailure.

#include "backends/gstreamer/GstCamera.h"
#include "backends/gstreamer/GstCameraDebug.h"
#include "backends/gstreamer/GstCameraFaults.h"
#include "backends/gstreamer/GstCapsModes.h"
#include "backends/gstreamer/GstStateChange.h"

#include <gst/app/gstappsink.h>

#include <algorithm>
#include <string_view>

namespace Zelvane {

namespace {

TGstElementRef MakeElement(char const* Factory)
{
    return AdoptFloating(gst_element_factory_make(Factory, nullptr));
}

// The raw formats the frame copy converts (see FrameFormatOf), in the order the converter
// prefers them when a device gives none of them.
constexpr char const* ConvertibleCaps
    = "video/x-raw, format=(string){ YUY2, NV12, I420, Y42B, UYVY, BGRA, BGRx }";

// Links a pad that decodebin exposes to the converter (the first video pad wins).
void LinkDecodedPad(GstElement* /*Decoder*/, GstPad* Pad, gpointer Converter)
{
    TGstPadRef Sink(gst_element_get_static_pad(static_cast<GstElement*>(Converter), "sink"));
    if (Sink && !gst_pad_is_linked(Sink.get())) {
        gst_pad_link(Pad, Sink.get());
    }
}

// Drops the reconfigure requests that would reach the source (see Start).
GstPadProbeReturn DropReconfigure(GstPad*, GstPadProbeInfo* Info, gpointer)
{
    GstEvent* Event = GST_PAD_PROBE_INFO_EVENT(Info);
    return Event != nullptr && GST_EVENT_TYPE(Event) == GST_EVENT_RECONFIGURE ? GST_PAD_PROBE_DROP
                                                                              : GST_PAD_PROBE_OK;
}

} // namespace

bool TGstCamera::Start(TVideoCaptureSetting const& Setting, TGstSampleRef& First)
{
    TGstElementRef Source = FSource->CreateElement(Setting);
    TGstPipelineRef Pipeline(static_cast<GstElement*>(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    TGstElementRef ModeFilter = MakeElement("capsfilter");
    TGstElementRef Decoder = MakeElement("decodebin");
    TGstElementRef Converter = MakeElement("videoconvert");
    TGstElementRef FormatFilter = MakeElement("capsfilter");
    TGstElementRef Sink = MakeElement("appsink");
    if (!Source || !Pipeline || !ModeFilter || !Decoder || !Converter || !FormatFilter || !Sink) {
        GST_WARNING("camera pipeline elements missing");
        return false;
    }

    TGstCapsRef ModeCaps = CapsForMode(Setting);
    g_object_set(ModeFilter.get(), "caps", ModeCaps.get(), nullptr);
    // The formats SampleBufferToBitmap converts itself: the converter passes them through untouched
    // (no copy) and converts only what a device gives in another format.
    TGstCapsRef Convertible(gst_caps_from_string(ConvertibleCaps));
    g_object_set(FormatFilter.get(), "caps", Convertible.get(), nullptr);
    // One sample at most waits in the sink; a newer one replaces it. No clock sync: a frame is
    // taken as soon as it is there.
    g_object_set(Sink.get(), "max-buffers", 1u, "drop", TRUE, "sync", FALSE, "emit-signals", FALSE, nullptr);

    GstBin* Bin = GST_BIN(Pipeline.get());
    for (GstElement* Element :
        { Source.get(), ModeFilter.get(), Decoder.get(), Converter.get(), FormatFilter.get(), Sink.get() }) {
        gst_bin_add(Bin, Element);
    }
    if (!gst_element_link_many(Source.get(), ModeFilter.get(), Decoder.get(), nullptr)
        || !gst_element_link_many(Converter.get(), FormatFilter.get(), Sink.get(), nullptr)) {
        GST_WARNING("camera pipeline cannot be linked");
        FStartFailure = CameraFault::ModeRefused; // the source's caps exclude the mode
        return false;
    }
    // The mode is fixed for the whole run, so the source never needs to negotiate again. PipeWire's
    // source (0.3.65) answers a reconfigure request, which linking the decoder sends at every
    // start, by disconnecting its stream and connecting again: two sessions per start, which wear
    // out a node that loses buffers across sessions and pulled frames' memory away while they
    // were read.
    TGstPadRef ModeSink(gst_element_get_static_pad(ModeFilter.get(), "sink"));
    gst_pad_add_probe(ModeSink.get(), GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, DropReconfigure, nullptr, nullptr);
    // The converter outlives the signal: both belong to the pipeline.
    g_signal_connect(Decoder.get(), "pad-added", G_CALLBACK(LinkDecodedPad), Converter.get());
    // JPEG frames are decoded with the fast integer IDCT: on the streaming thread the default one
    // took most of a 33 ms frame interval at 1080p on a busy 2-core machine.
    g_signal_connect(Decoder.get(), "element-added", G_CALLBACK(+[](GstBin*, GstElement* Element, gpointer) {
        GstElementFactory* Factory = gst_element_get_factory(Element);
        if (Factory && std::string_view(GST_OBJECT_NAME(Factory)) == "jpegdec")
            gst_util_set_object_arg(G_OBJECT(Element), "idct-method", "ifast");
    }),
        nullptr);

    TGstBusRef Bus(gst_element_get_bus(Pipeline.get()));
    auto const Deadline = std::chrono::steady_clock::now() + StartTimeout;
    auto const Remaining = [&Deadline] {
        return std::max(std::chrono::nanoseconds::zero(), Deadline - std::chrono::steady_clock::now());
    };
    // Opening a device that does not answer can block in the state change itself.
    std::optional<GstStateChangeReturn> const Change
        = SetStateWithin(Pipeline, GST_STATE_PLAYING, StartTimeout);
    if (!Change) {
        GST_WARNING("camera did not answer its state change");
        FStartFailure = CameraFault::NoAnswer;
        return false;
    }
    if (*Change == GST_STATE_CHANGE_FAILURE) {
        FStartFailure
            = BusReportsFailureWithin(Bus.get(), std::chrono::milliseconds(500)).value_or(FStartFailure);
        return false;
    }
    if (*Change == GST_STATE_CHANGE_ASYNC) {
        // A source that prerolls: wait (bounded) until the pipeline has really reached PLAYING.
        if (gst_element_get_state(Pipeline.get(), nullptr, nullptr, ToClockTime(Remaining()))
            == GST_STATE_CHANGE_FAILURE) {
            FStartFailure
                = BusReportsFailureWithin(Bus.get(), std::chrono::milliseconds(500)).value_or(FStartFailure);
            return false;
        }
    }
    // A live source (NO_PREROLL) runs once its first frame arrives; an error may come instead.
    GstAppSink* AppSink = GST_APP_SINK(Sink.get());
    while (!First) {
        if (std::optional<std::string> Failed = BusReportsFailure(Bus.get())) {
            GST_WARNING("camera did not start");
            FStartFailure = std::move(*Failed);
            return false; // the pipeline handle brings it to NULL and drops it
        }
        if (std::chrono::steady_clock::now() >= Deadline) {
            GST_WARNING("camera sent no frame in time");
            FStartFailure = CameraFault::NoFirstFrame;
            return false;
        }
        First.reset(gst_app_sink_try_pull_sample(AppSink, ToClockTime(std::chrono::milliseconds(20))));
    }
    FBaseTime.store(static_cast<std::int64_t>(gst_element_get_base_time(Pipeline.get())));
    FSink = Sink.get();
    FBus = std::move(Bus);
    FPipeline = std::move(Pipeline);
    return true;
}

} // namespace Zelvane
