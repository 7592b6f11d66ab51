#include "backends/gstreamer/GstDeviceCamera.h"

#include "backends/gstreamer/GstDeviceWatch.h"
#include "platform/CameraDeviceChoice.h"

#include <cstdio>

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
    TGstCameraDevice const* Device = Selected();
    return Device != nullptr ? Device->Modes : FNoModes;
}

TGstElementRef TGstDeviceSource::CreateElement(TVideoCaptureSetting const& /*Setting*/)
{
    if (!FListed) {
        ListDevices();
    }
    TGstCameraDevice const* Device = Selected();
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
    std::optional<std::vector<TGstCameraDevice>> Devices = ListCameraDevices(ListingTimeout);
    if (!Devices) {
        std::fprintf(stderr,
            "zelvane: the cameras could not be listed: the device service (PipeWire or udev) did not "
            "answer within %lld ms; try again\n",
            static_cast<long long>(ListingTimeout.count()));
        return;
    }
    FDevices = std::move(*Devices);
    std::vector<TCameraKind> Positions;
    for (TGstCameraDevice const& Device : FDevices) {
        Positions.push_back(Device.Position);
    }
    FSelected = SelectDevice(Positions, FKind);
}

std::unique_ptr<IGstDeviceWatch> TGstDeviceSource::WatchSelected()
{
    TGstCameraDevice const* Device = Selected();
    if (Device == nullptr) {
        return nullptr;
    }
    return std::make_unique<TGstDeviceWatch>(Device->Identity);
}

std::string TGstDeviceSource::Name() const
{
    TGstCameraDevice const* Device = Selected();
    return Device != nullptr ? Device->DisplayName : std::string();
}

std::string TGstDeviceSource::Identity() const
{
    TGstCameraDevice const* Device = Selected();
    return Device != nullptr ? Device->Identity : std::string();
}

TGstCameraDevice const* TGstDeviceSource::Selected() const
{
    return FSelected >= 0 ? &FDevices[static_cast<std::size_t>(FSelected)] : nullptr;
}

} // namespace Zelvane
