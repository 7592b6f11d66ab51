#include "backends/gstreamer/GstCapsModes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Zelvane {

namespace {

struct TRate {
    double Value = 0;
    double Min = 0;
    double Max = 0;
};

struct TSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// The sizes and rates offered from a range: the ones cameras and screens commonly use.
constexpr TSize CommonSizes[] = { { 320, 240 }, { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1280, 720 },
    { 1280, 960 }, { 1600, 1200 }, { 1920, 1080 }, { 2560, 1440 }, { 3840, 2160 } };
constexpr double CommonRates[] = { 60, 30, 25, 24, 15 };

double FractionToDouble(GValue const* Fraction)
{
    gdouble Result = 0;
    gst_util_fraction_to_double(
        gst_value_get_fraction_numerator(Fraction), gst_value_get_fraction_denominator(Fraction), &Result);
    return Result;
}

// A number a rate bound can be: caps text with an overflowing fraction gives infinite or negative
// ones.
bool Sane(double Rate)
{
    return std::isfinite(Rate) && Rate >= 0;
}

// A rate a mode is offered at: above 0 (0/1 is GStreamer's "variable", which says nothing of the
// rate a camera sends, and the default mode needs a rate) and at most MaxModeRate.
bool Offered(double Rate)
{
    return std::isfinite(Rate) && Rate > 0 && Rate <= MaxModeRate;
}

// Every rate a framerate field offers: fixed values and ranges, also inside lists.
void CollectRates(GValue const* Value, std::vector<TRate>& Rates)
{
    if (GST_VALUE_HOLDS_FRACTION(Value)) {
        double const Rate = FractionToDouble(Value);
        if (Offered(Rate)) {
            Rates.push_back({ Rate, Rate, Rate });
        }
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(Value)) {
        double const Min = FractionToDouble(gst_value_get_fraction_range_min(Value));
        double const Max = FractionToDouble(gst_value_get_fraction_range_max(Value));
        if (!Sane(Min) || !Sane(Max) || Min > Max) {
            return;
        }
        bool Any = false;
        for (double const Rate : CommonRates) {
            if (Rate >= Min && Rate <= Max) {
                Rates.push_back({ Rate, Min, Max });
                Any = true;
            }
        }
        // None common: the highest rate of the range that is offered at all.
        double const Highest = std::min(Max, MaxModeRate);
        if (!Any && Offered(Highest) && Highest >= Min) {
            Rates.push_back({ Highest, Min, Max });
        }
    } else if (GST_VALUE_HOLDS_LIST(Value) || GST_VALUE_HOLDS_ARRAY(Value)) {
        guint const Count
            = GST_VALUE_HOLDS_LIST(Value) ? gst_value_list_get_size(Value) : gst_value_array_get_size(Value);
        for (guint I = 0; I < Count; ++I) {
            CollectRates(GST_VALUE_HOLDS_LIST(Value) ? gst_value_list_get_value(Value, I)
                                                     : gst_value_array_get_value(Value, I),
                Rates);
        }
    }
}

// Every fixed value of an integer field (a plain integer or a list of them); ranges give none.
std::vector<std::int32_t> FixedInts(GValue const* Value)
{
    std::vector<std::int32_t> Result;
    if (Value == nullptr) {
        return Result;
    }
    if (G_VALUE_HOLDS_INT(Value)) {
        Result.push_back(g_value_get_int(Value));
    } else if (GST_VALUE_HOLDS_LIST(Value)) {
        for (guint I = 0; I < gst_value_list_get_size(Value); ++I) {
            GValue const* Item = gst_value_list_get_value(Value, I);
            if (G_VALUE_HOLDS_INT(Item)) {
                Result.push_back(g_value_get_int(Item));
            }
        }
    }
    return Result;
}

// True when an integer field holds a range (also inside a list): its sizes are not all spelt out.
bool HoldsRange(GValue const* Value)
{
    if (GST_VALUE_HOLDS_INT_RANGE(Value)) {
        return true;
    }
    if (GST_VALUE_HOLDS_LIST(Value)) {
        for (guint I = 0; I < gst_value_list_get_size(Value); ++I) {
            if (HoldsRange(gst_value_list_get_value(Value, I))) {
                return true;
            }
        }
    }
    return false;
}

// True when an integer field (a value, a range with its step, or a list of them) admits Side.
bool Admits(GValue const* Value, std::int32_t Side)
{
    GValue Candidate = G_VALUE_INIT;
    g_value_init(&Candidate, G_TYPE_INT);
    g_value_set_int(&Candidate, Side);
    bool const Admitted = gst_value_intersect(nullptr, &Candidate, Value);
    g_value_unset(&Candidate);
    return Admitted;
}

// The sizes a structure offers: every pair of its fixed widths and heights, or, when either is
// a range, the common sizes inside both.
std::vector<TSize> SizesOf(GstStructure const* Structure)
{
    std::vector<TSize> Sizes;
    GValue const* Width = gst_structure_get_value(Structure, "width");
    GValue const* Height = gst_structure_get_value(Structure, "height");
    if (Width == nullptr || Height == nullptr) {
        return Sizes;
    }
    if (HoldsRange(Width) || HoldsRange(Height)) {
        for (TSize const Size : CommonSizes) {
            if (Admits(Width, Size.Width) && Admits(Height, Size.Height)) {
                Sizes.push_back(Size);
            }
        }
        return Sizes;
    }
    for (std::int32_t const W : FixedInts(Width)) {
        for (std::int32_t const H : FixedInts(Height)) {
            Sizes.push_back({ W, H });
        }
    }
    return Sizes;
}

bool IsSystemMemory(GstCapsFeatures const* Features)
{
    return Features == nullptr || gst_caps_features_is_any(Features)
        || gst_caps_features_is_equal(Features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY);
}

bool Fits(std::int32_t Side)
{
    return Side > 0 && Side < MaxBitmapSize;
}

} // namespace

