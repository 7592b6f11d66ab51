/*
 * Turns what a pipeline reports on its bus into a phrase that says why the camera failed.
 * BusReportsFailure empties the bus and passes an error's domain, code and flow return to
 * DescribeCameraError, which asks ResourceCause or StreamCause and otherwise falls back on the
 * message text. BusReportsFailureWithin repeats that poll for a limited time. Nullopt means "no
 * specific phrase" from the two cause functions, but "no failure seen" from the two bus functions.
 */
#include "backends/gstreamer/GstCameraFaults.h"

#include "backends/gstreamer/GstCameraDebug.h"
#include "backends/gstreamer/GstRef.h"

#include <thread>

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
        // An absent Flow equals neither value above and ends here too, so the caller falls back on
        // the message text.
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::string DescribeCameraError(
    GQuark Domain, gint Code, std::optional<GstFlowReturn> Flow, std::string_view Message)
{
    // Error codes are numbered separately in each domain, so the domain has to be matched before
    // the code means anything.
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
    // An unlisted code with the message "Device lost" gives "it failed (Device lost)".
    return "it failed (" + std::string(Message) + ")";
}

std::optional<std::string> BusReportsFailure(GstBus* Bus)
{
    std::optional<std::string> Failed;
    // The pop does not wait: it returns null on an empty bus, which ends the loop. Reading goes on
    // after a failure, so later errors are logged too and do not linger for the next call.
    while (TGstMessageRef Message = TGstMessageRef(gst_bus_pop(Bus))) {
        switch (GST_MESSAGE_TYPE(Message.get())) {
        case GST_MESSAGE_ERROR: {
            GError* RawError = nullptr;
            gchar* RawDetails = nullptr;
            gst_message_parse_error(Message.get(), &RawError, &RawDetails);
            // The parsed error and details are the caller's to free; these two owners do it on
            // leaving the case.
            TGErrorRef Error(RawError);
            TGCharRef Details(RawDetails);
            GST_WARNING("camera error from %s: %s (%s)", GST_OBJECT_NAME(GST_MESSAGE_SRC(Message.get())),
                Error ? Error->message : "", Details ? Details.get() : "");
            // An "internal data stream error" names the flow return that broke the stream here.
            GstStructure const* Fields = nullptr;
            // Fields still belongs to the message, so it is not freed, and it stays null for an
            // error without details.
            gst_message_parse_error_details(Message.get(), &Fields);
            std::optional<GstFlowReturn> Flow;
            if (gint Value = 0; Fields != nullptr && gst_structure_get_int(Fields, "flow-return", &Value))
                Flow = static_cast<GstFlowReturn>(Value);
            // The first failure is kept: an error followed by an end of stream is reported as the
            // error.
            if (!Failed)
                Failed = Error ? DescribeCameraError(
                             Error->domain, Error->code, Flow, Error->message ? Error->message : "")
                               : CameraFault::Unknown;
            break;
        }
        case GST_MESSAGE_EOS:
            GST_WARNING("camera stream ended");
            if (!Failed)
                Failed = CameraFault::StreamEnded;
            break;
        default:
            break;
        }
    }
    return Failed;
}

std::optional<std::string> BusReportsFailureWithin(GstBus* Bus, std::chrono::milliseconds Limit)
{
    auto const Deadline = std::chrono::steady_clock::now() + Limit;
    // The first poll comes before the deadline is tested, so even a Limit of 0 looks at the bus
    // once. A sleep begun just before the deadline is not cut short, and one more poll follows it.
    std::optional<std::string> Failed = BusReportsFailure(Bus);
    while (!Failed && std::chrono::steady_clock::now() < Deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Failed = BusReportsFailure(Bus);
    }
    return Failed;
}

} // namespace Zelvane
