#pragma once

// Why a GStreamer camera failed, in words a person understands: the causes the camera finds out
// by itself, and the translation of GStreamer's errors into such words.

#include <gst/gst.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace Zelvane {

// The causes a camera failure is told with; each completes "the camera ... stopped: <cause>".
namespace CameraFault {
inline constexpr char const* Busy = "it is busy: another program is using it";
inline constexpr char const* Gone = "it was unplugged or stopped answering";
inline constexpr char const* Unplugged = "it was unplugged";
inline constexpr char const* ModeRefused = "it does not offer the mode asked for";
inline constexpr char const* FrameUnreadable = "a frame could not be read";
inline constexpr char const* StreamEnded = "its stream ended";
inline constexpr char const* Stalled = "it stopped sending frames";
inline constexpr char const* Unreadable = "its frames could not be read";
inline constexpr char const* NoAnswer = "it did not answer in time";
inline constexpr char const* NoFirstFrame = "it sent no picture in time";
inline constexpr char const* Unknown = "it failed for a reason it did not say";
} // namespace CameraFault

// The cause of a camera error posted on the pipeline's bus: its GError domain and code, the flow
// return an "internal data stream error" carries in its details (if any), and GStreamer's own
// message for errors that have no plainer words here.
std::string DescribeCameraError(
    GQuark Domain, gint Code, std::optional<GstFlowReturn> Flow, std::string_view Message);

// Takes every message off the bus; the cause, in words a person understands, when one of them
// reports an error or the end of the stream. Taking them all keeps the bus from filling up with
// messages nobody reads.
std::optional<std::string> BusReportsFailure(GstBus* Bus);

// The error a failed state change posted: it may reach the pipeline's bus a moment after the
// change has returned, so this waits up to Limit for it.
std::optional<std::string> BusReportsFailureWithin(GstBus* Bus, std::chrono::milliseconds Limit);

} // namespace Zelvane
