#include "backends/gstreamer/GstCamera.h"

#include "backends/gstreamer/GstCameraFaults.h"
#include "backends/gstreamer/GstCameraFrame.h"
#include "backends/gstreamer/GstCapsModes.h"
#include "backends/gstreamer/GstInit.h"
#include "backends/gstreamer/GstStateChange.h"
#include "platform/Platform.h"

#include <gst/app/gstappsink.h>

#include <algorithm>
#include <string_view>
#include <thread>
#include <utility>

GST_DEBUG_CATEGORY_STATIC(ZelvaneCameraDebug);
#define GST_CAT_DEFAULT ZelvaneCameraDebug

namespace Zelvane {

namespace {

// The buffer's presentation time in nanoseconds; none when it has none. It reads only fields
// that GStreamer wrote before handing the buffer over through its own locks
// (tests/camera/tsan.supp names this function for that reason).
std::optional<std::int64_t> BufferPresentationTime(GstBuffer const* Buffer)
{
    if (Buffer == nullptr || !GST_BUFFER_PTS_IS_VALID(Buffer))
        return std::nullopt;
    return static_cast<std::int64_t>(GST_BUFFER_PTS(Buffer));
}

GstClockTime ToClockTime(std::chrono::nanoseconds Duration)
{
    return static_cast<GstClockTime>(Duration.count());
}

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

// Takes every message off the bus; the reason, in words a person understands, when one of them
// reports an error or the end of the stream. Taking them all keeps the bus from filling up with
// messages nobody reads.
std::optional<std::string> BusReportsFailure(GstBus* Bus)
{
    std::optional<std::string> Failed;
    while (TGstMessageRef Message = TGstMessageRef(gst_bus_pop(Bus))) {
        switch (GST_MESSAGE_TYPE(Message.get())) {
        case GST_MESSAGE_ERROR: {
            GError* RawError = nullptr;
            gchar* RawDetails = nullptr;
            gst_message_parse_error(Message.get(), &RawError, &RawDetails);
            TGErrorRef Error(RawError);
            TGCharRef Details(RawDetails);
            GST_WARNING("camera error from %s: %s (%s)", GST_OBJECT_NAME(GST_MESSAGE_SRC(Message.get())),
                Error ? Error->message : "", Details ? Details.get() : "");
            // An "internal data stream error" names the flow return that broke the stream here.
            GstStructure const* Fields = nullptr;
            gst_message_parse_error_details(Message.get(), &Fields);
            std::optional<GstFlowReturn> Flow;
            if (gint Value = 0; Fields != nullptr && gst_structure_get_int(Fields, "flow-return", &Value))
                Flow = static_cast<GstFlowReturn>(Value);
            if (!Failed)
                Failed = Error ? DescribeCameraError(
                             Error->domain, Error->code, Flow, Error->message ? Error->message : "")
                               : CameraFault::Unknown;
            break;
        }
        case GST_MESSAGE_EOS:
            GST_WARNING("camera stream ended");
            if (!Failed)
                Failed = CameraFault::StreamEnded;
            break;
        default:
            break;
        }
    }
    return Failed;
}

// The error a failed state change posted: it may reach the pipeline's bus a moment after the
// change has returned, so this waits up to Limit for it.
std::optional<std::string> BusReportsFailureWithin(GstBus* Bus, std::chrono::milliseconds Limit)
{
    auto const Deadline = std::chrono::steady_clock::now() + Limit;
    std::optional<std::string> Failed = BusReportsFailure(Bus);
    while (!Failed && std::chrono::steady_clock::now() < Deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Failed = BusReportsFailure(Bus);
    }
    return Failed;
}

} // namespace

TGstCamera::TGstCamera(std::unique_ptr<IGstCameraSource> Source)
    : FSource(std::move(Source))
    , FSelf(std::make_shared<TGstCamera*>(this))
{
    EnsureGstInitialized();
    static std::once_flag DebugCategoryOnce;
    std::call_once(DebugCategoryOnce,
        [] { GST_DEBUG_CATEGORY_INIT(ZelvaneCameraDebug, "zelvanecamera", 0, "Zelvane camera"); });
}

TGstCamera::~TGstCamera()
{
    Stop();
    FSelf.reset();
}

void TGstCamera::SetActive(bool Active)
{
    if (!Active) {
        Stop();
        return;
    }
    if (FActive.load()) {
        return;
    }
    Stop(); // whatever a run that failed on its own left behind
    std::optional<TVideoCaptureSetting> const Mode = ModeToStart();
    if (!Mode) {
        return;
    }
    TGstSampleRef First;
    FStartFailure = "it could not be started (a GStreamer plugin may be missing)";
    // Watched from before the start: a device removed while it starts stops the run at once.
    FWatch = FSource->WatchSelected();
    if (!Start(*Mode, First)) {
        FWatch.reset();
        if (OnStartFailed) {
            OnStartFailed(FStartFailure);
        }
        return;
    }
    ++FGeneration;
    FStopRequested.store(false);
    FActive.store(true);
    FThread = std::thread(&TGstCamera::CaptureLoop, this,
        TRun { FSink, FBus.get(), FWatch.get(), FGeneration }, std::move(First));
}

void TGstCamera::SetKind(TCameraKind Kind)
{
    bool const WasActive = FActive.load();
    Stop();
    FKind = Kind;
    FSource->SelectKind(Kind);
    FAsked.reset(); // the modes of one device mean nothing to another
    if (WasActive) {
        SetActive(true);
    }
}

void TGstCamera::LookForDevices()
{
    Stop();
    FSource->SelectKind(FKind); // lists the devices again
    FAsked.reset(); // the device selected now may be another one
}

std::vector<TVideoCaptureSetting> TGstCamera::AvailableCaptureSettings()
{
    return FSource->Modes();
}

void TGstCamera::SetCaptureSetting(TVideoCaptureSetting const& Setting)
{
    FAsked = Setting;
    if (FActive.load()) {
        // Caps cannot change under a running source: restart with the new ones.
        Stop();
        SetActive(true);
    }
}

TVideoCaptureSetting TGstCamera::CaptureSetting() const
{
    if (FAsked) {
        return *FAsked;
    }
    std::vector<TVideoCaptureSetting> const& Modes = FSource->Modes();
    return Modes.empty() ? TVideoCaptureSetting {} : Modes.front();
}

std::unique_ptr<ICameraFrame> TGstCamera::OpenSampleBuffer(TBitmap& Bitmap, bool Mirror)
{
    TGstSampleRef Sample;
    {
        std::lock_guard Lock(FFrameLock);
        if (!FActive.load() || !FCurrent) {
            return nullptr;
        }
        Sample.reset(gst_sample_ref(FCurrent.get()));
    }
    // None for a frame that cannot be read, a buffer shorter than its caps say among them.
    std::unique_ptr<TGstCameraFrame> Frame = TGstCameraFrame::Map(std::move(Sample));
    if (!Frame) {
        return nullptr;
    }
    Frame->Open(Bitmap, Mirror);
    return Frame;
}

std::int64_t TGstCamera::FrameSourceTime()
{
    std::lock_guard Lock(FFrameLock);
    GstBuffer* Buffer = FCurrent ? gst_sample_get_buffer(FCurrent.get()) : nullptr;
    if (Buffer == nullptr) {
        return 0;
    }
    if (GstReferenceTimestampMeta* Stamp
        = gst_buffer_get_reference_timestamp_meta(Buffer, SourceTimeCaps())) {
        return static_cast<std::int64_t>(Stamp->timestamp);
    }
    std::optional<std::int64_t> const Presentation = BufferPresentationTime(Buffer);
    return Presentation ? FBaseTime.load() + *Presentation : 0;
}

std::optional<TVideoCaptureSetting> TGstCamera::ModeToStart()
{
    if (FAsked) {
        return FAsked;
    }
    std::vector<TVideoCaptureSetting> const& Modes = FSource->Modes();
    if (Modes.empty()) {
        return std::nullopt;
    }
    return Modes.front();
}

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

void TGstCamera::Stop()
{
    FActive.store(false);
    FCancel.Cancel(); // releases the capture thread from a hand-off it waits in
    FStopRequested.store(true);
    if (FThread.joinable()) {
        FThread.join();
    }
    FSink = nullptr;
    FBus.reset();
    if (FPipeline && !SetStateWithin(FPipeline, GST_STATE_NULL, ReleaseTimeout)) {
        GST_WARNING("camera did not stop in time; it is left to stop on its own");
    }
    FPipeline.reset();
    FWatch.reset();
    FCancel.Reset();
}

void TGstCamera::CaptureLoop(TRun Run, TGstSampleRef First)
{
    THandOffScope Scope(FCancel);
    // A stall is counted from the end of the last frame's handling, so a slow handler is no stall.
    int UnreadableInARow = Deliver(std::move(First)) ? 0 : 1;
    auto LastFrame = std::chrono::steady_clock::now();
    std::optional<std::string> Failed;
    while (!FStopRequested.load()) {
        // A device that was removed may leave its stream waiting (a PipeWire node) instead of
        // failing: the watch tells at once, where the stall rule would take seconds.
        if (Run.Watch && Run.Watch->Removed()) {
            GST_WARNING("camera device removed");
            Failed = CameraFault::Unplugged;
            break;
        }
        if ((Failed = BusReportsFailure(Run.Bus))) {
            break;
        }
        TGstSampleRef Sample(gst_app_sink_try_pull_sample(GST_APP_SINK(Run.Sink), ToClockTime(PullTimeout)));
        if (!Sample) {
            if (gst_app_sink_is_eos(GST_APP_SINK(Run.Sink))) {
                Failed = BusReportsFailure(Run.Bus).value_or(CameraFault::StreamEnded);
                break;
            }
            if (std::chrono::steady_clock::now() - LastFrame >= StallTimeout) {
                GST_WARNING("camera sent no frame for %lld ms", static_cast<long long>(StallTimeout.count()));
                Failed = CameraFault::Stalled;
                break;
            }
            continue;
        }
        UnreadableInARow = Deliver(std::move(Sample)) ? 0 : UnreadableInARow + 1;
        if (UnreadableInARow >= UnreadableFramesLimit) {
            Failed = CameraFault::Unreadable;
            break;
        }
        LastFrame = std::chrono::steady_clock::now();
    }
    if (!Failed || FStopRequested.load()) {
        return;
    }
    // The stream broke: the camera is inactive from now on. The main thread closes the device
    // (with a bound on the wait: a stalled device may hang in it), drops the pipeline and joins
    // this thread (the posted cleanup, or the next SetActive, whichever comes first).
    FActive.store(false);
    if (!PlatformInstalled()) {
        return; // no main loop to post to: the next SetActive or the destructor cleans up
    }
    Platform().MainThread().Post(
        [Self = std::weak_ptr<TGstCamera*>(FSelf), Generation = Run.Generation, Reason = std::move(*Failed)] {
            std::shared_ptr<TGstCamera*> const Alive = Self.lock();
            if (Alive && (*Alive)->FGeneration == Generation && !(*Alive)->FActive.load()) {
                TGstCamera& Camera = **Alive;
                Camera.Stop();
                // Only a run that nobody stopped or restarted meanwhile is reported as lost.
                if (Camera.OnStoppedByItself) {
                    Camera.OnStoppedByItself(Reason);
                }
            }
        });
}

bool TGstCamera::Deliver(TGstSampleRef Sample)
{
    if (!Sample) {
        return true;
    }
    GstBuffer* Buffer = gst_sample_get_buffer(Sample.get());
    // A buffer that cannot be mapped, or holds fewer bytes than its size and strides need, is
    // never read.
    if (!SampleReadable(Sample.get())) {
        GST_WARNING("camera frame cannot be read (unmappable, or shorter than its caps say); skipped");
        return false;
    }
    // The frame's presentation time in nanoseconds (0 when it has none).
    std::int64_t const Time = BufferPresentationTime(Buffer).value_or(0);
    {
        std::lock_guard Lock(FFrameLock);
        FCurrent = std::move(Sample);
    }
    if (OnFrame && !FStopRequested.load()) {
        OnFrame(Time);
    }
    TGstSampleRef Done;
    {
        std::lock_guard Lock(FFrameLock);
        Done = std::move(FCurrent);
    }
    return true;
}

} // namespace Zelvane
