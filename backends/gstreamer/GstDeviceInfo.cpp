#include "backends/gstreamer/GstDeviceInfo.h"

#include <string_view>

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
    for (char const* Name : { "api.v4l2.path", "device.path" }) {
        if (std::string_view const Path = StringProperty(Properties, Name); !Path.empty()) {
            return std::string(Path);
        }
    }
    std::string_view ObjectPath = StringProperty(Properties, "object.path");
    if (!ObjectPath.empty()) {
        constexpr std::string_view V4l2Prefix = "v4l2:";
        if (ObjectPath.starts_with(V4l2Prefix)) {
            ObjectPath.remove_prefix(V4l2Prefix.size());
        }
        return std::string(ObjectPath);
    }
    return "name:" + DisplayName;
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

int SelectDevice(std::vector<TCameraKind> const& Positions, TCameraKind Kind)
{
    if (Positions.empty()) {
        return -1;
    }
    if (Kind != TCameraKind::Default) {
        for (std::size_t Index = 0; Index < Positions.size(); ++Index) {
            if (Positions[Index] == Kind) {
                return static_cast<int>(Index);
            }
        }
    }
    return 0;
}

} // namespace Zelvane
