#include "backends/gstreamer/GstCameraDevices.h"

#include "backends/gstreamer/GstCapsModes.h"
#include "backends/gstreamer/GstDeviceInfo.h"
#include "backends/gstreamer/GstDeviceWatch.h"
#include "platform/CameraDeviceChoice.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Zelvane {

namespace {

// Every message of the monitor is seen here, on the thread of the provider that posted it, and
// dropped: a removal goes to the device watches at once, and nothing piles up on a bus nobody
// reads. A handler that drops a message owns it.
GstBusSyncReply OnMonitorMessage(GstBus*, GstMessage* RawMessage, gpointer)
{
    TGstMessageRef const Owned(RawMessage);
    GstMessage* const Message = Owned.get();
    // Only the exact type: the device messages are extended types, which match each other's mask.
    if (GST_MESSAGE_TYPE(Message) == GST_MESSAGE_DEVICE_REMOVED) {
        GstDevice* RawDevice = nullptr;
        gst_message_parse_device_removed(Message, &RawDevice);
        TGstDeviceRef Device(RawDevice);
        if (Device) {
            TellDeviceRemoved(DeviceIdentity(Device.get()));
        }
    }
    return GST_BUS_DROP;
}

// The program's one monitor, started on first use (which may block while a device service does
// not answer: only listing threads call this). Null when no provider could start: each listing
// then probes the providers instead.
GstDeviceMonitor* StartedMonitor()
{
    static GstDeviceMonitor* const Monitor = []() -> GstDeviceMonitor* {
        TGstDeviceMonitorRef Started = CameraDeviceMonitor();
        TGstBusRef Bus(gst_device_monitor_get_bus(Started.get()));
        gst_bus_set_sync_handler(Bus.get(), OnMonitorMessage, nullptr, nullptr);
        if (!gst_device_monitor_start(Started.get())) {
            return nullptr;
        }
        return Started.release(); // kept running until the program ends: see the header
    }();
    return Monitor;
}

std::vector<TGstCameraDevice> ReadDevices()
{
    TGstDeviceMonitorRef Probing;
    GstDeviceMonitor* Monitor = StartedMonitor();
    if (Monitor == nullptr) {
        Probing = CameraDeviceMonitor();
        Monitor = Probing.get();
    }
    std::vector<TGstCameraDevice> Devices;
    TGstObjectListRef Listed(gst_device_monitor_get_devices(Monitor));
    for (GList* Item = Listed.get(); Item != nullptr; Item = Item->next) {
        GstDevice* Device = GST_DEVICE(Item->data);
        TGstStructureRef Properties(gst_device_get_properties(Device));
        if (IsOwnSharedCamera(Properties.get()))
            continue;
        TGCharRef Name(gst_device_get_display_name(Device));
        std::string const Identity = DeviceIdentity(Properties.get(), Name ? Name.get() : "");
        TCameraKind const Position = DevicePosition(Properties.get());
        auto Known = std::find_if(Devices.begin(), Devices.end(),
            [&](TGstCameraDevice const& D) { return D.Identity == Identity; });
        if (Known != Devices.end()) {
            // The same camera from another provider: keep the first entry, but take a position
            // only this one reports.
            if (Known->Position == TCameraKind::Default) {
                Known->Position = Position;
            }
            continue;
        }
        TGstCapsRef Caps(gst_device_get_caps(Device));
        Devices.push_back({ TGstDeviceRef(GST_DEVICE(gst_object_ref(Device))), Identity,
            Name ? Name.get() : "", Position, ModesFromCaps(Caps.get()) });
    }
    // The monitor lists in the order the providers found the devices, which can change from run to
    // run; the identity gives an order that stays (the first camera is the first one again).
    std::stable_sort(
        Devices.begin(), Devices.end(), [](TGstCameraDevice const& A, TGstCameraDevice const& B) {
            return DeviceIdentityBefore(A.Identity, B.Identity);
        });
    return Devices;
}

// A listing under way on its own thread, shared by it and whoever waits for it.
struct TListing {
    std::mutex Lock;
    std::condition_variable Finished;
    std::optional<std::vector<TGstCameraDevice>> Devices;
    bool GivenUp = false; // a caller stopped waiting: the result is too old for the next one
};

// A listing that finished after its caller had stopped waiting: the devices may have changed since.
bool Stale(TListing& Listing)
{
    std::lock_guard Lock(Listing.Lock);
    return Listing.GivenUp && Listing.Devices.has_value();
}

std::mutex PendingLock;
std::shared_ptr<TListing> Pending; // the listing under way, if any

} // namespace

std::optional<std::vector<TGstCameraDevice>> ListCameraDevices(std::chrono::milliseconds Limit)
{
    std::shared_ptr<TListing> Listing;
    {
        std::lock_guard Lock(PendingLock);
        if (Pending && Stale(*Pending)) {
            Pending.reset();
        }
        if (!Pending) {
            Pending = std::make_shared<TListing>();
            std::thread([Listing = Pending] {
                std::vector<TGstCameraDevice> Devices = ReadDevices();
                {
                    std::lock_guard Done(Listing->Lock);
                    Listing->Devices = std::move(Devices);
                }
                Listing->Finished.notify_all();
            }).detach();
        }
        Listing = Pending;
    }
    std::optional<std::vector<TGstCameraDevice>> Devices;
    {
        std::unique_lock Lock(Listing->Lock);
        if (!Listing->Finished.wait_for(Lock, Limit, [&] { return Listing->Devices.has_value(); })) {
            Listing->GivenUp = true;
            return std::nullopt;
        }
        Devices = std::move(Listing->Devices);
    }
    std::lock_guard Lock(PendingLock);
    if (Pending == Listing) {
        Pending.reset();
    }
    return Devices;
}

} // namespace Zelvane
