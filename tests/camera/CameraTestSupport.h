#pragma once

// The camera tests run on the headless platform: the test thread is the main thread and pumps
// the calls that the capture thread hands to it.

#include "backends/gstreamer/GstCamera.h"
#include "backends/gstreamer/GstTestCamera.h"
#include "backends/headless/HeadlessPlatform.h"
#include "graphics/Bitmap.h"
#include "toolkit/HandOff.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Zelvane {

// A bound for waits that only fail when something hangs; never reached on a working camera.
inline constexpr std::chrono::seconds HangLimit { 20 };

// Pumps the main thread until Done() holds; false if HangLimit passed first.
inline bool PumpUntil(THeadlessPlatform& Platform, std::function<bool()> const& Done,
    std::chrono::milliseconds Limit = HangLimit)
{
    auto const Deadline = std::chrono::steady_clock::now() + Limit;
    while (!Done()) {
        if (std::chrono::steady_clock::now() >= Deadline) {
            return false;
        }
        Platform.ProcessPosted(std::chrono::milliseconds(10));
    }
    return true;
}

inline TVideoCaptureSetting Mode(std::int32_t Width, std::int32_t Height, double Rate)
{
    TVideoCaptureSetting Setting { Width, Height };
    Setting.SetFrameRate(Rate);
    return Setting;
}

// What the form does with each frame, recorded: the frame-ready handler hands the copy to the
// main thread (Synchronize) and waits; everything here is touched on the main thread only, except
// the counters of handler calls on the capture thread.
struct TFrameLog {
    int Frames = 0; // copies made on the main thread
    int EmptyCopies = 0; // hand-offs in which the copy gave nothing
    bool AllOpaque = true;
    bool MirrorMatches = true;
    TBitmap Last;
    std::vector<std::int32_t> Widths, Heights;
    std::vector<TFrameFormat> Formats; // as the frames reached the camera's sink
    std::vector<std::int64_t> Times;
    bool CheckMirror = false;

    std::atomic<int> HandlerCalls { 0 }; // frame-ready calls on the capture thread
    std::atomic<int> InsideHandler { 0 };
    std::atomic<bool> Overlapped { false }; // two frame-ready calls at once
};

// A test camera (as a webcam sends, or as the options say).
inline std::unique_ptr<TGstCamera> MakeTestCamera(TGstTestCameraOptions Options = {})
{
    return std::make_unique<TGstCamera>(std::make_unique<TGstTestSource>(Options));
}

// Installs the form-like frame handler on Camera, recording into Log.
inline void RecordFrames(TGstCamera& Camera, TFrameLog& Log)
{
    Camera.OnFrame = [&Camera, &Log](std::int64_t Time) {
        if (Log.InsideHandler.fetch_add(1) != 0) {
            Log.Overlapped = true;
        }
        ++Log.HandlerCalls;
        Synchronize([&Camera, &Log, Time] {
            TBitmap Frame;
            if (std::unique_ptr<ICameraFrame> Opened = Camera.OpenSampleBuffer(Frame, false)) {
                Log.Formats.push_back(Opened->Bands().Format());
                Opened->Bands().Finish();
            }
            if (Frame.IsEmpty()) {
                ++Log.EmptyCopies;
                return;
            }
            for (std::int32_t Y = 0; Y < Frame.Height() && Log.AllOpaque; ++Y) {
                for (std::int32_t X = 0; X < Frame.Width(); ++X) {
                    if ((Frame.Pixel(X, Y) >> 24) != 0xFF) {
                        Log.AllOpaque = false;
                        break;
                    }
                }
            }
            if (Log.CheckMirror) {
                TBitmap Mirrored;
                Camera.SampleBufferToBitmap(Mirrored, true);
                bool Matches = Mirrored.Width() == Frame.Width() && Mirrored.Height() == Frame.Height();
                for (std::int32_t Y = 0; Y < Frame.Height() && Matches; ++Y) {
                    for (std::int32_t X = 0; X < Frame.Width(); ++X) {
                        Matches = Matches && Mirrored.Pixel(X, Y) == Frame.Pixel(Frame.Width() - 1 - X, Y);
                    }
                }
                Log.MirrorMatches = Log.MirrorMatches && Matches;
            }
            ++Log.Frames;
            Log.Widths.push_back(Frame.Width());
            Log.Heights.push_back(Frame.Height());
            Log.Times.push_back(Time);
            Log.Last.Assign(Frame);
        });
        --Log.InsideHandler;
    };
}

} // namespace Zelvane
