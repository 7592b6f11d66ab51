/*
 * Builds a synthetic camera as one GStreamer bin, with a fixed list of modes beside it.
 * CreateElement makes the chain for a chosen mode, checks that each element exists, sets the
 * properties, then adds, links and exposes the end of the chain as the bin's own pad. The options
 * only lengthen the chain or limit the number of frames. A null result means that some part could
 * not be made, linked or exposed.
 */
#include "platform/gstreamer/GstTestCamera.h"

#include <algorithm>

namespace Zelvane {

namespace {

TGstElementRef MakeElement(char const* Factory)
{
    // The factory call gives a floating reference, or null when the element cannot be made;
    // CreateElement looks for null once the whole chain is collected.
    return AdoptFloating(gst_element_factory_make(Factory, nullptr));
}

TGstElementRef MakeCapsFilter(char const* Format, TVideoCaptureSetting const& Setting)
{
    TGstElementRef Filter = MakeElement("capsfilter");
    gint Numerator = 0;
    gint Denominator = 1;
    // Caps carry the frame rate as a fraction, so a rate of 30 becomes 30/1.
    gst_util_double_to_fraction(Setting.FrameRate, &Numerator, &Denominator);
    TGstCapsRef Caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, Format, "width", G_TYPE_INT,
        Setting.Width, "height", G_TYPE_INT, Setting.Height, "framerate", GST_TYPE_FRACTION, Numerator, Denominator,
        nullptr));
    if (Filter) {
        g_object_set(Filter.get(), "caps", Caps.get(), nullptr);
    }
    return Filter;
}

} // namespace

TGstTestSource::TGstTestSource(TGstTestCameraOptions Options)
    : FOptions(Options)
{
}

std::vector<TVideoCaptureSetting> const& TGstTestSource::TestModes()
{
    // Built once, on the first call; later calls return a reference to the same list, which stays
    // valid while the program runs.
    static std::vector<TVideoCaptureSetting> const Modes = [] {
        struct TSizeRate {
            std::int32_t Width, Height;
            double Rate;
        };
        std::vector<TVideoCaptureSetting> Result;
        for (TSizeRate const Mode : {TSizeRate{2560, 1440, 30}, {1920, 1080, 30}, {1280, 720, 60}, {1280, 720, 30},
                 {640, 480, 30}, {640, 480, 15}, {320, 240, 30}}) {
            TVideoCaptureSetting Setting{Mode.Width, Mode.Height};
            Setting.SetFrameRate(Mode.Rate);
            Result.push_back(Setting);
        }
        return Result;
    }();
    return Modes;
}

TGstElementRef TGstTestSource::CreateElement(TVideoCaptureSetting const& Setting)
{
    // videotestsrc -> capsfilter -> compositor -> capsfilter [-> videoconvert -> jpegenc] [-> identity]
    // The ball is drawn on a transparent background; the compositor lays it over its checkerboard.
    std::vector<TGstElementRef> Chain;
    Chain.push_back(MakeElement("videotestsrc"));
    Chain.push_back(MakeCapsFilter("BGRA", Setting));
    Chain.push_back(MakeElement("compositor"));
    // Holds the compositor's output to the same size and rate as the ball's picture.
    Chain.push_back(MakeCapsFilter("BGRA", Setting));
    if (FOptions.Jpeg) {
        Chain.push_back(MakeElement("videoconvert"));
        Chain.push_back(MakeElement("jpegenc"));
    }
    if (FOptions.Failure == TGstTestFailure::Error) {
        // identity fails (posts an error and stops the stream) at its error-after'th buffer, so
        // exactly FailAfterFrames frames leave the source, as from a device that breaks down.
        Chain.push_back(MakeElement("identity"));
    }
    TGstElementRef Bin = AdoptFloating(gst_bin_new(nullptr));
    // This check comes before the elements are used below. The optional ones are appended after
    // the first four, so index 0 is the ball's source and index 2 the compositor with any options.
    if (!Bin || std::any_of(Chain.begin(), Chain.end(), [](TGstElementRef const& Element) { return !Element; })) {
        return nullptr;
    }

    GstElement* Ball = Chain[0].get();
    g_object_set(Ball, "is-live", TRUE, "background-color", 0x00000000u, nullptr);
    gst_util_set_object_arg(G_OBJECT(Ball), "pattern", "ball");
    gst_util_set_object_arg(G_OBJECT(Chain[2].get()), "background", "checker");
    if (FOptions.Failure == TGstTestFailure::EndOfStream) {
        g_object_set(Ball, "num-buffers", FOptions.FailAfterFrames, nullptr);
    } else if (FOptions.Failure == TGstTestFailure::Error) {
        // The extra one counts the failing buffer itself: with FailAfterFrames 0 the value is 1
        // and the first buffer already fails.
        g_object_set(Chain.back().get(), "error-after", FOptions.FailAfterFrames + 1, nullptr);
    }

    // The elements need a common parent before they can be linked, so all are added first.
    for (TGstElementRef const& Element : Chain) {
        gst_bin_add(GST_BIN(Bin.get()), Element.get());
    }
    for (std::size_t Index = 0; Index + 1 < Chain.size(); ++Index) {
        if (!gst_element_link(Chain[Index].get(), Chain[Index + 1].get())) {
            return nullptr;
        }
    }
    // The last element depends on the options. Its output becomes the bin's \"src\" pad, so the
    // bin can be linked like a single element.
    TGstPadRef Output(gst_element_get_static_pad(Chain.back().get(), "src"));
    if (!gst_element_add_pad(Bin.get(), gst_ghost_pad_new("src", Output.get()))) {
        return nullptr;
    }
    return Bin;
}

} // namespace Zelvane
