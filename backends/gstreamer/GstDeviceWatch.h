#pragma once

// The removal rule: a camera runs on one device, and a watch made for that run says when that
// device goes away (unplugged, or its PipeWire node destroyed). The device monitor tells at once,
// where the stream itself may only stall (a PipeWire node destroyed leaves its stream waiting) or
// fail a while later. A watch sees only removals that come after it was made, so a run is never
// stopped by the removal of a device an earlier run used, and the removal of any other device
// changes nothing.

#include "backends/gstreamer/GstCameraSource.h"

#include <atomic>
#include <string>

namespace Zelvane {

class TGstDeviceWatch final : public IGstDeviceWatch {
public:
    // Watches the device with this identity (see DeviceIdentity) from now on.
    explicit TGstDeviceWatch(std::string Identity);
    ~TGstDeviceWatch() override;
    TGstDeviceWatch(TGstDeviceWatch const&) = delete;
    TGstDeviceWatch& operator=(TGstDeviceWatch const&) = delete;

    // Any thread.
    bool Removed() override { return FRemoved.load(); }

private:
    friend void TellDeviceRemoved(std::string const& Identity);

    std::string const FIdentity;
    std::atomic<bool> FRemoved { false };
};

// The device with this identity has gone: every watch on it says so from now on. Called by the
// device monitor on its providers' threads.
void TellDeviceRemoved(std::string const& Identity);

} // namespace Zelvane