std::vector<TVideoCaptureSetting> ModesFromCaps(GstCaps const* Caps)
{
    std::vector<TVideoCaptureSetting> Modes;
    if (Caps == nullptr || gst_caps_is_any(Caps)) {
        return Modes;
    }
    for (guint Index = 0; Index < gst_caps_get_size(Caps); ++Index) {
        GstStructure const* Structure = gst_caps_get_structure(Caps, Index);
        if (!gst_structure_has_name(Structure, "video/x-raw")
            && !gst_structure_has_name(Structure, "image/jpeg")) {
            continue;
        }
        if (!IsSystemMemory(gst_caps_get_features(Caps, Index))) {
            continue;
        }
        std::vector<TRate> Rates;
        if (GValue const* Framerate = gst_structure_get_value(Structure, "framerate")) {
            CollectRates(Framerate, Rates);
        } else {
            Rates.push_back({}); // no rate given: the device's own (0, variable)
        }
        for (TSize const Size : SizesOf(Structure)) {
            std::int32_t const Width = Size.Width;
            std::int32_t const Height = Size.Height;
            if (!Fits(Width) || !Fits(Height)) {
                continue;
            }
            for (TRate const& Rate : Rates) {
                bool const Known
                    = std::any_of(Modes.begin(), Modes.end(), [&](TVideoCaptureSetting const& Mode) {
                          return Mode.Width == Width && Mode.Height == Height && Mode.FrameRate == Rate.Value;
                      });
                if (!Known) {
                    Modes.push_back({ Width, Height, Rate.Value, Rate.Min, Rate.Max });
                }
            }
        }
    }
    SortModes(Modes);
    return Modes;
}

void SortModes(std::vector<TVideoCaptureSetting>& Modes)
{
    std::stable_sort(
        Modes.begin(), Modes.end(), [](TVideoCaptureSetting const& A, TVideoCaptureSetting const& B) {
            std::int64_t const PixelsA = std::int64_t { A.Width } * A.Height;
            std::int64_t const PixelsB = std::int64_t { B.Width } * B.Height;
            if (PixelsA != PixelsB) {
                return PixelsA > PixelsB;
            }
            return A.FrameRate > B.FrameRate;
        });
}

TGstCapsRef CapsForMode(TVideoCaptureSetting const& Setting)
{
    TGstCapsRef Caps(gst_caps_new_empty());
    for (char const* Name : { "video/x-raw", "image/jpeg" }) {
        GstStructure* Structure = gst_structure_new(
            Name, "width", G_TYPE_INT, Setting.Width, "height", G_TYPE_INT, Setting.Height, nullptr);
        if (Setting.FrameRate > 0) {
            gint Numerator = 0;
            gint Denominator = 1;
            gst_util_double_to_fraction(Setting.FrameRate, &Numerator, &Denominator);
            gst_structure_set(Structure, "framerate", GST_TYPE_FRACTION, Numerator, Denominator, nullptr);
        }
        gst_caps_append_structure(Caps.get(), Structure); // the caps take the structure
    }
    return Caps;
}

} // namespace Zelvane
