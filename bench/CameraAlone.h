#pragma once

// The built-in test camera without the program: its own source element (the scene, the ball,
// the cached JPEG frames, the clock wait and the time stamp) run into a sink of its own. What it
// costs the process is what zelvane-bench e2e subtracts to give the program's net figures; its
// JPEG frames written to files let other viewers decode the very frames the program decodes.

#include "backends/gstreamer/GstRef.h"

#include <cstdint>

namespace Zelvane {

// The test camera's source element at Width x Height @ Rate, raw YUY2 or JPEG, into a fakesink,
// from construction to destruction.
class TCameraAlone {
public:
    TCameraAlone(std::int32_t Width, std::int32_t Height, double Rate, bool Jpeg);

    // False when the pipeline could not be built or started.
    bool Running() const { return FRunning; }

private:
    TGstPipelineRef FPipeline;
    bool FRunning = false;
};

// zelvane-bench jpeg-frames DIR [WxH]: writes the test camera's cycle of JPEG frames of that
// size (1920x1080 unless given) as DIR/frame00.jpg, frame01.jpg, ...; the exit status for main.
int WriteCameraJpegFrames(int Argc, char** Argv);

} // namespace Zelvane
