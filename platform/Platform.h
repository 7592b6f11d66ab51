#pragma once

// The services the controls, timers, stopwatches and the application object stand on. One
// implementation is installed per process: the Qt desktop (platform/qt) or the headless test
// platform (platform/headless). Like a global service locator, it is set once at start-up.

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zelvane {

class TBitmap;
class TForm;
class TTimer;
class ICameraBackend;
class IVirtualCamera;
class IWindowHost;

// Monotonic time.
class IClock {
public:
    virtual ~IClock() = default;
    virtual std::int64_t NowNanoseconds() const = 0;
};

// Runs enabled timers: calls Timer.Tick() every Interval ms on the main thread, one at a time.
class ITimerHost {
public:
    virtual ~ITimerHost() = default;
    // Called whenever a timer's Enabled or Interval changes, and with Enabled false on destruction.
    virtual void TimerChanged(TTimer& Timer) = 0;
};

class IMainThread {
public:
    virtual ~IMainThread() = default;
    virtual bool IsMainThread() const = 0;
    // Queues Call for the main loop; callable from any thread.
    virtual void Post(std::function<void()> Call) = 0;
};

// The screen service: orientation and scale. Absent on some platforms (HasScreenService false).
class IScreen {
public:
    virtual ~IScreen() = default;
    virtual bool HasScreenService() const = 0;
    virtual TScreenOrientation Orientation() const = 0;
    virtual float Scale() const = 0;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    // The pixel count, in device pixels, of the largest screen: the most of a window that any one
    // screen can show. 0 when unknown.
    virtual std::int64_t LargestScreenPixels() const = 0;
};

class IPlatform {
public:
    virtual ~IPlatform() = default;

    virtual IClock& Clock() = 0;
    virtual ITimerHost& Timers() = 0;
    virtual IMainThread& MainThread() = 0;
    virtual IScreen& Screen() = 0;

    // The native window of a form; the form is its only user.
    virtual std::unique_ptr<IWindowHost> CreateWindowHost(TForm& Form) = 0;
    // The camera implementation for a new camera component.
    virtual std::unique_ptr<ICameraBackend> CreateCameraBackend() = 0;
    // A camera other programs can use, showing what the window shows; nullptr where the platform
    // offers none.
    virtual std::unique_ptr<IVirtualCamera> CreateVirtualCamera() = 0;

    // An embedded resource by path (for example "ZelvaneMainForm.form", "icons/settings.png").
    virtual std::optional<std::vector<std::byte>> ReadResource(std::string const& Path) = 0;
    // Decodes a PNG into a premultiplied BGRA bitmap; false when it is not an image.
    virtual bool DecodeImage(std::vector<std::byte> const& Data, TBitmap& Bitmap) = 0;
    // Encodes a bitmap (premultiplied BGRA) as the bytes of a PNG file; false when it cannot.
    virtual bool EncodePng(TBitmap const& Bitmap, std::vector<std::byte>& Data) = 0;
    // The user's pictures folder, where saved pictures go (in a folder of Zelvane's own); empty
    // when there is none.
    virtual std::filesystem::path PicturesFolder() = 0;
    // The wall clock, in seconds since 1970, for the names of saved files.
    virtual std::int64_t WallClockSeconds() const = 0;

    // The height of a window caption, and the width a borderless maximised window's client area
    // is reported short of the area it covers. The form adds both back in full-screen mode; a
    // window system that reports the client area truly gives 0 for both.
    virtual std::int32_t CaptionHeight() const = 0;
    virtual std::int32_t BorderlessMaximizedWidthShortfall() const = 0;

    // Runs the event loop until Quit(); returns at once if Quit() came first.
    virtual void RunEventLoop() = 0;
    virtual void Quit() = 0;
    // Shows Message in an error box and returns when the user has closed it.
    virtual void ShowErrorBox(std::string const& Message) = 0;
};

// The installed platform; throws std::logic_error when none is installed.
IPlatform& Platform();
// Whether a platform is installed (for destructors, which must not throw).
bool PlatformInstalled();
// Installs the process's platform; the caller keeps ownership and keeps it alive.
void SetPlatform(IPlatform* Instance);

} // namespace Zelvane
