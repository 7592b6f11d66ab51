#pragma once

// The program's cameras as GStreamer's device monitor knows them. One monitor serves the whole
// program: started on a thread of its own by the first listing and never stopped (PipeWire's
// plugin, 0.3.65, shares one connection between the monitor and the camera's source, and a
// monitor stopped after one of its nodes was destroyed corrupts memory when that connection
// closes: a crash at the next stop of the camera or at exit). Once started, its providers keep
// their device lists up to date on their own threads, so a listing reads those lists and never
// waits for a device service; only the monitor's start talks to them, and the caller waits for it
// with a bound.

#include "backends/gstreamer/GstRef.h"
#include "platform/Types.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Zelvane {

// One camera device as a listing found it, with the modes its caps offer at that moment.
struct TGstCameraDevice {
    TGstDeviceRef Device;
    std::string Identity; // see DeviceIdentity
    std::string DisplayName;
    TCameraKind Position = TCameraKind::Default;
    std::vector<TVideoCaptureSetting> Modes;
};

// The video source devices now, one per camera (a camera that several providers list counts
// once), in the order of their identities (DeviceIdentityBefore). Nullopt when the devices did not
// answer within Limit (a device service that hangs): the listing goes on on its own thread and a
// later call gets a fresh one. Any thread; one listing runs at a time.
std::optional<std::vector<TGstCameraDevice>> ListCameraDevices(std::chrono::milliseconds Limit);

} // namespace Zelvane
