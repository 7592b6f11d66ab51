// Fuzz target: a device's caps, as caps text, through the function that turns caps into modes.
// Whatever the text, the modes have sizes the drawing layer takes, believable rates inside their
// bounds, no duplicates, and the camera's order.

#include "backends/gstreamer/GstCapsModes.h"
#include "backends/gstreamer/GstInit.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Require(bool Holds, char const* What)
{
    if (!Holds) {
        std::fprintf(stderr, "caps fuzz: %s\n", What);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* Data, std::size_t Size)
{
    using namespace Zelvane;
    static bool const Initialized = (EnsureGstInitialized(), true);
    (void)Initialized;
    std::string const Text(reinterpret_cast<char const*>(Data), Size);
    TGstCapsRef Caps(gst_caps_from_string(Text.c_str()));
    if (!Caps) {
        return 0;
    }
    std::vector<TVideoCaptureSetting> const Modes = ModesFromCaps(Caps.get());
    std::vector<TVideoCaptureSetting> Sorted = Modes;
    SortModes(Sorted);
    Require(Sorted == Modes, "modes not in the camera's order");
    for (std::size_t Index = 0; Index < Modes.size(); ++Index) {
        TVideoCaptureSetting const& Mode = Modes[Index];
        Require(Mode.Width > 0 && Mode.Width < MaxBitmapSize, "width out of range");
        Require(Mode.Height > 0 && Mode.Height < MaxBitmapSize, "height out of range");
        Require(Mode.FrameRate == 0 || (Mode.FrameRate > 0 && Mode.FrameRate <= MaxModeRate),
            "rate neither the device's own (0) nor one a camera sends");
        Require(Mode.MinFrameRate <= Mode.FrameRate && Mode.FrameRate <= Mode.MaxFrameRate,
            "rate outside its bounds");
        for (std::size_t Other = 0; Other < Index; ++Other) {
            Require(Modes[Other].Width != Mode.Width || Modes[Other].Height != Mode.Height
                    || Modes[Other].FrameRate != Mode.FrameRate,
                "the same size and rate twice");
        }
    }
    return 0;
}
