#include "backends/gstreamer/GstDeviceCamera.h"

#include "backends/gstreamer/GstCapsModes.h"
#include "backends/gstreamer/GstDeviceInfo.h"
#include "backends/gstreamer/GstDeviceWatch.h"
#include "platform/CameraDeviceChoice.h"

#include <algorithm>

namespace Zelvane {

void TGstDeviceSource::SelectKind(TCameraKind Kind)
{
    FKind = Kind;
    ListDevices();
}

std::vector<TVideoCaptureSetting> const& TGstDeviceSource::Modes()
{
    if (!FListed) {
        ListDevices();
    }
    TDevice const* Device = Selected();
    if (Device == nullptr) {
        return FNoModes;
    }
    auto Found = FModes.find(Device->Identity);
    if (Found == FModes.end()) {
        TGstCapsRef Caps(gst_device_get_caps(Device->Device.get()));
        Found = FModes.emplace(Device->Identity, ModesFromCaps(Caps.get())).first;
    }
    return Found->second;
}

TGstElementRef TGstDeviceSource::CreateElement(TVideoCaptureSetting const& /*Setting*/)
{
    if (!FListed) {
        ListDevices();
    }
    TDevice const* Device = Selected();
    if (Device == nullptr) {
        return nullptr;
    }
    return AdoptFloating(gst_device_create_element(Device->Device.get(), nullptr));
}

void TGstDeviceSource::ListDevices()
{
    FListed = true;
    FDevices.clear();
    FSelected = -1;

    TGstDeviceMonitorRef Monitor = CameraDeviceMonitor();
    // Without start(), each provider probes its devices once: much faster than starting the
    // monitor and waiting for its device-added messages.
    TGstObjectListRef Devices(gst_device_monitor_get_devices(Monitor.get()));
    for (GList* Item = Devices.get(); Item != nullptr; Item = Item->next) {
        GstDevice* Device = GST_DEVICE(Item->data);
        TGstStructureRef Properties(gst_device_get_properties(Device));
        TGCharRef Name(gst_device_get_display_name(Device));
        std::string const Identity = DeviceIdentity(Properties.get(), Name ? Name.get() : "");
        TCameraKind const Position = DevicePosition(Properties.get());
        auto Known = std::find_if(
            FDevices.begin(), FDevices.end(), [&](TDevice const& D) { return D.Identity == Identity; });
        if (Known != FDevices.end()) {
            // The same camera from another provider: keep the first entry, but take a position
            // only this one reports.
            if (Known->Position == TCameraKind::Default) {
                Known->Position = Position;
            }
            continue;
        }
        FDevices.push_back({ TGstDeviceRef(GST_DEVICE(gst_object_ref(Device))), Identity,
            Name ? Name.get() : "", Position });
    }

    // The monitor lists in the order the providers found the devices, which can change from run to
    // run; the identity gives an order that stays (the first camera is the first one again).
    std::stable_sort(FDevices.begin(), FDevices.end(),
        [](TDevice const& A, TDevice const& B) { return DeviceIdentityBefore(A.Identity, B.Identity); });
    std::vector<TCameraKind> Positions;
    for (TDevice const& Device : FDevices) {
        Positions.push_back(Device.Position);
    }
    FSelected = SelectDevice(Positions, FKind);
}

std::unique_ptr<IGstDeviceWatch> TGstDeviceSource::WatchSelected()
{
    TDevice const* Device = Selected();
    if (Device == nullptr) {
        return nullptr;
    }
    return std::make_unique<TGstDeviceWatch>(Device->Identity);
}

std::string TGstDeviceSource::Name() const
{
    TDevice const* Device = Selected();
    return Device != nullptr ? Device->DisplayName : std::string();
}

TGstDeviceSource::TDevice const* TGstDeviceSource::Selected() const
{
    return FSelected >= 0 ? &FDevices[static_cast<std::size_t>(FSelected)] : nullptr;
}

} // namespace Zelvane
