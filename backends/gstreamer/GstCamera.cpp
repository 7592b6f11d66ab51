#include "backends/gstreamer/GstCamera.h"

#include "backends/gstreamer/GstCameraDebug.h"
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

GST_DEBUG_CATEGORY(ZelvaneCameraDebug);

namespace Zelvane {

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

} // namespace Zelvane
