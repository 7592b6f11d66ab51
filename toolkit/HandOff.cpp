#include "toolkit/HandOff.h"

#include "platform/Platform.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <utility>

namespace Zelvane {

// The cancel flag, with the lock and signal that every hand-off made under it waits on, so that
// Cancel() wakes the waiting worker.
struct THandOffCancel::TState {
    std::mutex Lock;
    std::condition_variable Signal;
    bool Cancelled = false;
    // Counts Cancel() calls, so a cancel followed at once by Reset() still releases the waiters.
    std::uint64_t Cancels = 0;
};

namespace {

// The cancel state of the THandOffScope the current thread runs in, if any.
thread_local std::shared_ptr<THandOffCancel::TState> CurrentCancel;

// One posted call, shared by the waiting worker and the main loop; guarded by Sync->Lock.
struct TJob {
    std::shared_ptr<THandOffCancel::TState> Sync;
    std::function<void()> Call;
    std::uint64_t CancelsAtPost = 0;
    bool Started = false;
    bool Done = false;
    bool Abandoned = false; // the worker left because of a cancel: the call must not run
    std::exception_ptr Error;
};

// Whether the hand-off was cancelled after it was posted (or is cancelled now).
bool CancelledSincePost(TJob const& Job)
{
    return Job.Sync->Cancelled || Job.Sync->Cancels != Job.CancelsAtPost;
}

// Runs on the main thread: the call, unless the hand-off was cancelled before it started.
void RunJob(std::shared_ptr<TJob> const& Job)
{
    {
        std::lock_guard Guard(Job->Sync->Lock);
        if (Job->Abandoned || CancelledSincePost(*Job)) {
            Job->Abandoned = true;
            Job->Sync->Signal.notify_all();
            return;
        }
        Job->Started = true;
    }
    std::exception_ptr Error;
    try {
        Job->Call();
    } catch (...) {
        Error = std::current_exception();
    }
    std::lock_guard Guard(Job->Sync->Lock);
    Job->Error = std::move(Error);
    Job->Done = true;
    Job->Sync->Signal.notify_all();
}

} // namespace

void Synchronize(std::function<void()> Call)
{
    IMainThread& Main = Platform().MainThread();
    if (Main.IsMainThread()) {
        Call();
        return;
    }
    // Outside any scope the hand-off has a private, never cancelled state.
    std::shared_ptr<THandOffCancel::TState> Sync
        = CurrentCancel ? CurrentCancel : std::make_shared<THandOffCancel::TState>();
    auto Job = std::make_shared<TJob>();
    Job->Sync = Sync;
    Job->Call = std::move(Call);
    {
        std::lock_guard Guard(Sync->Lock);
        if (Sync->Cancelled)
            return;
        Job->CancelsAtPost = Sync->Cancels;
    }
    Main.Post([Job] { RunJob(Job); });

    std::unique_lock Guard(Sync->Lock);
    // A call that has started runs to its end: the data it uses must stay valid until then.
    Sync->Signal.wait(
        Guard, [&] { return Job->Done || Job->Abandoned || (!Job->Started && CancelledSincePost(*Job)); });
    if (!Job->Done) {
        Job->Abandoned = true;
        return;
    }
    // Taken out under the lock, so the exception is released here, not by the main thread when it
    // drops the job.
    std::exception_ptr Error = std::move(Job->Error);
    Guard.unlock();
    if (Error)
        std::rethrow_exception(Error);
}

THandOffCancel::THandOffCancel()
    : FState(std::make_shared<TState>())
{
}

THandOffCancel::~THandOffCancel() = default;

void THandOffCancel::Cancel()
{
    std::lock_guard Guard(FState->Lock);
    FState->Cancelled = true;
    ++FState->Cancels;
    FState->Signal.notify_all();
}

void THandOffCancel::Reset()
{
    std::lock_guard Guard(FState->Lock);
    FState->Cancelled = false;
}

bool THandOffCancel::Cancelled() const
{
    std::lock_guard Guard(FState->Lock);
    return FState->Cancelled;
}

THandOffScope::THandOffScope(THandOffCancel& Cancel)
    : FPrevious(std::exchange(CurrentCancel, Cancel.State()))
{
}

THandOffScope::~THandOffScope()
{
    CurrentCancel = std::move(FPrevious);
}

} // namespace Zelvane
