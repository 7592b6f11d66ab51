#pragma once

// The picture the window shows, published as a PipeWire camera node through a stream of the
// program's own. This header includes no PipeWire header.

#include "platform/VirtualCamera.h"

#include <memory>

namespace Zelvane {

// A camera node "Zelvane" (node.description "Zelvane snake view", media.class Video/Source,
// media.role Camera) offering I420, NV12, YUY2 and BGRx, for any number of PipeWire clients.
std::unique_ptr<IVirtualCamera> CreatePwVirtualCamera();

} // namespace Zelvane
