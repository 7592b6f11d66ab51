#pragma once

// Where a GStreamer camera's frames come from: the real devices or the built-in test scene. The
// camera (TGstCamera) builds the rest of the pipeline and runs the capture; a source only knows
// its devices, their modes and how to make the element that produces frames.

#include "backends/gstreamer/GstRef.h"
#include "platform/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace Zelvane {

// The caps of the GstReferenceTimestampMeta with which a source may stamp each buffer: the
// steady-clock time in nanoseconds at which the frame left the source. For measurements.
inline GstCaps* SourceTimeCaps()
{
    static GstCaps* const Caps = gst_caps_new_empty_simple("timestamp/x-zelvane-steady");
    return Caps;
}

// Tells whether the device a camera runs on has been removed (unplugged, or its PipeWire node
// destroyed). Asked by the capture thread, which alone uses it once the camera has started.
class IGstDeviceWatch {
public:
    virtual ~IGstDeviceWatch() = default;
    // True once the device has been removed.
    virtual bool Removed() = 0;
};

class IGstCameraSource {
public:
    virtual ~IGstCameraSource() = default;

    // Selects the device for Kind: the first device reporting that position, else the first one.
    virtual void SelectKind(TCameraKind Kind) = 0;
    // The selected device's modes in the camera's order; empty without a device.
    virtual std::vector<TVideoCaptureSetting> const& Modes() = 0;
    // A new element with one source pad that delivers raw video or JPEG of the selected device,
    // able to give Setting; null without a device.
    virtual TGstElementRef CreateElement(TVideoCaptureSetting const& Setting) = 0;
    // The selected device's name as a person knows it; empty without a device.
    virtual std::string Name() const = 0;
    // What tells the selected device from any other, stable while it stays plugged in (a device
    // path, a PipeWire node name); empty without a device.
    virtual std::string Identity() const { return Name(); }
    // A watch on the selected device for a run of the camera; null when the source cannot tell
    // (a scene rather than a device).
    virtual std::unique_ptr<IGstDeviceWatch> WatchSelected() { return nullptr; }
};

} // namespace Zelvane
