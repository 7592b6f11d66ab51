// The capture thread of a run: one frame at a time from the appsink to the frame-ready event, and
// the rules that end a run by themselves: the device removed, an error or the end of the stream on
// the bus, no frame for StallTimeout, UnreadableFramesLimit unreadable frames in a row.

#include "backends/gstreamer/GstCamera.h"
#include "backends/gstreamer/GstCameraDebug.h"
#include "backends/gstreamer/GstCameraFaults.h"
#include "backends/gstreamer/GstCameraFrame.h"
#include "backends/gstreamer/GstStateChange.h"
#include "platform/Platform.h"

#include <gst/app/gstappsink.h>

#include <utility>

namespace Zelvane {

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
