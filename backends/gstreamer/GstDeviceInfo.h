#pragma once

// What a camera device's properties tell: its identity across providers and its position. One
// camera can be listed by several providers at once (V4L2 directly and PipeWire, say); both
// entries then name the same device node, which makes them one camera.

#include "platform/Types.h"

#include <gst/gst.h>

#include <string>
#include <vector>

namespace Zelvane {

// The device node or path that identifies the camera ("api.v4l2.path", "device.path", or
// "object.path" without its "v4l2:" prefix), else "name:" and DisplayName.
std::string DeviceIdentity(GstStructure const* Properties, std::string const& DisplayName);

// FrontCamera or BackCamera as the device reports it ("api.libcamera.location" or
// "camera.location"); Default when it reports no position.
TCameraKind DevicePosition(GstStructure const* Properties);

// The index of the device for Kind among devices with these reported positions: the first one
// reporting that position, else the first one; -1 when there is none.
int SelectDevice(std::vector<TCameraKind> const& Positions, TCameraKind Kind);

} // namespace Zelvane
