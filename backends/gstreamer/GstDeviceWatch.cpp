#include "backends/gstreamer/GstDeviceWatch.h"

#include "backends/gstreamer/GstDeviceInfo.h"

#include <utility>

namespace Zelvane {

TGstDeviceWatch::TGstDeviceWatch(std::string Identity)
    : FIdentity(std::move(Identity))
{
}

TGstDeviceWatch::~TGstDeviceWatch()
{
    if (FStarted) {
        gst_device_monitor_stop(FMonitor.get());
    }
}

bool TGstDeviceWatch::Removed()
{
    if (FRemoved) {
        return true;
    }
    if (!FMonitor) {
        FMonitor = CameraDeviceMonitor();
        FBus.reset(gst_device_monitor_get_bus(FMonitor.get()));
        // The providers watch their devices on threads of their own; their messages wait on the
        // bus until read here.
        FStarted = gst_device_monitor_start(FMonitor.get());
    }
    if (!FStarted) {
        return false;
    }
    // Takes every message off the bus (the devices added at the start among them), keeping none.
    while (TGstMessageRef Message
        = TGstMessageRef(gst_bus_pop_filtered(FBus.get(), GST_MESSAGE_DEVICE_REMOVED))) {
        GstDevice* RawDevice = nullptr;
        gst_message_parse_device_removed(Message.get(), &RawDevice);
        TGstDeviceRef Device(RawDevice);
        if (Device && DeviceIdentity(Device.get()) == FIdentity) {
            FRemoved = true;
        }
    }
    return FRemoved;
}

} // namespace Zelvane
