/*
 * Runs the test camera's source element straight into a single sink, with no other element between
 * them. CameraInto builds and links that pipeline but leaves it stopped; its two users differ in
 * the sink they pass and in what they do once it plays. TCameraAlone discards the frames for as
 * long as the object lives, while WriteCameraJpegFrames pulls one cycle of encoded frames and
 * saves each to a numbered file. Both configure the sink before the pipeline starts.
 */
#include "bench/CameraAlone.h"

#include "backends/gstreamer/GstInit.h"
#include "backends/gstreamer/GstTestCamera.h"
#include "backends/gstreamer/GstTestJpegCycle.h"

#include <gst/app/gstappsink.h>

#include <cstdio>
#include <string>

namespace Zelvane {

namespace {

// GStreamer must be initialised before a factory can be looked up, and callers make their sink
// before CameraInto runs.
TGstElementRef MakeElement(char const* Factory)
{
    EnsureGstInitialized();
    return AdoptFloating(gst_element_factory_make(Factory, nullptr));
}

// The test camera's source element at the mode, linked into Sink in a new pipeline (not started);
// null when an element is missing or the link fails.
TGstPipelineRef CameraInto(
    std::int32_t Width, std::int32_t Height, double Rate, bool Jpeg, TGstElementRef const& Sink)
{
    EnsureGstInitialized();
    TGstTestCameraOptions Options;
    Options.Frames = Jpeg ? TTestCameraFrames::Jpeg : TTestCameraFrames::Raw;
    TGstTestSource Camera(Options);
    TVideoCaptureSetting Mode { Width, Height };
    Mode.SetFrameRate(Rate);
    TGstElementRef Source = Camera.CreateElement(Mode);
    TGstPipelineRef Pipeline(static_cast<GstElement*>(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    // Sink is tested here too, so callers can pass on a sink that could not be made and check only
    // the returned pipeline.
    if (!Source || !Sink || !Pipeline)
        return nullptr;
    // Adding comes before linking: gst_bin_add drops links an element's pads already have to
    // elements outside the bin.
    gst_bin_add_many(GST_BIN(Pipeline.get()), Source.get(), Sink.get(), nullptr);
    if (!gst_element_link(Source.get(), Sink.get()))
        return nullptr;
    return Pipeline;
}

} // namespace

TCameraAlone::TCameraAlone(std::int32_t Width, std::int32_t Height, double Rate, bool Jpeg)
{
    // The source paces itself on the pipeline clock: the sink takes each frame as it comes.
    TGstElementRef Sink = MakeElement("fakesink");
    if (Sink)
        g_object_set(Sink.get(), "sync", FALSE, nullptr);
    FPipeline = CameraInto(Width, Height, Rate, Jpeg, Sink);
    // An asynchronous state change counts as running, so FRunning says that the start was
    // accepted, not that a frame has arrived.
    FRunning
        = FPipeline && gst_element_set_state(FPipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

// Returns 2 for a bad command line, 1 when the camera, a frame or a file fails, and 0 once the
// whole cycle is written. The directory must exist already, since fopen does not create it.
int WriteCameraJpegFrames(int Argc, char** Argv)
{
    if (Argc < 3) {
        std::fprintf(stderr, "usage: zelvane-bench jpeg-frames DIR [WxH]\n");
        return 2;
    }
    std::string const Directory = Argv[2];
    std::int32_t Width = 1920, Height = 1080;
    if (Argc > 3 && std::sscanf(Argv[3], "%dx%d", &Width, &Height) != 2) {
        std::fprintf(stderr, "zelvane-bench jpeg-frames: %s is not a size WxH\n", Argv[3]);
        return 2;
    }
    TGstElementRef Sink = MakeElement("appsink");
    if (Sink) // every frame kept until pulled, none dropped
        g_object_set(Sink.get(), "sync", FALSE, "max-buffers", 0u, "drop", FALSE, nullptr);
    TGstPipelineRef Pipeline = CameraInto(Width, Height, 30, true, Sink);
    if (!Pipeline || gst_element_set_state(Pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        std::fprintf(
            stderr, "zelvane-bench jpeg-frames: the test camera did not start at %dx%d\n", Width, Height);
        return 1;
    }
    // The first frame of a run is the first of the cycle: one cycle is every frame there is.
    for (std::size_t Index = 0; Index < TGstTestJpegCycle::Length; ++Index) {
        // Waits up to ten seconds; a timeout or the end of the stream gives null. The buffer below
        // belongs to the sample, so Sample has to outlive the mapping.
        TGstSampleRef Sample(gst_app_sink_try_pull_sample(GST_APP_SINK(Sink.get()), 10 * GST_SECOND));
        GstBuffer* Buffer = Sample ? gst_sample_get_buffer(Sample.get()) : nullptr;
        GstMapInfo Map;
        if (Buffer == nullptr || !gst_buffer_map(Buffer, &Map, GST_MAP_READ)) {
            std::fprintf(stderr, "zelvane-bench jpeg-frames: frame %zu did not come\n", Index);
            return 1;
        }
        char Name[32];
        std::snprintf(Name, sizeof Name, "/frame%02zu.jpg", Index);
        std::FILE* File = std::fopen((Directory + Name).c_str(), "wb");
        bool const Written = File != nullptr && std::fwrite(Map.data, 1, Map.size, File) == Map.size;
        // fclose flushes the last buffered bytes, so a full disk may show only here. It runs even
        // after a short write, and the buffer is unmapped before either result can end the
        // function.
        bool const Closed = File != nullptr && std::fclose(File) == 0;
        gst_buffer_unmap(Buffer, &Map);
        if (!Written || !Closed) {
            std::fprintf(stderr, "zelvane-bench jpeg-frames: cannot write %s%s\n", Directory.c_str(), Name);
            return 1;
        }
    }
    std::printf(
        "%zu frames of %dx%d written to %s\n", TGstTestJpegCycle::Length, Width, Height, Directory.c_str());
    return 0;
}

} // namespace Zelvane
