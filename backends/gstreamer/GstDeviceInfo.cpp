/*
 * Derives a camera's identity and position from its property structure, and builds the monitor
 * that finds cameras. Property lookups go through StringProperty, which turns a null structure or
 * a missing key into an empty view, so callers treat absent and empty alike and fall through to
 * the next key. Nothing is kept between calls.
 */
#include "backends/gstreamer/GstDeviceInfo.h"

#include <string>
#include <string_view>

#include <unistd.h>

namespace Zelvane {

namespace {

// The string property Name, or empty when the device has none.
std::string_view StringProperty(GstStructure const* Properties, char const* Name)
{
    if (Properties == nullptr) {
        return {};
    }
    char const* Value = gst_structure_get_string(Properties, Name);
    return Value != nullptr ? std::string_view(Value) : std::string_view();
}

} // namespace

std::string DeviceIdentity(GstStructure const* Properties, std::string const& DisplayName)
{
    // The first non-empty path wins and is returned bare, so entries of two providers for one node
    // compare equal.
    for (char const* Name : { "api.v4l2.path", "device.path" }) {
        if (std::string_view const Path = StringProperty(Properties, Name); !Path.empty()) {
            return std::string(Path);
        }
    }
    std::string_view ObjectPath = StringProperty(Properties, "object.path");
    if (!ObjectPath.empty()) {
        constexpr std::string_view V4l2Prefix = "v4l2:";
        // "v4l2:/dev/video0" becomes "/dev/video0", the form the path keys give; a path without
        // this prefix is kept whole.
        if (ObjectPath.starts_with(V4l2Prefix)) {
            ObjectPath.remove_prefix(V4l2Prefix.size());
        }
        return std::string(ObjectPath);
    }
    // A PipeWire node that is no V4L2 device (libcamera, a virtual camera): its name is unique in
    // the session and stays from run to run.
    if (std::string_view const Node = StringProperty(Properties, "node.name"); !Node.empty()) {
        return "node:" + std::string(Node);
    }
    return "name:" + DisplayName;
}

std::string DeviceIdentity(GstDevice* Device)
{
    // Both getters hand over ownership; the handles free the values after the identity is copied
    // into its own string.
    TGstStructureRef Properties(gst_device_get_properties(Device));
    TGCharRef Name(gst_device_get_display_name(Device));
    return DeviceIdentity(Properties.get(), Name ? Name.get() : "");
}

TCameraKind DevicePosition(GstStructure const* Properties)
{
    for (char const* Name : { "api.libcamera.location", "camera.location" }) {
        std::string_view const Location = StringProperty(Properties, Name);
        if (Location == "front") {
            return TCameraKind::FrontCamera;
        }
        if (Location == "back") {
            return TCameraKind::BackCamera;
        }
    }
    return TCameraKind::Default;
}

bool IsOwnSharedCamera(GstStructure const* Properties)
{
    if (StringProperty(Properties, "node.name") != SharedCameraNodeName)
        return false;
    std::string_view const Process = StringProperty(Properties, "application.process.id");
    // The property is text, so the process id is compared as decimal digits; without one, the name
    // alone decides.
    return Process.empty() || Process == std::to_string(static_cast<long long>(getpid()));
}

TGstDeviceMonitorRef CameraDeviceMonitor()
{
    TGstDeviceMonitorRef Monitor(gst_device_monitor_new());
    TGstCapsRef Caps(gst_caps_from_string("video/x-raw; image/jpeg"));
    // The monitor takes its own reference to the caps, so Caps may drop its one on return.
    gst_device_monitor_add_filter(Monitor.get(), "Video/Source", Caps.get());
    return Monitor;
}

} // namespace Zelvane
