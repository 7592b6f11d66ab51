/*
 * Runs the program on a clock and a call queue that the test drives. Time stands still until
 * AdvanceMilliseconds moves it from one due timer to the next, and posted calls wait until
 * ProcessPosted or RunEventLoop takes them. TimerChanged keeps the schedule, a map from each
 * timer's address to its due time and order. FPostedLock guards the queue and the quit flag, so
 * Post and Quit may come from other threads, whereas the clock and the schedule have no lock.
 */
#include "backends/headless/HeadlessPlatform.h"

#include "backends/headless/FakeCamera.h"
#include "backends/headless/FakeVirtualCamera.h"
#include "backends/headless/HeadlessWindowHost.h"
#include "toolkit/Timer.h"

#include <algorithm>

namespace Zelvane {

THeadlessPlatform::THeadlessPlatform(IResources* Resources)
    : CameraFactory([] { return std::make_unique<TFakeCamera>(); })
    , FMainThread(std::this_thread::get_id())
    , FResources(Resources)
{
    SetPlatform(this);
}

THeadlessPlatform::~THeadlessPlatform()
{
    // A platform installed after this one stays in place.
    if (PlatformInstalled() && &Platform() == this)
        SetPlatform(nullptr);
}

void THeadlessPlatform::AdvanceMilliseconds(std::int64_t Milliseconds)
{
    std::int64_t const Target = FNowNs + Milliseconds * 1'000'000;
    // With timers of 10 and 15 ms enabled together in that order, an advance of 30 ticks at 10,
    // 15, 20, 30 and 30, the 10 ms timer first at the shared instant. The search starts afresh on
    // each pass because a tick may change the map.
    for (;;) {
        // The earliest due tick; at the same instant, the timer enabled first.
        auto Next = std::min_element(FTimers.begin(), FTimers.end(), [](auto const& A, auto const& B) {
            return A.second.DueNs != B.second.DueNs ? A.second.DueNs < B.second.DueNs
                                                    : A.second.Order < B.second.Order;
        });
        if (Next == FTimers.end() || Next->second.DueNs > Target)
            break;
        TTimer& Timer = *Next->first;
        // The clock shows the tick's own due time while it runs, so a timer enabled inside the
        // tick counts its period from there.
        FNowNs = Next->second.DueNs;
        // The next period is booked before the tick, so that a tick that disables, re-enables,
        // changes or destroys its timer has the last word.
        Next->second.DueNs += std::int64_t(Timer.Interval()) * 1'000'000;
        Timer.Tick();
    }
    FNowNs = Target;
}

void THeadlessPlatform::TimerChanged(TTimer& Timer)
{
    // An interval of zero must not be booked: its due time would never move on and
    // AdvanceMilliseconds would not end.
    if (!Timer.Enabled() || Timer.Interval() <= 0) {
        FTimers.erase(&Timer);
        return;
    }
    // Newly enabled, or a new interval: the period starts now.
    FTimers[&Timer] = { FNowNs + std::int64_t(Timer.Interval()) * 1'000'000, FNextOrder++ };
}

void THeadlessPlatform::Post(std::function<void()> Call)
{
    {
        std::lock_guard Guard(FPostedLock);
        FPosted.push_back(std::move(Call));
    }
    FPostedSignal.notify_all();
}

int THeadlessPlatform::ProcessPosted(std::chrono::milliseconds WaitForFirst)
{
    int Ran = 0;
    std::unique_lock Guard(FPostedLock);
    if (WaitForFirst.count() > 0)
        FPostedSignal.wait_for(Guard, WaitForFirst, [this] { return !FPosted.empty(); });
    while (!FPosted.empty()) {
        // Taken off the queue before the lock is released, so each call runs once. Unlocked, the
        // call may itself use Post, and what it posts runs in this same pass.
        std::function<void()> Call = std::move(FPosted.front());
        FPosted.pop_front();
        Guard.unlock();
        Call();
        ++Ran;
        Guard.lock();
    }
    return Ran;
}

std::size_t THeadlessPlatform::PendingPosted() const
{
    std::lock_guard Guard(FPostedLock);
    return FPosted.size();
}

void THeadlessPlatform::RunEventLoop()
{
    std::unique_lock Guard(FPostedLock);
    for (;;) {
        FPostedSignal.wait(Guard, [this] { return FQuit || !FPosted.empty(); });
        // Quit goes before waiting calls, which stay queued. The flag is cleared so that the loop
        // can be run again; a Quit made before the loop starts ends it at once.
        if (FQuit) {
            FQuit = false;
            return;
        }
        std::function<void()> Call = std::move(FPosted.front());
        FPosted.pop_front();
        Guard.unlock();
        Call();
        Guard.lock();
    }
}

void THeadlessPlatform::Quit()
{
    {
        std::lock_guard Guard(FPostedLock);
        FQuit = true;
    }
    FPostedSignal.notify_all();
}

std::unique_ptr<IWindowHost> THeadlessPlatform::CreateWindowHost(TForm& Form)
{
    auto Window = std::make_unique<THeadlessWindowHost>(*this, Form);
    FLastWindow = Window.get();
    return Window;
}

void THeadlessPlatform::WindowDestroyed(THeadlessWindowHost* Window)
{
    // An older window that closes must not clear the pointer to a newer one.
    if (FLastWindow == Window)
        FLastWindow = nullptr;
}

std::unique_ptr<ICameraBackend> THeadlessPlatform::CreateCameraBackend()
{
    std::unique_ptr<ICameraBackend> Camera = CameraFactory();
    // Null when the factory made some other kind of backend.
    FLastCamera = dynamic_cast<TFakeCamera*>(Camera.get());
    return Camera;
}

std::optional<std::vector<std::byte>> THeadlessPlatform::ReadResource(std::string const& Path)
{
    return FResources ? FResources->Read(Path) : std::nullopt;
}

bool THeadlessPlatform::DecodeImage(std::vector<std::byte> const& Data, TBitmap& Bitmap)
{
    return FResources && FResources->DecodeImage(Data, Bitmap);
}

std::unique_ptr<IVirtualCamera> THeadlessPlatform::CreateVirtualCamera()
{
    if (VirtualCameraFactory) {
        std::unique_ptr<IVirtualCamera> Made = VirtualCameraFactory();
        FLastVirtualCamera = dynamic_cast<TFakeVirtualCamera*>(Made.get());
        return Made;
    }
    auto Fake = std::make_unique<TFakeVirtualCamera>();
    FLastVirtualCamera = Fake.get();
    return Fake;
}

bool THeadlessPlatform::EncodePng(TBitmap const& Bitmap, std::vector<std::byte>& Data)
{
    // Called even without resources, when the encoding then returns false.
    if (BeforeEncode)
        BeforeEncode();
    return FResources && FResources->EncodePng(Bitmap, Data);
}

} // namespace Zelvane
