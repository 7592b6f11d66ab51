#include "backends/gstreamer/GstDeviceWatch.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace Zelvane {

namespace {

// The watches that exist now; a removal is told to those on its device under the lock, so a watch
// is never told after it was destroyed.
std::mutex WatchesLock;
std::vector<TGstDeviceWatch*> Watches;

} // namespace

TGstDeviceWatch::TGstDeviceWatch(std::string Identity)
    : FIdentity(std::move(Identity))
{
    std::lock_guard Lock(WatchesLock);
    Watches.push_back(this);
}

TGstDeviceWatch::~TGstDeviceWatch()
{
    std::lock_guard Lock(WatchesLock);
    std::erase(Watches, this);
}

void TellDeviceRemoved(std::string const& Identity)
{
    std::lock_guard Lock(WatchesLock);
    for (TGstDeviceWatch* Watch : Watches) {
        if (Watch->FIdentity == Identity) {
            Watch->FRemoved.store(true);
        }
    }
}

} // namespace Zelvane
