#pragma once

// The real cameras: video sources that GStreamer's device monitor lists (V4L2, and PipeWire or
// libcamera where their plugins are installed), with their modes read from the device caps.

#include "backends/gstreamer/GstCameraSource.h"

#include <map>
#include <string>
#include <vector>

namespace Zelvane {

class TGstDeviceSource final : public IGstCameraSource {
public:
    // Lists the devices again (a camera plugged in since shows up, one unplugged goes) and selects
    // one for Kind by SelectDevice, the devices in the order of their identities.
    void SelectKind(TCameraKind Kind) override;
    // Lists the devices on first use; the modes of each device are read once and kept.
    std::vector<TVideoCaptureSetting> const& Modes() override;
    TGstElementRef CreateElement(TVideoCaptureSetting const& Setting) override;
    std::string Name() const override;
    // Watches the selected device through a device monitor started for the run.
    std::unique_ptr<IGstDeviceWatch> WatchSelected() override;

private:
    struct TDevice {
        TGstDeviceRef Device;
        std::string Identity;
        std::string DisplayName;
        TCameraKind Position = TCameraKind::Default;
    };

    // Asks the monitor for the devices once, without starting it (a probe of each provider).
    void ListDevices();
    TDevice const* Selected() const;

    bool FListed = false;
    TCameraKind FKind = TCameraKind::Default;
    std::vector<TDevice> FDevices;
    int FSelected = -1;
    std::map<std::string, std::vector<TVideoCaptureSetting>> FModes; // by device identity
    std::vector<TVideoCaptureSetting> const FNoModes {};
};

} // namespace Zelvane
