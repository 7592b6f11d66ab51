#include "platform/Platform.h"

#include <atomic>
#include <stdexcept>

namespace Zelvane {

namespace {

// Read from worker threads too (Synchronize asks it for the main thread), hence atomic.
std::atomic<IPlatform*> Installed { nullptr };

} // namespace

IPlatform& Platform()
{
    IPlatform* Current = Installed.load(std::memory_order_acquire);
    if (!Current)
        throw std::logic_error("no platform installed: call SetPlatform first");
    return *Current;
}

bool PlatformInstalled()
{
    return Installed.load(std::memory_order_acquire) != nullptr;
}

void SetPlatform(IPlatform* Instance)
{
    Installed.store(Instance, std::memory_order_release);
}

} // namespace Zelvane
