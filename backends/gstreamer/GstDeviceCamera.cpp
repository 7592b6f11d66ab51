#include "backends/gstreamer/GstDeviceCamera.h"

#include "backends/gstreamer/GstDeviceWatch.h"
#include "platform/CameraDeviceChoice.h"

#include <cstdio>
#include <string_view>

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
    TGstElementRef Element = AdoptFloating(gst_device_create_element(Device->Device.get(), nullptr));
    // PipeWire's source sends frames out in the stream's own memory, which goes when the stream is
    // disconnected (its node removed, or a new negotiation, which pipewiresrc 0.3.65 makes by
    // disconnecting and connecting again) even while a frame is still being converted or shown:
    // a copy of each frame lives for as long as it is held.
    GstElementFactory* Factory = Element ? gst_element_get_factory(Element.get()) : nullptr;
    if (Factory != nullptr && std::string_view(GST_OBJECT_NAME(Factory)) == "pipewiresrc") {
        g_object_set(Element.get(), "always-copy", TRUE, nullptr);
    }
    return Element;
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
