#pragma once

// Synchronous hand-off of a call to the main thread, with cancellation for camera stops.

#include <functional>
#include <memory>

namespace Zelvane {

class THandOffCancel;

// Runs Call on the main thread and returns when it has run. On the main thread it is a direct
// call. From another thread the call is posted to the main loop and the caller waits; an exception
// thrown by Call is thrown again in the caller. If the calling thread runs inside a THandOffScope
// whose THandOffCancel is cancelled before the call started, the call is skipped and Synchronize
// returns at once.
void Synchronize(std::function<void()> Call);

// Owned by whoever owns a worker thread that hands calls to the main thread (the camera).
// Cancel() releases the worker from any Synchronize it waits in, and makes later ones return at
// once until Reset(). Thread-safe.
class THandOffCancel {
public:
    THandOffCancel();
    ~THandOffCancel();
    THandOffCancel(THandOffCancel const&) = delete;
    THandOffCancel& operator=(THandOffCancel const&) = delete;

    void Cancel();
    void Reset();
    bool Cancelled() const;

    struct TState;
    std::shared_ptr<TState> State() const { return FState; }

private:
    std::shared_ptr<TState> FState;
};

// Ties the current (worker) thread's hand-offs to a THandOffCancel for the scope's lifetime.
class THandOffScope {
public:
    explicit THandOffScope(THandOffCancel& Cancel);
    ~THandOffScope();
    THandOffScope(THandOffScope const&) = delete;
    THandOffScope& operator=(THandOffScope const&) = delete;

private:
    std::shared_ptr<THandOffCancel::TState> FPrevious;
};

} // namespace Zelvane
