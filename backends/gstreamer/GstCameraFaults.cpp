#include "backends/gstreamer/GstCameraFaults.h"

namespace Zelvane {

namespace {

using namespace CameraFault;

std::optional<std::string> ResourceCause(gint Code)
{
    switch (Code) {
    case GST_RESOURCE_ERROR_BUSY:
        return Busy;
    case GST_RESOURCE_ERROR_NOT_FOUND:
    case GST_RESOURCE_ERROR_READ:
        return Gone;
    case GST_RESOURCE_ERROR_OPEN_READ:
    case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
    case GST_RESOURCE_ERROR_OPEN_WRITE:
        return "it could not be opened: it may be unplugged or in use";
    case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
        return "this user is not allowed to use it";
    case GST_RESOURCE_ERROR_SETTINGS:
        return ModeRefused;
    case GST_RESOURCE_ERROR_NO_SPACE_LEFT:
        return "there is not enough bandwidth or memory for this mode: try a smaller one";
    default:
        return std::nullopt;
    }
}

std::optional<std::string> StreamCause(gint Code, std::optional<GstFlowReturn> Flow)
{
    switch (Code) {
    case GST_STREAM_ERROR_FORMAT:
    case GST_STREAM_ERROR_WRONG_TYPE:
    case GST_STREAM_ERROR_CODEC_NOT_FOUND:
    case GST_STREAM_ERROR_NOT_IMPLEMENTED:
        return ModeRefused;
    case GST_STREAM_ERROR_DECODE:
    case GST_STREAM_ERROR_DEMUX:
        return FrameUnreadable;
    case GST_STREAM_ERROR_FAILED:
        // GStreamer's "internal data stream error": the flow return says what broke the stream.
        if (Flow == GST_FLOW_NOT_NEGOTIATED)
            return ModeRefused;
        if (Flow == GST_FLOW_ERROR)
            return Gone;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::string DescribeCameraError(
    GQuark Domain, gint Code, std::optional<GstFlowReturn> Flow, std::string_view Message)
{
    std::optional<std::string> Cause;
    if (Domain == GST_RESOURCE_ERROR)
        Cause = ResourceCause(Code);
    else if (Domain == GST_STREAM_ERROR)
        Cause = StreamCause(Code, Flow);
    else if (Domain == GST_CORE_ERROR && Code == GST_CORE_ERROR_NEGOTIATION)
        Cause = ModeRefused;
    if (Cause)
        return *Cause;
    if (Message.empty())
        return CameraFault::Unknown;
    return "it failed (" + std::string(Message) + ")";
}

} // namespace Zelvane
