#pragma once

// A device that goes away while the camera runs on it: GStreamer's device monitor, started for
// the run, says so at once, where the stream itself may only stall (a PipeWire node destroyed
// leaves its stream waiting) or fail a while later.

#include "backends/gstreamer/GstCameraSource.h"
#include "backends/gstreamer/GstRef.h"

#include <string>

namespace Zelvane {

class TGstDeviceWatch final : public IGstDeviceWatch {
public:
    // Watches the device with this identity (see DeviceIdentity). Nothing starts before the first
    // call of Removed, which comes from the capture thread.
    explicit TGstDeviceWatch(std::string Identity);
    ~TGstDeviceWatch() override;
    TGstDeviceWatch(TGstDeviceWatch const&) = delete;
    TGstDeviceWatch& operator=(TGstDeviceWatch const&) = delete;

    // Reads the monitor's device-removed messages; only a device that was there and went away
    // counts, so a monitor that cannot start never reports a removal.
    bool Removed() override;

private:
    std::string FIdentity;
    TGstDeviceMonitorRef FMonitor;
    TGstBusRef FBus;
    bool FStarted = false;
    bool FRemoved = false;
};

} // namespace Zelvane
