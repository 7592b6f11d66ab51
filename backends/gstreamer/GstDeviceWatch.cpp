#include "backends/gstreamer/GstDeviceWatch.h"

#include "backends/gstreamer/GstDeviceInfo.h"

#include <utility>

namespace Zelvane {

namespace {

// The program's one started monitor's bus (see the header); null when no provider could start.
// The providers watch their devices on threads of their own; their messages wait on the bus until
// read. Only one camera runs at a time, so one reader takes them.
GstBus* MonitorBus()
{
    struct TRunning {
        GstDeviceMonitor* Monitor = nullptr; // kept running until the program ends: see the header
        GstBus* Bus = nullptr;
    };
    static TRunning const Running = [] {
        TGstDeviceMonitorRef Monitor = CameraDeviceMonitor();
        if (!gst_device_monitor_start(Monitor.get())) {
            return TRunning {};
        }
        GstBus* Bus = gst_device_monitor_get_bus(Monitor.get());
        return TRunning { Monitor.release(), Bus };
    }();
    return Running.Bus;
}

} // namespace

TGstDeviceWatch::TGstDeviceWatch(std::string Identity)
    : FIdentity(std::move(Identity))
{
    if (GstBus* Bus = MonitorBus()) {
        gst_bus_set_flushing(Bus, TRUE); // drops what an earlier run left unread
        gst_bus_set_flushing(Bus, FALSE);
    }
}

bool TGstDeviceWatch::Removed()
{
    GstBus* Bus = MonitorBus();
    if (FRemoved || Bus == nullptr) {
        return FRemoved;
    }
    // Takes every message off the bus (the devices added among them), keeping none. A filter would
    // not do: the device messages are extended types, which match each other's mask.
    while (TGstMessageRef Message = TGstMessageRef(gst_bus_pop(Bus))) {
        if (GST_MESSAGE_TYPE(Message.get()) != GST_MESSAGE_DEVICE_REMOVED) {
            continue;
        }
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
