#pragma once

// The real cameras: video sources that GStreamer's device monitor lists (V4L2, and PipeWire or
// libcamera where their plugins are installed), with their modes read from the device caps at
// each listing.

#include "backends/gstreamer/GstCameraDevices.h"
#include "backends/gstreamer/GstCameraSource.h"

#include <chrono>
#include <string>
#include <vector>

namespace Zelvane {

class TGstDeviceSource final : public IGstCameraSource {
public:
    // How long a listing waits for the devices before it gives up: a device service that does not
    // answer (PipeWire stopped) must not freeze the window that asks.
    static constexpr std::chrono::milliseconds ListingTimeout { 1000 };

    // Lists the devices again (a camera plugged in since shows up, one unplugged goes, and each
    // camera's modes are read afresh) and selects one for Kind by SelectDevice. A listing that
    // does not answer in time leaves no device selected and says so in one line.
    void SelectKind(TCameraKind Kind) override;
    // The selected device's modes as its last listing read them; lists the devices on first use.
    std::vector<TVideoCaptureSetting> const& Modes() override;
    TGstElementRef CreateElement(TVideoCaptureSetting const& Setting) override;
    std::string Name() const override;
    std::string Identity() const override;
    // Watches the selected device for removal from now on.
    std::unique_ptr<IGstDeviceWatch> WatchSelected() override;

private:
    void ListDevices();
    TGstCameraDevice const* Selected() const;

    bool FListed = false;
    TCameraKind FKind = TCameraKind::Default;
    std::vector<TGstCameraDevice> FDevices;
    int FSelected = -1;
    std::vector<TVideoCaptureSetting> const FNoModes {};
};

} // namespace Zelvane
