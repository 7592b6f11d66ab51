#pragma once

// A camera other programs can use, fed with the pictures the window shows. On the desktop it is a
// PipeWire camera node (backends/pipewire/PwVirtualCamera); the headless platform records what
// it is given.

#include <string>

namespace Zelvane {

class TBitmap;

class IVirtualCamera {
public:
    virtual ~IVirtualCamera() = default;
    // Publishes the camera; false, with Error set to one phrase saying why, when it cannot be made
    // (no PipeWire running for this session).
    virtual bool Start(std::string& Error) = 0;
    // Ends the publication: the camera and its consumers' links go away. Also done by the
    // destructor.
    virtual void Stop() = 0;
    // Hands one picture (opaque BGRA, or grey: the motion picture), sent at its own size as a
    // frame of a stream of Rate frames a second; the picture is read before the call returns, and
    // not at all while nobody consumes. Called on the main thread.
    virtual void Send(TBitmap const& Picture, double Rate) = 0;
};

} // namespace Zelvane
