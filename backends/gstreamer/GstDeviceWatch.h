#pragma once

// A device that goes away while the camera runs on it: GStreamer's device monitor says so at once,
// where the stream itself may only stall (a PipeWire node destroyed leaves its stream waiting) or
// fail a while later.
//
// One monitor serves the whole program: started with the first run and never stopped. PipeWire's
// plugin (0.3.65) shares one connection between the monitor and the camera's source, and a
// monitor stopped after one of its nodes was destroyed corrupts memory when that connection
// closes (a crash at the next stop of the camera or at exit).

#include "backends/gstreamer/GstCameraSource.h"

#include <string>

namespace Zelvane {

class TGstDeviceWatch final : public IGstDeviceWatch {
public:
    // Watches the device with this identity (see DeviceIdentity) from now on; what the monitor
    // said before is dropped. Main thread.
    explicit TGstDeviceWatch(std::string Identity);

    // Reads the monitor's device-removed messages (capture thread); only the device watched going
    // away counts, so a monitor that cannot start never reports a removal.
    bool Removed() override;

private:
    std::string FIdentity;
    bool FRemoved = false;
};

} // namespace Zelvane
