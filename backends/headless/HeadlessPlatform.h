#pragma once

// A platform without a display for tests: a virtual clock that fires timers deterministically,
// a window that keeps its geometry in memory and emulates the window system's answers, a screen
// whose orientation and scale tests set, a main-thread queue that tests pump, and cameras made by
// a factory that tests replace (by default a TFakeCamera). Resources and PNG decoding are the
// real ones (Qt, no display needed).

#include "platform/Platform.h"
#include "platform/Resources.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Zelvane {

class TFakeCamera;
class TFakeVirtualCamera;
class THeadlessWindowHost;

class THeadlessPlatform final : public IPlatform, IClock, ITimerHost, IMainThread, IScreen {
public:
    // Installs itself as the process's platform; the destructor uninstalls it.
    // Resources (not owned) serves ReadResource and DecodeImage; without it there are none.
    explicit THeadlessPlatform(IResources* Resources = nullptr);
    ~THeadlessPlatform() override;

    // --- the virtual clock ---
    // Moves time forward, firing every due timer tick in time order (ticks at the same instant in
    // the order the timers were enabled).
    void AdvanceMilliseconds(std::int64_t Milliseconds);
    std::int64_t NowMilliseconds() const { return FNowNs / 1'000'000; }

    // --- the main thread ---
    // Runs calls posted from other threads; with a timeout, waits up to it for the first one.
    // Returns how many ran.
    int ProcessPosted(std::chrono::milliseconds WaitForFirst = std::chrono::milliseconds(0));
    // How many posted calls wait to run (callable from any thread).
    std::size_t PendingPosted() const;

    // --- the screen and window system ---
    bool ScreenService = true;
    TScreenOrientation ScreenOrientation = TScreenOrientation::Landscape;
    float ScreenScale = 1.0f;
    std::int32_t ScreenWidth = 1920;
    std::int32_t ScreenHeight = 1080;
    // The window frame a bordered window adds around its client area.
    std::int32_t FrameWidth = 16;
    std::int32_t FrameHeight = 39;
    // What the emulated window system under-reports for a borderless maximised window (0: true).
    std::int32_t CaptionHeightValue = 0;
    std::int32_t WidthShortfallValue = 0;

    // The window of the last form created (nullptr once that window is destroyed).
    THeadlessWindowHost* Window() const { return FLastWindow; }

    // --- cameras, resources, errors ---
    // Makes the backend of each new camera component; by default a TFakeCamera without modes.
    std::function<std::unique_ptr<ICameraBackend>()> CameraFactory;
    // The last camera backend made, if it is a TFakeCamera (it lives as long as its component).
    TFakeCamera* LastCamera() const { return FLastCamera; }
    // Makes each virtual camera; by default a TFakeVirtualCamera (nullptr: the platform has none).
    std::function<std::unique_ptr<IVirtualCamera>()> VirtualCameraFactory;
    // The last virtual camera made, if it is a TFakeVirtualCamera (it lives as long as its owner).
    TFakeVirtualCamera* LastVirtualCamera() const { return FLastVirtualCamera; }
    // Where saved pictures go (PicturesFolder) and the wall clock's time (WallClockSeconds).
    std::filesystem::path PicturesFolderPath;
    std::int64_t WallClock = 1'800'000'000;
    // Called by EncodePng before it encodes, on the thread that encodes (a test holds it there).
    std::function<void()> BeforeEncode;
    // The message of every error box shown, in order.
    std::vector<std::string> ErrorBoxes;

    // IPlatform
    IClock& Clock() override { return *this; }
    ITimerHost& Timers() override { return *this; }
    IMainThread& MainThread() override { return *this; }
    IScreen& Screen() override { return *this; }
    std::unique_ptr<IWindowHost> CreateWindowHost(TForm& Form) override;
    std::unique_ptr<ICameraBackend> CreateCameraBackend() override;
    std::unique_ptr<IVirtualCamera> CreateVirtualCamera() override;
    std::optional<std::vector<std::byte>> ReadResource(std::string const& Path) override;
    bool DecodeImage(std::vector<std::byte> const& Data, TBitmap& Bitmap) override;
    bool EncodePng(TBitmap const& Bitmap, std::vector<std::byte>& Data) override;
    std::filesystem::path PicturesFolder() override { return PicturesFolderPath; }
    std::int64_t WallClockSeconds() const override { return WallClock; }
    std::int32_t CaptionHeight() const override { return CaptionHeightValue; }
    std::int32_t BorderlessMaximizedWidthShortfall() const override { return WidthShortfallValue; }
    // Runs posted calls until Quit(); timers do not run by themselves (use AdvanceMilliseconds).
    void RunEventLoop() override;
    void Quit() override;
    void ShowErrorBox(std::string const& Message) override { ErrorBoxes.push_back(Message); }

    // IClock
    std::int64_t NowNanoseconds() const override { return FNowNs; }
    // ITimerHost
    void TimerChanged(TTimer& Timer) override;
    // IMainThread
    bool IsMainThread() const override { return std::this_thread::get_id() == FMainThread; }
    void Post(std::function<void()> Call) override;
    // IScreen
    bool HasScreenService() const override { return ScreenService; }
    TScreenOrientation Orientation() const override { return ScreenOrientation; }
    float Scale() const override { return ScreenScale; }
    std::int32_t Width() const override { return ScreenWidth; }
    std::int32_t Height() const override { return ScreenHeight; }
    std::int64_t LargestScreenPixels() const override
    {
        return static_cast<std::int64_t>(std::llround(ScreenWidth * ScreenScale))
            * std::llround(ScreenHeight * ScreenScale);
    }

private:
    friend class THeadlessWindowHost;
    void WindowDestroyed(THeadlessWindowHost* Window);

    struct TScheduled {
        std::int64_t DueNs;
        std::uint64_t Order;
    };
    std::int64_t FNowNs = 1'000'000'000;
    std::uint64_t FNextOrder = 0;
    std::map<TTimer*, TScheduled> FTimers;
    std::thread::id FMainThread;
    mutable std::mutex FPostedLock;
    std::condition_variable FPostedSignal;
    std::deque<std::function<void()>> FPosted;
    bool FQuit = false;
    THeadlessWindowHost* FLastWindow = nullptr;
    TFakeCamera* FLastCamera = nullptr;
    TFakeVirtualCamera* FLastVirtualCamera = nullptr;
    IResources* FResources = nullptr;
};

} // namespace Zelvane
