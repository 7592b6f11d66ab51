// GStreamer's errors turned into the cause a person reads.

#include "backends/gstreamer/GstCameraFaults.h"
#include "backends/gstreamer/GstInit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Zelvane {
namespace {

// Checks a table of GStreamer errors against the sentence DescribeCameraError gives for each. A
// row holds the error's domain, code, optional flow return and message, with the exact text
// expected. Most rows expect a fixed sentence chosen without quoting the message; the remaining
// ones cover the fallbacks. No pipeline or camera runs: the errors are passed in as plain values.
struct TWordsCase {
    GQuark Domain;
    gint Code;
    // Empty when no flow return is known. With the same domain, code and message,
    // GST_FLOW_NOT_NEGOTIATED expects the mode sentence, GST_FLOW_ERROR the unplugged one, and an
    // empty value the message in brackets.
    std::optional<GstFlowReturn> Flow;
    // Shows up in the expected text only where no plainer cause fits; an empty string there
    // expects "it failed for a reason it did not say", not empty brackets.
    char const* Message;
    char const* Expected;
};

TEST(CameraFaultWordsTest, EachErrorGetsTheCauseAPersonUnderstands)
{
    EnsureGstInitialized();
    char const* const Busy = "it is busy: another program is using it";
    char const* const Gone = "it was unplugged or stopped answering";
    char const* const Mode = "it does not offer the mode asked for";
    // The error domains are quarks obtained by function calls, so the table is built at run time.
    TWordsCase const Cases[] = {
        { GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, {}, "Device is busy", Busy },
        { GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, {}, "No such device", Gone },
        { GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, {}, "Could not read", Gone },
        { GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ, {}, "Cannot open",
            "it could not be opened: it may be unplugged or in use" },
        { GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ_WRITE, {}, "Cannot open",
            "it could not be opened: it may be unplugged or in use" },
        { GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_AUTHORIZED, {}, "Permission denied",
            "this user is not allowed to use it" },
        { GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_SETTINGS, {}, "Cannot capture at 99x99", Mode },
        { GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NO_SPACE_LEFT, {}, "No space left",
            "there is not enough bandwidth or memory for this mode: try a smaller one" },
        { GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT, {}, "Format wrong", Mode },
        { GST_CORE_ERROR, GST_CORE_ERROR_NEGOTIATION, {}, "Could not negotiate", Mode },
        { GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, {}, "Could not decode", "a frame could not be read" },
        // GStreamer's "internal data stream error": the flow return decides.
        { GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, GST_FLOW_NOT_NEGOTIATED, "Internal data stream error.",
            Mode },
        { GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, GST_FLOW_ERROR, "Internal data stream error.", Gone },
        { GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, {}, "Internal data stream error.",
            "it failed (Internal data stream error.)" },
        // Nothing plainer known: GStreamer's own words, or a plain "unknown" without any.
        { GST_LIBRARY_ERROR, GST_LIBRARY_ERROR_INIT, {}, "Could not initialise the library",
            "it failed (Could not initialise the library)" },
        { GST_CORE_ERROR, GST_CORE_ERROR_FAILED, {}, "", "it failed for a reason it did not say" },
    };
    for (TWordsCase const& Case : Cases) {
        // A mismatch does not end the loop, so one run shows every wrong row. The three
        // GST_STREAM_ERROR_FAILED rows print the same domain and code; only the compared texts
        // tell them apart.
        EXPECT_EQ(DescribeCameraError(Case.Domain, Case.Code, Case.Flow, Case.Message), Case.Expected)
            << g_quark_to_string(Case.Domain) << " " << Case.Code;
    }
}

} // namespace
} // namespace Zelvane
