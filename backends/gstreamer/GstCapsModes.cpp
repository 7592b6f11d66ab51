#include "backends/gstreamer/GstCapsModes.h"

#include <algorithm>
#include <cstdint>

namespace Zelvane {

namespace {

struct TRate {
    double Value = 0;
    double Min = 0;
    double Max = 0;
};

double FractionToDouble(GValue const* Fraction)
{
    gdouble Result = 0;
    gst_util_fraction_to_double(gst_value_get_fraction_numerator(Fraction),
        gst_value_get_fraction_denominator(Fraction), &Result);
    return Result;
}

// Every rate a framerate field offers: fixed values and ranges, also inside lists.
void CollectRates(GValue const* Value, std::vector<TRate>& Rates)
{
    if (GST_VALUE_HOLDS_FRACTION(Value)) {
        double const Rate = FractionToDouble(Value);
        Rates.push_back({Rate, Rate, Rate});
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(Value)) {
        double const Min = FractionToDouble(gst_value_get_fraction_range_min(Value));
        double const Max = FractionToDouble(gst_value_get_fraction_range_max(Value));
        Rates.push_back({Max, Min, Max});
    } else if (GST_VALUE_HOLDS_LIST(Value) || GST_VALUE_HOLDS_ARRAY(Value)) {
        guint const Count = GST_VALUE_HOLDS_LIST(Value) ? gst_value_list_get_size(Value) : gst_value_array_get_size(Value);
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

bool IsSystemMemory(GstCapsFeatures const* Features)
{
    return Features == nullptr || gst_caps_features_is_any(Features)
        || gst_caps_features_is_equal(Features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY);
}

bool Fits(std::int32_t Side) { return Side > 0 && Side < MaxBitmapSize; }

} // namespace

std::vector<TVideoCaptureSetting> ModesFromCaps(GstCaps const* Caps)
{
    std::vector<TVideoCaptureSetting> Modes;
    if (Caps == nullptr || gst_caps_is_any(Caps)) {
        return Modes;
    }
    for (guint Index = 0; Index < gst_caps_get_size(Caps); ++Index) {
        GstStructure const* Structure = gst_caps_get_structure(Caps, Index);
        if (!gst_structure_has_name(Structure, "video/x-raw") && !gst_structure_has_name(Structure, "image/jpeg")) {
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
        for (std::int32_t const Width : FixedInts(gst_structure_get_value(Structure, "width"))) {
            for (std::int32_t const Height : FixedInts(gst_structure_get_value(Structure, "height"))) {
                if (!Fits(Width) || !Fits(Height)) {
                    continue;
                }
                for (TRate const& Rate : Rates) {
                    bool const Known = std::any_of(Modes.begin(), Modes.end(), [&](TVideoCaptureSetting const& Mode) {
                        return Mode.Width == Width && Mode.Height == Height && Mode.FrameRate == Rate.Value;
                    });
                    if (!Known) {
                        Modes.push_back({Width, Height, Rate.Value, Rate.Min, Rate.Max});
                    }
                }
            }
        }
    }
    SortModes(Modes);
    return Modes;
}

void SortModes(std::vector<TVideoCaptureSetting>& Modes)
{
    std::stable_sort(Modes.begin(), Modes.end(), [](TVideoCaptureSetting const& A, TVideoCaptureSetting const& B) {
        std::int64_t const PixelsA = std::int64_t{A.Width} * A.Height;
        std::int64_t const PixelsB = std::int64_t{B.Width} * B.Height;
        if (PixelsA != PixelsB) {
            return PixelsA > PixelsB;
        }
        return A.FrameRate > B.FrameRate;
    });
}

TGstCapsRef CapsForMode(TVideoCaptureSetting const& Setting)
{
    TGstCapsRef Caps(gst_caps_new_empty());
    for (char const* Name : {"video/x-raw", "image/jpeg"}) {
        GstStructure* Structure = gst_structure_new(Name, "width", G_TYPE_INT, Setting.Width, "height",
            G_TYPE_INT, Setting.Height, nullptr);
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
