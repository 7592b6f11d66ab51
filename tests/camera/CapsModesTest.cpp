// Capture modes read from device caps, and the caps that ask a source for a mode.

#include "backends/gstreamer/GstCapsModes.h"
#include "backends/gstreamer/GstInit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Zelvane {
namespace {

TVideoCaptureSetting Fixed(std::int32_t Width, std::int32_t Height, double Rate)
{
    TVideoCaptureSetting Setting { Width, Height };
    Setting.SetFrameRate(Rate);
    return Setting;
}

TVideoCaptureSetting Ranged(std::int32_t Width, std::int32_t Height, double Min, double Max)
{
    return { Width, Height, Max, Min, Max };
}

// Every size with every rate, in the order given; the rates come from a range with those bounds.
std::vector<TVideoCaptureSetting> Grid(std::vector<std::pair<std::int32_t, std::int32_t>> const& Sizes,
    std::vector<double> const& Rates, double Min, double Max)
{
    std::vector<TVideoCaptureSetting> Modes;
    for (auto const& [Width, Height] : Sizes) {
        for (double const Rate : Rates) {
            Modes.push_back({ Width, Height, Rate, Min, Max });
        }
    }
    return Modes;
}

constexpr double AnyRate = 2147483647.0;

std::vector<TVideoCaptureSetting> ModesOf(std::string const& CapsText)
{
    EnsureGstInitialized();
    TGstCapsRef Caps(gst_caps_from_string(CapsText.c_str()));
    EXPECT_NE(Caps, nullptr) << CapsText;
    return ModesFromCaps(Caps.get());
}

struct TCapsCase {
    char const* Name;
    std::string Caps;
    std::vector<TVideoCaptureSetting> Expected;
};

class ModesFromCapsTest : public testing::TestWithParam<TCapsCase> { };

TEST_P(ModesFromCapsTest, GivesOneModePerSizeAndRateInCameraOrder)
{
    EXPECT_EQ(ModesOf(GetParam().Caps), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Caps, ModesFromCapsTest,
    testing::Values(
        // A typical webcam: YUYV at low sizes, MJPEG up to 1080p, listed smallest first.
        TCapsCase { "TypicalWebcam",
            "video/x-raw, format=YUY2, width=640, height=480, framerate={ 30/1, 15/1 }; "
            "video/x-raw, format=YUY2, width=320, height=240, framerate=30/1; "
            "image/jpeg, width=1280, height=720, framerate={ 60/1, 30/1 }; "
            "image/jpeg, width=640, height=480, framerate={ 30/1, 15/1 }; "
            "image/jpeg, width=1920, height=1080, framerate=30/1",
            { Fixed(1920, 1080, 30), Fixed(1280, 720, 60), Fixed(1280, 720, 30), Fixed(640, 480, 30),
                Fixed(640, 480, 15), Fixed(320, 240, 30) } },
        // Rates given lowest first still come highest first; a fractional rate is kept exactly.
        TCapsCase { "RatesSortedHighestFirst",
            "video/x-raw, format=NV12, width=800, height=600, framerate={ 5/1, 30000/1001, 25/1 }",
            { Fixed(800, 600, 30000.0 / 1001.0), Fixed(800, 600, 25), Fixed(800, 600, 5) } },
        // A rate range gives one mode at its maximum, with the bounds as minimum and maximum.
        TCapsCase { "RateRange", "video/x-raw, format=YUY2, width=1280, height=720, framerate=[ 1/1, 10/1 ]",
            { Ranged(1280, 720, 1, 10) } },
        TCapsCase { "RangeInsideList", "image/jpeg, width=640, height=480, framerate={ [ 5/1, 15/1 ], 30/1 }",
            { Fixed(640, 480, 30), Ranged(640, 480, 5, 15) } },
        // Sizes of 8192 or more in either direction are not offered; 8191 is.
        TCapsCase { "LargestBitmapSizeLeftOut",
            "video/x-raw, format=YUY2, width=8192, height=4320, framerate=15/1; "
            "video/x-raw, format=YUY2, width=4096, height=8192, framerate=15/1; "
            "video/x-raw, format=YUY2, width=8191, height=2, framerate=15/1",
            { Fixed(8191, 2, 15) } },
        // Formats the pipeline cannot decode and non-system memory give no mode.
        TCapsCase { "OnlyDecodableFormats",
            "video/x-h264, width=1920, height=1080, framerate=30/1; "
            "video/x-raw(memory:DMABuf), format=NV12, width=[ 16, 4096 ], height=[ 16, 2160 ], "
            "framerate=30/1; "
            "video/x-raw, format=YUY2, width=160, height=120, framerate=30/1",
            { Fixed(160, 120, 30) } },
        // A libcamera-like device: sizes as ranges with a step of 16 (no 800 x 600, no 1080 lines)
        // and one rate range: the common sizes and rates inside them.
        TCapsCase { "LibcameraLikeRanges",
            "video/x-raw, format=NV12, width=[ 64, 2592, 16 ], height=[ 64, 1936, 16 ], framerate=[ 1/1, "
            "30/1 ]",
            Grid({ { 2560, 1440 }, { 1600, 1200 }, { 1280, 960 }, { 1280, 720 }, { 1024, 768 }, { 640, 480 },
                     { 320, 240 } },
                { 30, 25, 24, 15 }, 1, 30) },
        // A PipeWire-like node: raw sizes as ranges with listed rates, and MJPEG with listed widths,
        // a height range and any rate. A size and rate offered both ways is one mode.
        TCapsCase { "PipeWireLikeRanges",
            "video/x-raw, format={ YUY2, NV12 }, width=[ 1, 1920 ], height=[ 1, 1080 ], framerate={ 30/1, "
            "15/1 }; "
            "image/jpeg, width={ 640, 1280 }, height=[ 360, 720 ], framerate=[ 0/1, 2147483647/1 ]",
            [] {
                std::vector<TVideoCaptureSetting> Modes;
                auto Add = [&Modes](std::vector<TVideoCaptureSetting> const& More) {
                    Modes.insert(Modes.end(), More.begin(), More.end());
                };
                Add({ Fixed(1920, 1080, 30), Fixed(1920, 1080, 15), Fixed(1280, 960, 30),
                    Fixed(1280, 960, 15) });
                for (auto const [Width, Height] :
                    { std::pair { 1280, 720 }, { 1024, 768 }, { 800, 600 }, { 640, 480 } }) {
                    if (Width == 1280 || Width == 640) { // offered as MJPEG too
                        Add({ { Width, Height, 60, 0, AnyRate }, Fixed(Width, Height, 30),
                            { Width, Height, 25, 0, AnyRate }, { Width, Height, 24, 0, AnyRate },
                            Fixed(Width, Height, 15) });
                    } else {
                        Add({ Fixed(Width, Height, 30), Fixed(Width, Height, 15) });
                    }
                }
                Add({ Fixed(320, 240, 30), Fixed(320, 240, 15) });
                return Modes;
            }() },
        // A size range that holds none of the common sizes gives none.
        TCapsCase { "RangeWithoutACommonSize",
            "video/x-raw, format=YUY2, width=[ 16, 300 ], height=[ 16, 200 ]", {} },
        // Found by the caps fuzzer: a fraction whose denominator overflows gave a mode with a rate
        // that is not a number a mode can have; such rates are left out.
        TCapsCase { "OverflowingRatesLeftOut",
            "video/x-raw, format=YUY2, width=640, height=480, "
            "framerate={ 30/888888888888888888888888888888888888888888888888881, 15/1 }",
            { Fixed(640, 480, 15) } },
        // A rate of 0 (variable) or one no camera sends is not offered: such a 640 x 480 mode
        // cannot become the default, nor win over a real rate of its size.
        TCapsCase { "ZeroAndAbsurdRatesLeftOut",
            "video/x-raw, format=YUY2, width=640, height=480, framerate={ 0/1, 1000000/1, 2147483647/1 }; "
            "video/x-raw, format=YUY2, width=320, height=240, framerate={ 0/1, 30/1, 1001/1 }; "
            "image/jpeg, width=1280, height=720, framerate=0/1",
            { Fixed(320, 240, 30) } },
        TCapsCase { "RangeOfZeroOnly",
            "video/x-raw, format=YUY2, width=640, height=480, framerate=[ 0/1, 0/1 ]", {} },
        // A range above the common rates gives its highest believable rate, within its bounds.
        TCapsCase { "RangeAboveTheCommonRates",
            "video/x-raw, format=YUY2, width=640, height=480, framerate=[ 120/1, 2147483647/1 ]",
            { { 640, 480, MaxModeRate, 120, AnyRate } } },
        TCapsCase { "RangeAboveMaxModeRate",
            "video/x-raw, format=YUY2, width=640, height=480, framerate=[ 2000/1, 2147483647/1 ]", {} },
        // No rate named at all: the device's own, rate 0.
        TCapsCase {
            "NoRateNamed", "video/x-raw, format=YUY2, width=640, height=480", { Fixed(640, 480, 0) } },
        TCapsCase { "NoCaps", "EMPTY", {} }),
    [](testing::TestParamInfo<TCapsCase> const& Info) { return std::string(Info.param.Name); });

TEST(CapsForModeTest, AsksForRawOrJpegAtExactlyTheModesSizeAndRate)
{
    EnsureGstInitialized();
    struct TCase {
        TVideoCaptureSetting Mode;
        int Numerator, Denominator;
    };
    for (TCase const& Case :
        { TCase { Fixed(1280, 720, 30), 30, 1 }, TCase { Fixed(640, 480, 30000.0 / 1001.0), 30000, 1001 },
            TCase { Fixed(160, 120, 7.5), 15, 2 } }) {
        TGstCapsRef Caps = CapsForMode(Case.Mode);
        ASSERT_EQ(gst_caps_get_size(Caps.get()), 2u);
        for (guint Index = 0; Index < 2; ++Index) {
            GstStructure const* Structure = gst_caps_get_structure(Caps.get(), Index);
            EXPECT_STREQ(gst_structure_get_name(Structure), Index == 0 ? "video/x-raw" : "image/jpeg");
            int Width = 0, Height = 0, Numerator = 0, Denominator = 0;
            ASSERT_TRUE(gst_structure_get_int(Structure, "width", &Width));
            ASSERT_TRUE(gst_structure_get_int(Structure, "height", &Height));
            ASSERT_TRUE(gst_structure_get_fraction(Structure, "framerate", &Numerator, &Denominator));
            EXPECT_EQ(Width, Case.Mode.Width);
            EXPECT_EQ(Height, Case.Mode.Height);
            EXPECT_EQ(Numerator, Case.Numerator);
            EXPECT_EQ(Denominator, Case.Denominator);
        }
    }
}

TEST(CapsForModeTest, EveryModeReadFromCapsIsAcceptedByThoseCaps)
{
    EnsureGstInitialized();
    TGstCapsRef Device(
        gst_caps_from_string("video/x-raw, format=YUY2, width=640, height=480, framerate={ 30/1, 15/1 }; "
                             "image/jpeg, width=1280, height=720, framerate={ 30000/1001, 25/1 }; "
                             "video/x-raw, format=YUY2, width=320, height=240, framerate=[ 1/1, 30/1 ]"));
    std::vector<TVideoCaptureSetting> const Modes = ModesFromCaps(Device.get());
    ASSERT_EQ(Modes.size(), 8u); // the range gives 30, 25, 24 and 15
    for (TVideoCaptureSetting const& Mode : Modes) {
        TGstCapsRef Asked = CapsForMode(Mode);
        EXPECT_TRUE(gst_caps_can_intersect(Asked.get(), Device.get()))
            << Mode.Width << "x" << Mode.Height << "@" << Mode.FrameRate;
    }
}

} // namespace
} // namespace Zelvane
