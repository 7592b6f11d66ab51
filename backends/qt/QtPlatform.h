#pragma once

// The desktop platform on Qt Widgets: the QApplication, the event loop, timers on QTimer, the
// main thread's queue, the primary screen, embedded resources, the error box, windows drawn by
// Qt, and GStreamer cameras. This header is toolkit-free so that the entry point can include it.

#include "platform/Platform.h"

#include <array>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QApplication;
class QTimer;

namespace Zelvane {

class TQtPlatform final : public IPlatform, IClock, ITimerHost, IMainThread, IScreen {
public:
    // Creates the QApplication (which needs a display) and installs this as the process's
    // platform; the destructor uninstalls it. Qt is given the program's name alone: the program
    // takes no command-line options, so none of Qt's (-qwindowtitle, -qwindowgeometry, ...)
    // can change the window.
    explicit TQtPlatform(char const* ProgramName);
    ~TQtPlatform() override;
    TQtPlatform(TQtPlatform const&) = delete;
    TQtPlatform& operator=(TQtPlatform const&) = delete;

    // IPlatform
    IClock& Clock() override { return *this; }
    ITimerHost& Timers() override { return *this; }
    IMainThread& MainThread() override { return *this; }
    IScreen& Screen() override { return *this; }
    std::unique_ptr<IWindowHost> CreateWindowHost(TForm& Form) override;
    // CameraFactory's camera; whoever composes the program chooses the camera backend.
    std::unique_ptr<ICameraBackend> CreateCameraBackend() override;
    std::function<std::unique_ptr<ICameraBackend>()> CameraFactory;
    // VirtualCameraFactory's virtual camera; none without one.
    std::unique_ptr<IVirtualCamera> CreateVirtualCamera() override;
    std::function<std::unique_ptr<IVirtualCamera>()> VirtualCameraFactory;
    std::optional<std::vector<std::byte>> ReadResource(std::string const& Path) override;
    bool DecodeImage(std::vector<std::byte> const& Data, TBitmap& Bitmap) override;
    bool EncodePng(TBitmap const& Bitmap, std::vector<std::byte>& Data) override;
    // XDG_PICTURES_DIR, else the user-dirs.dirs entry, else ~/Pictures (platform/PictureFile).
    std::filesystem::path PicturesFolder() override;
    std::int64_t WallClockSeconds() const override;
    // Qt reports a window's client area truly, also borderless and maximised.
    std::int32_t CaptionHeight() const override { return 0; }
    std::int32_t BorderlessMaximizedWidthShortfall() const override { return 0; }
    // Runs QApplication::exec until Quit(); then throws again the first exception that escaped
    // an event handler, timer tick or posted call while the loop ran.
    void RunEventLoop() override;
    void Quit() override;
    void ShowErrorBox(std::string const& Message) override;

    // IClock
    std::int64_t NowNanoseconds() const override;
    // ITimerHost
    void TimerChanged(TTimer& Timer) override;
    // IMainThread
    bool IsMainThread() const override;
    void Post(std::function<void()> Call) override;
    // IScreen: the primary screen, in device-independent pixels (scale 1). A desktop has no
    // orientation sensor, so the orientation is always Landscape, also on a screen taller than
    // wide: the form takes Portrait for a rotated camera frame.
    bool HasScreenService() const override;
    TScreenOrientation Orientation() const override { return TScreenOrientation::Landscape; }
    float Scale() const override { return 1.0f; }
    std::int32_t Width() const override;
    std::int32_t Height() const override;
    std::int64_t LargestScreenPixels() const override;

    // Runs Call for Qt (an event handler, a timer tick, a posted call): Qt cannot carry an
    // exception through its event loop, so the first one is kept, the loop is ended, and
    // RunEventLoop throws it again.
    void Guard(std::function<void()> const& Call);

private:
    // QApplication keeps references to the argument count and vector for its whole life.
    std::string FProgramName;
    std::array<char*, 2> FArgv {};
    int FArgc = 1;
    std::unique_ptr<QApplication> FApplication;
    // One QTimer per timer that has ever run; a stopped one stays for reuse, so that a timer can
    // stop itself from its own tick without its QTimer being destroyed under it.
    std::map<TTimer*, std::unique_ptr<QTimer>> FTimers;
    bool FQuitRequested = false;
    std::exception_ptr FPendingError;
};

} // namespace Zelvane
