#pragma once

// The picture the window shows, published as a PipeWire camera node through GStreamer. This header
// includes no GStreamer header.

#include "platform/VirtualCamera.h"

#include <memory>

namespace Zelvane {

// A camera node "Zelvane" (node.description "Zelvane snake view", media.class Video/Source,
// media.role Camera) that any number of PipeWire clients can take frames from.
std::unique_ptr<IVirtualCamera> CreateGstVirtualCamera();

} // namespace Zelvane
