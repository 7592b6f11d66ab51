#pragma once

// What a camera device's properties tell: its identity across providers and its position. One
// camera can be listed by several providers at once (V4L2 directly and PipeWire, say); both
// entries then name the same device node, which makes them one camera.

#include "backends/gstreamer/GstRef.h"
#include "platform/Types.h"

#include <gst/gst.h>

#include <string>

namespace Zelvane {

// The device node or path that identifies the camera ("api.v4l2.path", "device.path", or
// "object.path" without its "v4l2:" prefix), else its PipeWire node name as "node:" and the name,
// else "name:" and DisplayName.
std::string DeviceIdentity(GstStructure const* Properties, std::string const& DisplayName);
// The same, read from the device itself.
std::string DeviceIdentity(GstDevice* Device);

// FrontCamera or BackCamera as the device reports it ("api.libcamera.location" or
// "camera.location"); Default when it reports no position.
TCameraKind DevicePosition(GstStructure const* Properties);

// The PipeWire node name of the program's own shared camera (backends/pipewire/PwVirtualCamera).
inline constexpr char const* SharedCameraNodeName = "Zelvane";

// Whether the device is this program's own shared camera, which is never offered as a camera
// (started, it would read its own picture): its node name, and the process that made it when the
// node tells (another program's node of the same name stays a camera).
bool IsOwnSharedCamera(GstStructure const* Properties);

// A device monitor, not started, for the video sources a camera can be (raw video or JPEG).
TGstDeviceMonitorRef CameraDeviceMonitor();

} // namespace Zelvane
