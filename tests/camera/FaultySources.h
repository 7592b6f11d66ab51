#pragma once

// Camera sources that misbehave the way real devices do, built from GStreamer's own elements, for
// the camera's fault tests: a device that is busy, one that hangs in a state change, one that
// refuses the mode asked for, and a scripted stream (appsrc) that stalls, breaks, ends, changes
// its size or sends frames that cannot be read.

#include "backends/gstreamer/GstCameraSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Zelvane {

// The only mode the faulty sources offer.
TVideoCaptureSetting FaultyMode();

// A state change that fails with GStreamer's "busy" error, or blocks until Release(). Made with
// std::make_shared: the bins it is given to keep it alive, since a stop left to finish on a thread
// of its own can still change their state after the test has ended.
class TStateFault : public std::enable_shared_from_this<TStateFault> {
public:
    GstStateChange FailOn = static_cast<GstStateChange>(0);
    GstStateChange BlockOn = static_cast<GstStateChange>(0);

    // Lets a blocked state change go on (and every later one pass).
    void Release();
    // Waits (bounded) until the element is back in NULL after Release(); false if it is not.
    bool WaitUntilBackToNull();
    std::atomic<int> Blocked { 0 }; // state changes that have blocked so far

    // Called by the element on the thread that changes its state: false to fail the change.
    bool Enter(GstElement* Element, GstStateChange Transition);
    void Left(GstStateChange Transition);

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FReleased = false;
    bool FBackToNull = false;
};

// A live test picture (videotestsrc at FaultyMode) inside a bin whose state changes go through
// Fault (which must be owned by a std::shared_ptr).
class TStateFaultSource final : public IGstCameraSource {
public:
    explicit TStateFaultSource(TStateFault& Fault)
        : FFault(Fault)
    {
    }
    void SelectKind(TCameraKind) override { }
    std::vector<TVideoCaptureSetting> const& Modes() override;
    TGstElementRef CreateElement(TVideoCaptureSetting const& Setting) override;
    std::string Name() const override { return "Faulty camera"; }

private:
    TStateFault& FFault;
};

// A live test picture whose caps are fixed at Width x Height whatever mode is asked for.
class TFixedSizeSource final : public IGstCameraSource {
public:
    TFixedSizeSource(int Width, int Height)
        : FWidth(Width)
        , FHeight(Height)
    {
    }
    void SelectKind(TCameraKind) override { }
    std::vector<TVideoCaptureSetting> const& Modes() override;
    TGstElementRef CreateElement(TVideoCaptureSetting const& Setting) override;
    std::string Name() const override { return "Faulty camera"; }

private:
    int FWidth, FHeight;
};

// What a scripted stream does once it has sent its good frames.
enum class TStreamFault {
    None, // goes on sending good frames
    Stall, // sends nothing more, without ending the stream
    Vanish, // posts the read error of an unplugged device and sends nothing more
    Removed, // sends nothing more, without an error, and its device watch says it was removed (a
             // PipeWire node destroyed)
    EndOfStream, // ends the stream
    RawSizeChange, // goes on at 640 x 480 (raw, against the mode asked for)
    JpegSizeChange, // goes on at 640 x 480 (JPEG whose caps still say the mode asked for)
    Unreadable, // goes on with frames whose buffers cannot be mapped for reading
    SomeUnreadable, // goes on with every third frame unreadable
    UnreadableRuns, // goes on with runs of one unreadable frame fewer than the camera's limit, two good
                    // frames between runs
    Pause, // sends nothing for PauseLength, then goes on sending good frames
};

// How long a Pause lasts: well over the camera's pull timeout, so the capture thread finds the
// appsink empty and looks at its stall clock, and well under its stall timeout.
inline constexpr std::chrono::milliseconds PauseLength { 500 };

// An appsrc fed on its own streaming thread, at most one frame every FrameInterval (about 50 a
// second), with GoodFrames frames at FaultyMode and then Fault. Jpeg sends JPEG instead of raw BGRA.
class TScriptedSource final : public IGstCameraSource {
public:
    // The time the source waits before each frame.
    static constexpr std::chrono::milliseconds FrameInterval { 20 };

    TScriptedSource(int GoodFrames, TStreamFault Fault);
    void SelectKind(TCameraKind) override { }
    std::vector<TVideoCaptureSetting> const& Modes() override;
    TGstElementRef CreateElement(TVideoCaptureSetting const& Setting) override;
    std::string Name() const override { return "Faulty camera"; }
    // Says the device was removed once the good frames are sent, when the fault is Removed.
    std::unique_ptr<IGstDeviceWatch> WatchSelected() override;

    std::atomic<int> Sent { 0 }; // frames pushed into the current stream

    // Called on the appsrc's streaming thread when it wants a frame.
    void Feed(GstElement* AppSrc);

private:
    bool Jpeg() const { return FFault == TStreamFault::JpegSizeChange; }
    TGstBufferRef Frame(int Width, int Height);
    // A frame at FaultyMode whose memory can be neither mapped nor copied.
    static TGstBufferRef UnreadableFrame();
    // Waits PauseLength on the streaming thread, or until the stream is being stopped.
    static void PauseUnlessStopped(GstElement* AppSrc);

    int FGoodFrames;
    TStreamFault FFault;
    std::vector<std::uint8_t> FJpegSmall, FJpegLarge;
};

// How a TShortBufferSource's buffers fall short of their caps (640 x 480 YUY2, 1280 bytes a row).
enum class TShortBuffer {
    NoMeta, // the bytes of a 320 x 240 picture and no video meta: the caps alone give the layout
    MetaOfTheCaps, // the same bytes with a video meta claiming the caps' size and stride, as
                   // pipewiresrc attaches one
    MetaOfTheSmallerPicture, // the same bytes with a video meta of the 320 x 240 picture they hold
    StrideBelowARow, // stride x height bytes, with a video meta whose stride is half a row
    NegativeStride, // the 320 x 240 picture's bytes, with a video meta of the caps whose rows run
                    // backwards from the last 1280 bytes
};

// A live camera whose caps say 640 x 480 YUY2 (its only mode) but whose buffers hold fewer bytes
// than those rows need, as a PipeWire node that sends a smaller picture than it negotiated. Each
// buffer's bytes end at an inaccessible page (TGuardedBytes): a read past them stops the test.
class TShortBufferSource final : public IGstCameraSource {
public:
    explicit TShortBufferSource(TShortBuffer Kind)
        : FKind(Kind)
    {
    }
    void SelectKind(TCameraKind) override { }
    std::vector<TVideoCaptureSetting> const& Modes() override;
    TGstElementRef CreateElement(TVideoCaptureSetting const& Setting) override;
    std::string Name() const override { return "Short camera"; }

    std::atomic<int> Sent { 0 }; // frames pushed into the current stream

    // Called on the appsrc's streaming thread when it wants a frame.
    void Feed(GstElement* AppSrc);

private:
    TShortBuffer FKind;
};

} // namespace Zelvane
