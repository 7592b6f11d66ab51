// The end-to-end benchmark. The real form runs on the Qt platform (offscreen when there is no
// display) with the built-in test camera in snake view. Each frame is followed from the moment it
// leaves the camera's source (its stamp) to the end of the first paint of the window after the
// form's pass over it. All cases run in one event loop, one after the other, driven by a timer:
// a warm-up, the measured window, and a short tail in which frames made inside the window can
// still be painted.
//   summary e2e <W>x<H>@<fps> <raw|jpeg> shown_fps=<x> camera_fps=<y> latency_ms_p50=<a> latency_ms_p99=<b>
// Before each summary a line splits the median latency into its stages: source to frame-ready
// handler (decoding, the pipeline, the capture thread), the hand-off (conversion and the pass on
// the main thread), and pass to the end of the paint.

#include "bench/EndToEnd.h"

#include "backends/gstreamer/GstCameraFactory.h"
#include "backends/qt/QtPlatform.h"
#include "main_form/Zelvane_main_form.h"
#include "platform/CameraBackend.h"
#include "platform/WindowHost.h"
#include "toolkit/Application.h"
#include "toolkit/HandOff.h"
#include "toolkit/Timer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Zelvane {

namespace {

struct TE2eCase {
    std::int32_t Width;
    std::int32_t Height;
    double Rate;
    bool Jpeg;
};
constexpr TE2eCase Cases[] = { { 640, 480, 30, false }, { 1280, 720, 60, false }, { 1920, 1080, 30, true },
    { 2560, 1440, 30, false } };

// The window's drawing area: a desktop window of a common size, not the whole screen.
constexpr std::int32_t ClientWidth = 1280;
constexpr std::int32_t ClientHeight = 720;
constexpr double WarmUpSeconds = 1.0;
constexpr double TailSeconds = 0.3;
constexpr std::int32_t TickMs = 20;

std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Percentile(std::vector<double> Values, double Fraction)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    return Values[static_cast<std::size_t>(Fraction * static_cast<double>(Values.size() - 1) + 0.5)];
}

// One frame's way, in steady-clock nanoseconds.
struct TFrameTimes {
    std::int64_t Source = 0; // left the camera's source
    std::int64_t Handler = 0; // the frame-ready handler began (capture thread)
    std::int64_t PassStart = 0; // the hand-off began on the main thread
    std::int64_t PassEnd = 0; // the form's pass ended
};

class TEndToEnd {
public:
    TEndToEnd(TQtPlatform& Platform, double Seconds)
        : FPlatform(Platform)
        , FSeconds(Seconds)
        , FTimer(&FApp)
    {
        FTimer.SetInterval(TickMs);
        FTimer.OnTimer = [this](TObject*) { Tick(); };
    }

    int Run()
    {
        FTimer.SetEnabled(true);
        FPlatform.RunEventLoop();
        return FFailed ? 1 : 0;
    }

private:
    void Tick()
    {
        if (!FForm) {
            if (FCase == std::size(Cases)) {
                FTimer.SetEnabled(false);
                FPlatform.Quit();
                return;
            }
            StartCase(Cases[FCase]);
            return;
        }
        std::int64_t const Now = SteadyNanoseconds();
        if (!FMeasuring && FWindowStart == 0 && Now >= FCaseStart + Seconds(WarmUpSeconds)) {
            FWindowStart = Now;
            FMadeAtStart = GstTestCameraFramesMade();
            FMeasuring = true;
        } else if (FMeasuring && Now >= FWindowStart + Seconds(FSeconds)) {
            FWindowEnd = Now;
            FMadeAtEnd = GstTestCameraFramesMade();
            FMeasuring = false;
        } else if (FWindowEnd != 0 && Now >= FWindowEnd + Seconds(TailSeconds)) {
            EndCase(Cases[FCase]);
            ++FCase;
        }
    }

    static std::int64_t Seconds(double Value) { return static_cast<std::int64_t>(Value * 1e9); }

