#pragma once

// Which camera device a kind selects, for the backends that list devices (the GStreamer cameras,
// the scripted fake). Pure rules on what the devices report, so that every backend chooses alike.

#include "platform/Types.h"

#include <string_view>
#include <vector>

namespace Zelvane {

// The order in which devices are listed: by identity (a device path, a PipeWire node name, ...),
// so that it stays the same from run to run whatever order the devices were found in. Runs of
// digits compare as numbers: /dev/video2 comes before /dev/video10.
bool DeviceIdentityBefore(std::string_view A, std::string_view B);

// The index of the device for Kind among devices, in the order above, that report these
// positions; -1 when there is none. The first device is the default one.
// - Default: the default device.
// - FrontCamera or BackCamera: the first device reporting that position, else the default one.
// - When no device reports any position (a desktop's webcams): the front camera is the first
//   device and the back camera the second, or the first when there is only one.
int SelectDevice(std::vector<TCameraKind> const& Positions, TCameraKind Kind);

} // namespace Zelvane
