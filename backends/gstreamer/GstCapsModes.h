#pragma once

// Capture modes and GStreamer caps: the modes a device's caps offer, and the caps that ask a
// source for one mode.

#include "backends/gstreamer/GstRef.h"
#include "platform/Types.h"

#include <cstdint>
#include <vector>

namespace Zelvane {

// The largest bitmap side the drawing layer takes: modes this wide or tall are not offered.
inline constexpr std::int32_t MaxBitmapSize = 8192;

// The highest frame rate a mode is offered at: a camera that says more is not believed.
inline constexpr double MaxModeRate = 1000;

// The modes of raw video and MJPEG structures of Caps, one per size and frame rate whatever the
// pixel format, without sizes of MaxBitmapSize or more, in the order of SortModes. A listed rate
// gives one mode per value; a rate range gives one mode per common rate inside it (60, 30, 25, 24,
// 15), or one at its highest rate up to MaxModeRate when none is, with its bounds as MinFrameRate
// and MaxFrameRate. A rate of 0 (variable), above MaxModeRate or not a number gives no mode; a
// structure that names no rate at all gives its sizes at rate 0, the device's own. A size range
// (with its step) gives the common sizes inside it, from 320 x 240 to 3840 x 2160.
std::vector<TVideoCaptureSetting> ModesFromCaps(GstCaps const* Caps);

// Orders by pixel count, largest first, then frame rate, highest first; stable otherwise.
void SortModes(std::vector<TVideoCaptureSetting>& Modes);

// "video/x-raw,width=W,height=H,framerate=F; image/jpeg,width=W,height=H,framerate=F" for the
// mode, so the source may deliver either; F is the closest fraction to Setting.FrameRate, left out
// when the rate is not above 0.
TGstCapsRef CapsForMode(TVideoCaptureSetting const& Setting);

} // namespace Zelvane
