#pragma once

// What a camera implementation gives the camera component. Implementations: the GStreamer
// devices, the built-in test camera (platform/gstreamer) and the scripted fake for tests
// (platform/headless). All calls but the frame copy come from the main thread.

#include "graphics/Bitmap.h"
#include "graphics/FrameBands.h"
#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zelvane {

// The frame of a frame-ready call, held open for conversion into a bitmap band by band (see
// ICameraBackend::OpenSampleBuffer). It holds the camera's buffer: let it go before that call
// returns.
class ICameraFrame {
public:
    virtual ~ICameraFrame() = default;
    virtual TFrameBands& Bands() = 0;
};

class ICameraBackend {
public:
    virtual ~ICameraBackend() = default;

    // Starts or stops capture and returns once the state is really reached: after
    // SetActive(true), Active() is true only if frames can come; a device that is busy, missing or
    // fails leaves the camera inactive with everything released. Stopping cancels a frame hand-off
    // under way (see THandOffCancel) and waits for the capture thread to finish.
    virtual void SetActive(bool Active) = 0;
    virtual bool Active() const = 0;

    // Selects the device for the kind by SelectDevice (platform/CameraDeviceChoice.h): the first
    // device reporting that position, else the default (first) device; without positions the
    // front camera is the first device and the back camera the second. Only called while stopped.
    virtual void SetKind(TCameraKind Kind) = 0;
    // Lists the devices again, so that a camera plugged in since shows up and one unplugged goes,
    // and selects the device for the kind in force as SetKind does. Only called while stopped.
    virtual void LookForDevices() = 0;

    // The selected device's modes, one per size and rate, ordered by pixel count (largest first)
    // then frame rate (highest first); empty without a device.
    virtual std::vector<TVideoCaptureSetting> AvailableCaptureSettings() = 0;
    // Asks for a mode, stopped (used at the next start) or running (the pipeline is reconfigured).
    virtual void SetCaptureSetting(TVideoCaptureSetting const& Setting) = 0;
    // The mode in force (the one asked for, or the device's choice before any).
    virtual TVideoCaptureSetting CaptureSetting() const = 0;

    // Opens the frame the current frame-ready call was raised for, for conversion into Bitmap,
    // which takes its size now, mirrored left-right when Mirror is set; the rows are converted as
    // the frame's bands are asked for. Valid only while that call runs (on the capture thread or
    // in a hand-off from it); nullptr while inactive or without a frame.
    virtual std::unique_ptr<ICameraFrame> OpenSampleBuffer(TBitmap& Bitmap, bool Mirror) = 0;
    // The same frame converted into Bitmap at once; nothing while inactive or without a frame.
    void SampleBufferToBitmap(TBitmap& Bitmap, bool Mirror)
    {
        if (std::unique_ptr<ICameraFrame> Frame = OpenSampleBuffer(Bitmap, Mirror))
            Frame->Bands().Finish();
    }

    // For measurements: the steady-clock time in nanoseconds at which the frame of the current
    // frame-ready call left its source, or 0 when the backend cannot tell. Valid like
    // SampleBufferToBitmap.
    virtual std::int64_t FrameSourceTime() { return 0; }

    // The selected device's name as a person knows it (for messages); empty without a device.
    virtual std::string Name() const = 0;
    // What tells the selected device from any other while it stays plugged in (a device path, a
    // PipeWire node name): the same camera found again by a new listing has the same identity.
    // Empty without a device.
    virtual std::string Identity() const { return Name(); }

    // Raised on the capture thread for each frame, one at a time; the frame stays valid until it
    // returns. Frames that arrive meanwhile are dropped. Must not throw. Set before the first start.
    std::function<void(std::int64_t MediaTime)> OnFrame;
    // Raised on the main thread when a running camera stopped by itself (unplugged, a device
    // error, the end of its stream), once it is inactive and released. Reason says why in words a
    // person understands. Never raised for a stop asked for with SetActive(false).
    std::function<void(std::string const& Reason)> OnStoppedByItself;
    // Raised on the main thread within SetActive(true) when a selected device did not start (busy,
    // refusing the mode, not answering), once everything is released; Reason as above.
    std::function<void(std::string const& Reason)> OnStartFailed;
};

} // namespace Zelvane