    void StartCase(TE2eCase const& Case)
    {
        // Each case names its format, whatever a webcam would send in that mode.
        FPlatform.CameraFactory = [Jpeg = Case.Jpeg] {
            return CreateGstTestCamera(Jpeg ? TTestCameraFrames::Jpeg : TTestCameraFrames::Raw);
        };
        FShown.clear();
        FMeasuring = false;
        FWindowStart = FWindowEnd = 0;
        FPending = {};
        FLastShownSource = 0;
        FForm = std::make_unique<TZelvaneMainForm>(&FApp);
        TZelvaneMainForm& Form = *FForm;
        Form.Show();
        Form.Host().SetClientSize(ClientWidth, ClientHeight);
        Form.SnakeVision = true;
        TVideoCaptureSetting Mode { Case.Width, Case.Height };
        Mode.SetFrameRate(Case.Rate);
        Form.CameraComponent->InternalSetCaptureSetting(Mode);
        // The form's own frame-ready handler, run inside a hand-off of the bench's that notes the
        // frame's times around it; the handler's own hand-off then runs directly. The frame noted
        // as pending is the one the next paint shows.
        Form.CameraComponent->OnSampleBufferReady = [this, &Form](TObject* Sender, std::int64_t Time) {
            TFrameTimes Times;
            Times.Handler = SteadyNanoseconds();
            Times.Source = Form.CameraComponent->Backend().FrameSourceTime();
            Synchronize([&] {
                Times.PassStart = SteadyNanoseconds();
                Form.CameraComponentSampleBufferReady(Sender, Time);
                Times.PassEnd = SteadyNanoseconds();
                FPending = Times;
            });
        };
        Form.Host().OnPainted = [this] { Painted(); };
        Form.CameraComponent->SetActive(true);
        if (!Form.CameraComponent->Active()) {
            std::fprintf(stderr, "zelvane-bench e2e: the test camera did not start at %dx%d\n", Case.Width,
                Case.Height);
            FFailed = true;
        }
        Form.GetCameraRectSize();
        FCaseStart = SteadyNanoseconds();
    }

    void Painted()
    {
        if (FPending.Source == 0 || FPending.Source == FLastShownSource)
            return;
        FLastShownSource = FPending.Source;
        // Frames that left the source inside the measured window count, wherever their paint falls.
        if (FWindowStart != 0 && FPending.Source >= FWindowStart
            && (FWindowEnd == 0 || FPending.Source < FWindowEnd)) {
            FShown.push_back(FPending);
            FShownEnds.push_back(SteadyNanoseconds());
        }
    }

    void EndCase(TE2eCase const& Case)
    {
        FForm->CameraComponent->SetActive(false);
        FForm->Host().OnPainted = nullptr;
        FForm.reset();
        double const Window = static_cast<double>(FWindowEnd - FWindowStart) / 1e9;
        std::vector<double> Latency, ToHandler, HandOff, ToPaint;
        for (std::size_t Index = 0; Index < FShown.size(); ++Index) {
            TFrameTimes const& Times = FShown[Index];
            Latency.push_back(static_cast<double>(FShownEnds[Index] - Times.Source) / 1e6);
            ToHandler.push_back(static_cast<double>(Times.Handler - Times.Source) / 1e6);
            HandOff.push_back(static_cast<double>(Times.PassEnd - Times.PassStart) / 1e6);
            ToPaint.push_back(static_cast<double>(FShownEnds[Index] - Times.PassEnd) / 1e6);
        }
        FShownEnds.clear();
        std::string const Name = std::to_string(Case.Width) + "x" + std::to_string(Case.Height) + "@"
            + std::to_string(static_cast<int>(Case.Rate)) + " " + (Case.Jpeg ? "jpeg" : "raw");
        double const Made = static_cast<double>(FMadeAtEnd - FMadeAtStart);
        std::printf("e2e %s frames_made=%.0f frames_shown=%zu stages_ms_p50: source_to_handler=%.2f "
                    "convert_and_pass=%.2f pass_to_painted=%.2f\n",
            Name.c_str(), Made, FShown.size(), Percentile(ToHandler, 0.5), Percentile(HandOff, 0.5),
            Percentile(ToPaint, 0.5));
        std::printf("summary e2e %s shown_fps=%.2f camera_fps=%.2f latency_ms_p50=%.2f latency_ms_p99=%.2f\n",
            Name.c_str(), static_cast<double>(FShown.size()) / Window, Made / Window,
            Percentile(Latency, 0.5), Percentile(Latency, 0.99));
        std::fflush(stdout);
    }

    TQtPlatform& FPlatform;
    double FSeconds;
    TApplication FApp;
    TTimer FTimer;
    std::unique_ptr<TZelvaneMainForm> FForm;
    std::size_t FCase = 0;
    bool FFailed = false;

    std::int64_t FCaseStart = 0;
    std::int64_t FWindowStart = 0;
    std::int64_t FWindowEnd = 0;
    bool FMeasuring = false;
    std::uint64_t FMadeAtStart = 0;
    std::uint64_t FMadeAtEnd = 0;
    // Main thread only: the last pass's frame, and the frames shown.
    TFrameTimes FPending;
    std::int64_t FLastShownSource = 0;
    std::vector<TFrameTimes> FShown;
    std::vector<std::int64_t> FShownEnds;
};

} // namespace

int RunEndToEnd(int Argc, char** Argv, double Seconds)
{
    // Qt's offscreen platform paints into memory like a window system's backing store.
    char const* const Display = std::getenv("DISPLAY");
    char const* const Wayland = std::getenv("WAYLAND_DISPLAY");
    if ((Display == nullptr || *Display == '\0') && (Wayland == nullptr || *Wayland == '\0'))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TQtPlatform Platform(Argc > 0 ? Argv[0] : "zelvane-bench");
    int Status = 0;
    {
        TEndToEnd Bench(Platform, Seconds);
        Status = Bench.Run();
    }
    return Status;
}

} // namespace Zelvane
