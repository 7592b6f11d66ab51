#pragma once

// A camera on GStreamer: source element -> capsfilter (the mode, raw or JPEG) -> decodebin ->
// videoconvert -> capsfilter (the formats the frame copy converts itself, so the converter only
// passes them through) -> appsink, and a capture thread of its own that takes one
// sample at a time from the appsink and hands it to the frame-ready event. The appsink keeps at
// most one sample and drops older ones, so frames that come while one is being handled are
// dropped and nothing queues up.
//
// Its functions are split by concern: GstCamera.cpp the commands and the stop, GstCameraStart.cpp
// the pipeline and its start, GstCameraCapture.cpp the capture thread and the rules that end a run
// by itself, GstCameraFrame.cpp reading a frame, GstCameraFaults.cpp the causes told, and
// GstDeviceWatch.cpp the removal of the device.

#include "backends/gstreamer/GstCameraSource.h"
#include "backends/gstreamer/GstRef.h"
#include "platform/CameraBackend.h"
#include "toolkit/HandOff.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Zelvane {

class TGstCamera final : public ICameraBackend {
public:
    explicit TGstCamera(std::unique_ptr<IGstCameraSource> Source);
    ~TGstCamera() override;
    TGstCamera(TGstCamera const&) = delete;
    TGstCamera& operator=(TGstCamera const&) = delete;

    // How long a start waits for the first frame (or an error) before it gives up, also when the
    // device blocks in its state change.
    static constexpr std::chrono::milliseconds StartTimeout { 5000 };
    // How long the capture thread waits for a sample before it looks at the bus and the stop flag.
    static constexpr std::chrono::milliseconds PullTimeout { 100 };
    // How long a stop waits for the pipeline to reach NULL; a device that hangs longer is left to
    // finish on a thread of its own, so a stop takes well under half a second.
    static constexpr std::chrono::milliseconds ReleaseTimeout { 250 };
    // A running camera that sends no frame for this long has stalled: the run ends.
    static constexpr std::chrono::milliseconds StallTimeout { 3000 };
    // This many frames in a row whose buffer cannot be read end the run; fewer are skipped.
    static constexpr int UnreadableFramesLimit = 10;

    void SetActive(bool Active) override;
    bool Active() const override { return FActive.load(); }
    void SetKind(TCameraKind Kind) override;
    void LookForDevices() override;
    std::vector<TVideoCaptureSetting> AvailableCaptureSettings() override;
    void SetCaptureSetting(TVideoCaptureSetting const& Setting) override;
    TVideoCaptureSetting CaptureSetting() const override;
    std::unique_ptr<ICameraFrame> OpenSampleBuffer(TBitmap& Bitmap, bool Mirror) override;
    std::string Name() const override { return FSource->Name(); }
    std::string Identity() const override { return FSource->Identity(); }
    // The source's own stamp (see SourceTimeCaps) when it has one, else the pipeline's base time
    // plus the frame's timestamp: the system clock GStreamer runs on is the steady clock.
    std::int64_t FrameSourceTime() override;

    // True when no pipeline and no capture thread are left (stopped, or cleaned up after a
    // failure). Main thread only.
    bool Released() const { return !FPipeline && !FThread.joinable(); }

private:
    // The running pipeline's parts the capture thread uses; the pipeline owns the elements.
    struct TRun {
        GstElement* Sink = nullptr;
        GstBus* Bus = nullptr;
        IGstDeviceWatch* Watch = nullptr; // owned by the camera (FWatch); null without one
        std::uint64_t Generation = 0;
    };

    // The mode a start uses: the one asked for, else the device's first.
    std::optional<TVideoCaptureSetting> ModeToStart();
    // Builds and starts the pipeline; true once the first frame came (kept in First).
    bool Start(TVideoCaptureSetting const& Setting, TGstSampleRef& First);
    // Stops the capture thread (cancelling a hand-off under way) and releases the pipeline.
    void Stop();
    void CaptureLoop(TRun Run, TGstSampleRef First);
    // Makes Sample the current frame, raises OnFrame, then drops the frame. False, without
    // raising OnFrame, when the frame's buffer cannot be read.
    bool Deliver(TGstSampleRef Sample);

    std::unique_ptr<IGstCameraSource> FSource;
    TCameraKind FKind = TCameraKind::Default;
    std::optional<TVideoCaptureSetting> FAsked;
    TGstPipelineRef FPipeline;
    TGstBusRef FBus;
    GstElement* FSink = nullptr; // owned by FPipeline
    // Tells the capture thread of the run that its device was removed.
    std::unique_ptr<IGstDeviceWatch> FWatch;
    std::atomic<std::int64_t> FBaseTime { 0 }; // the running pipeline's base time, ns
    std::uint64_t FGeneration = 0;
    std::string FStartFailure; // why the last Start returned false

    std::thread FThread;
    std::atomic<bool> FActive { false };
    std::atomic<bool> FStopRequested { false };
    THandOffCancel FCancel;

    // The frame of the frame-ready call under way; the capture thread sets and clears it, the
    // frame copy reads it, both under FFrameLock.
    std::mutex FFrameLock;
    TGstSampleRef FCurrent;

    // Lets a cleanup posted by the capture thread find out on the main thread whether the camera
    // still exists: it holds a weak reference, expired once the camera is gone.
    std::shared_ptr<TGstCamera*> FSelf;
};

} // namespace Zelvane
