#include "toolkit/CameraComponent.h"

#include "platform/CameraBackend.h"
#include "platform/Platform.h"
#include "platform/Say.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace Zelvane {

TCameraComponent::TCameraComponent(TComponent* Owner)
    : TComponent(Owner)
{
}

TCameraComponent::~TCameraComponent()
{
    // Stop capture (and end any frame hand-off) while this component can still receive events.
    if (FBackend) {
        try {
            FBackend->SetActive(false);
        } catch (...) {
        }
        FBackend->OnFrame = nullptr;
        FBackend->OnStoppedByItself = nullptr;
        FBackend->OnStartFailed = nullptr;
    }
}

ICameraBackend& TCameraComponent::EnsureBackend() const
{
    if (!FBackend) {
        FBackend = Platform().CreateCameraBackend();
        auto* Self = const_cast<TCameraComponent*>(this);
        FBackend->OnFrame = [Self](std::int64_t MediaTime) {
            if (!Self->OnSampleBufferReady)
                return;
            try {
                Self->OnSampleBufferReady(Self, MediaTime);
            } catch (...) {
                // The capture thread cannot handle a failure of the form's frame handler: it goes to
                // the main loop, which ends the program the way any handler failure does.
                if (Platform().MainThread().IsMainThread())
                    throw;
                Platform().MainThread().Post(
                    [Error = std::current_exception()] { std::rethrow_exception(Error); });
            }
        };
        FBackend->OnStoppedByItself = [Self](std::string const& Reason) {
            Self->Say("stopped", Reason);
            if (Self->OnStopped)
                Self->OnStopped(Self);
        };
        // The form reads the state back and shows the camera as off; this says why.
        FBackend->OnStartFailed = [Self](std::string const& Reason) { Self->Say("did not start", Reason); };
        FBackend->SetKind(FKind);
    }
    return *FBackend;
}

void TCameraComponent::Say(char const* What, std::string const& Reason) const
{
    std::string const Device = FBackend->Name();
    SayLine(stderr, "the camera \"" + (Device.empty() ? "unknown" : Device) + "\" " + What + ": " + Reason);
}

ICameraBackend& TCameraComponent::Backend()
{
    return EnsureBackend();
}

bool TCameraComponent::Active() const
{
    return FBackend && FBackend->Active();
}

void TCameraComponent::SetActive(bool Value)
{
    // Stopping a camera that was never made needs no backend.
    if (!Value && !FBackend)
        return;
    EnsureBackend().SetActive(Value);
}

// The backend selects devices only while stopped: a running camera stops, switches and starts
// again.
void TCameraComponent::SetKind(TCameraKind Value)
{
    if (Value == FKind)
        return;
    FKind = Value;
    if (!FBackend)
        return;
    bool const WasActive = FBackend->Active();
    if (WasActive)
        FBackend->SetActive(false);
    FBackend->SetKind(Value);
    if (WasActive)
        FBackend->SetActive(true);
}

void TCameraComponent::LookForCameras()
{
    ICameraBackend& Camera = EnsureBackend();
    Camera.SetActive(false);
    Camera.LookForDevices();
}

std::string TCameraComponent::CameraIdentity() const
{
    return FBackend ? FBackend->Identity() : std::string();
}

std::vector<TVideoCaptureSetting> TCameraComponent::GetAvailableCaptureSettings()
{
    std::vector<TVideoCaptureSetting> Settings = EnsureBackend().AvailableCaptureSettings();
    // The backend orders by pixel count first; with the frame-rate priority the rate comes first.
    if (CaptureSettingPriority == TVideoCaptureSettingPriority::FrameRate)
        std::stable_sort(Settings.begin(), Settings.end(),
            [](auto const& A, auto const& B) { return A.FrameRate > B.FrameRate; });
    return Settings;
}

void TCameraComponent::InternalSetCaptureSetting(TVideoCaptureSetting const& Setting)
{
    EnsureBackend().SetCaptureSetting(Setting);
}

TVideoCaptureSetting TCameraComponent::GetCaptureSetting() const
{
    return EnsureBackend().CaptureSetting();
}

void TCameraComponent::SampleBufferToBitmap(
    TBitmap& Bitmap, bool /*SetSize: the bitmap always takes the frame's size*/, bool Mirror)
{
    if (FBackend)
        FBackend->SampleBufferToBitmap(Bitmap, Mirror);
}

std::unique_ptr<ICameraFrame> TCameraComponent::OpenSampleBuffer(TBitmap& Bitmap, bool Mirror)
{
    return FBackend ? FBackend->OpenSampleBuffer(Bitmap, Mirror) : nullptr;
}

} // namespace Zelvane
