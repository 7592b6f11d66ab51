#pragma once

// The camera as the form sees it: a component in front of the platform's camera backend.

#include "graphics/Bitmap.h"
#include "toolkit/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace Zelvane {

class ICameraBackend;
class ICameraFrame;

enum class TVideoCaptureSettingPriority { Resolution, FrameRate };

class TCameraComponent : public TComponent {
public:
    explicit TCameraComponent(TComponent* Owner);
    ~TCameraComponent() override;

    // Reading right after setting gives the state really reached (false when the start failed).
    bool Active() const;
    void SetActive(bool Value);
    TCameraKind Kind() const { return FKind; }
    void SetKind(TCameraKind Value);
    // Lists the cameras again (one plugged in since shows up, one unplugged goes) and selects the
    // one for Kind; the camera is stopped first.
    void LookForCameras();
    // The selected camera's identity (ICameraBackend::Identity); empty without a camera.
    std::string CameraIdentity() const;
    TVideoCaptureSettingPriority CaptureSettingPriority = TVideoCaptureSettingPriority::Resolution;

    // Ordered by pixel count, largest first, then frame rate, highest first; empty without a camera.
    std::vector<TVideoCaptureSetting> GetAvailableCaptureSettings();
    void InternalSetCaptureSetting(TVideoCaptureSetting const& Setting);
    TVideoCaptureSetting GetCaptureSetting() const;
    // Within a frame-ready event: copies its frame into Bitmap (taking its size), optionally
    // mirrored left-right. Nothing while inactive.
    void SampleBufferToBitmap(TBitmap& Bitmap, bool SetSize, bool Mirror = false);
    // The same frame opened for conversion band by band (see ICameraBackend::OpenSampleBuffer);
    // nullptr while inactive.
    std::unique_ptr<ICameraFrame> OpenSampleBuffer(TBitmap& Bitmap, bool Mirror);

    // Raised on the capture thread for each frame. An exception it throws ends the event loop like
    // one from any other handler.
    TSampleBufferReadyEvent OnSampleBufferReady;
    // Raised on the main thread when the running camera stopped by itself; the component has then
    // said why on standard error.
    TNotifyEvent OnStopped;

    ICameraBackend& Backend();

private:
    ICameraBackend& EnsureBackend() const;
    // One line on standard error: zelvane: the camera "<name>" <What>: <Reason>
    void Say(char const* What, std::string const& Reason) const;

    mutable std::unique_ptr<ICameraBackend> FBackend;
    TCameraKind FKind = TCameraKind::Default;
};

} // namespace Zelvane
