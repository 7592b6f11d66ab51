#pragma once

// Owning pointers for PipeWire's objects, each freed by its own destroy call. A stream and a core
// must be destroyed with their thread loop locked; the owner says where it does so.

#include <pipewire/pipewire.h>

#include <memory>

namespace Zelvane {

template <auto Destroy> struct TPwDeleter {
    template <typename T> void operator()(T* Object) const { Destroy(Object); }
};

using TPwThreadLoopRef = std::unique_ptr<pw_thread_loop, TPwDeleter<pw_thread_loop_destroy>>;
using TPwContextRef = std::unique_ptr<pw_context, TPwDeleter<pw_context_destroy>>;
using TPwCoreRef = std::unique_ptr<pw_core, TPwDeleter<pw_core_disconnect>>;
using TPwStreamRef = std::unique_ptr<pw_stream, TPwDeleter<pw_stream_destroy>>;

// Holds a thread loop's lock for a scope.
class TPwLoopLock {
public:
    explicit TPwLoopLock(pw_thread_loop* Loop)
        : FLoop(Loop)
    {
        pw_thread_loop_lock(FLoop);
    }
    ~TPwLoopLock() { pw_thread_loop_unlock(FLoop); }
    TPwLoopLock(TPwLoopLock const&) = delete;
    TPwLoopLock& operator=(TPwLoopLock const&) = delete;

private:
    pw_thread_loop* FLoop;
};

} // namespace Zelvane
