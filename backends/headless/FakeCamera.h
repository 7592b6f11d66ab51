#pragma once

// A scripted camera for tests: modes per kind, or devices that the test plugs in and out, a start
// that can be made to fail, and frames delivered by the test on the calling thread (which stands
// for the capture thread).

#include "platform/CameraBackend.h"
#include "toolkit/HandOff.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zelvane {

// A camera device that a test plugs in and out of a TFakeCamera.
struct TFakeDevice {
    std::string Identity; // orders the devices, as a device path does (see DeviceIdentityBefore)
    std::string Name;
    TCameraKind Position = TCameraKind::Default;
    std::vector<TVideoCaptureSetting> Modes;
};

class TFakeCamera final : public ICameraBackend {
public:
    // The reason an unplugged device gives, as the desktop's cameras say it.
    static constexpr char const* UnpluggedReason = "it was unplugged";
    // The reason a start on a device that is gone gives.
    static constexpr char const* GoneReason = "it could not be opened: it may be unplugged or in use";

    // Modes offered per selected kind; a kind missing here offers Modes[TCameraKind::Default].
    // Read only while no device has been plugged in.
    std::map<TCameraKind, std::vector<TVideoCaptureSetting>> Modes;
    bool FailStart = false;
    std::string FailStartReason = "it is busy: another program is using it";
    // Every mode asked for, in order.
    std::vector<TVideoCaptureSetting> Applied;
    // Starts counts every attempt to start a stopped camera (also failed ones); Stops counts
    // every stop of a running one.
    int Starts = 0, Stops = 0;

    void SetActive(bool Active) override;
    bool Active() const override { return FActive; }
    void SetKind(TCameraKind Kind) override;
    void LookForDevices() override;
    TCameraKind Kind() const { return FKind; }
    std::vector<TVideoCaptureSetting> AvailableCaptureSettings() override;
    void SetCaptureSetting(TVideoCaptureSetting const& Setting) override;
    TVideoCaptureSetting CaptureSetting() const override { return FSetting; }
    // Makes the camera report a mode in force without it being asked for.
    void ForceCaptureSetting(TVideoCaptureSetting const& Setting) { FSetting = Setting; }
    std::unique_ptr<ICameraFrame> OpenSampleBuffer(TBitmap& Bitmap, bool Mirror) override;
    std::string Name() const override;
    // The selected device's identity once devices are plugged in; the name before.
    std::string Identity() const override { return FDevicesScripted ? SelectedIdentity() : Name(); }

    // Devices, as a desktop has them: once one is plugged in, the camera offers the devices of its
    // last listing (SetKind and LookForDevices list them), selected by SelectDevice in the order of
    // their identities, and Modes is not read.
    void PlugIn(TFakeDevice Device);
    // The device goes; a camera running on it stops by itself (UnpluggedReason). A start on a
    // device that the last listing found but that is gone fails (GoneReason).
    void Unplug(std::string const& Identity);
    // The selected device's identity; empty without a device (or without devices plugged in).
    std::string SelectedIdentity() const;
    // Calls of LookForDevices.
    int Listings = 0;

    // The camera stops by itself, as an unplugged or failing one does: inactive at once (a hand-off
    // under way is released), and OnStoppedByItself(Reason) posted to the main thread.
    void StopByItself(std::string Reason);

    // Raises the frame-ready event with Frame as the current frame, whatever the state (an event
    // under way while the camera stops). Returns when the handler has returned. Called from another
    // thread it stands for the capture thread: a hand-off (Synchronize) in the handler waits for
    // the main thread, and a stop (SetActive(false)) releases it, as a real camera's stop does.
    void DeliverFrame(TBitmap const& Frame);

private:
    void ListDevices();
    TFakeDevice const* Selected() const;
    bool Plugged(std::string const& Identity) const;

    bool FActive = false;
    bool FDevicesScripted = false;
    std::vector<TFakeDevice> FPlugged;
    std::vector<TFakeDevice> FListed; // in the order of their identities
    int FSelected = -1;
    TCameraKind FKind = TCameraKind::Default;
    TVideoCaptureSetting FSetting;
    TBitmap const* FCurrent = nullptr;
    std::int64_t FFramesDelivered = 0;
    THandOffCancel FCancel;
    // Lets a call posted by StopByItself find out whether the camera still exists.
    std::shared_ptr<TFakeCamera*> FSelf = std::make_shared<TFakeCamera*>(this);
};

} // namespace Zelvane
