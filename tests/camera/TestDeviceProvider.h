#pragma once

// Cameras that the tests plug in and out at run time, seen by the program's real device listing,
// selection and removal watch as webcams would be: a GStreamer device provider of the tests' own
// ("Video/Source", registered statically at a rank every device monitor takes). Each device carries
// the properties that give its identity ("device.path" or "node.name"), a display name, an optional
// "camera.location", and caps that list its raw YUY2 modes; its element is a live videotestsrc
// restricted to those caps, so it gives only the modes it lists. Plugging and unplugging post the
// device messages a started provider posts, which the device monitor relays to its bus.

#include "backends/gstreamer/GstRef.h"
#include "platform/Types.h"

#include <string>
#include <vector>

namespace Zelvane {

struct TTestDeviceSpec {
    std::string Path; // "device.path" (a V4L2 node such as /dev/video2); empty for none
    std::string NodeName; // "node.name" (a PipeWire node); empty for none
    std::string DisplayName;
    std::string Location; // "camera.location": "front", "back", or empty for none
    std::vector<TVideoCaptureSetting> Modes; // raw YUY2, each at its one frame rate

    // The identity the program gives the device: the path, else "node:" and the node name.
    std::string Identity() const;
};

// The provider's factory name, as device monitors know it.
inline constexpr char const* TestDeviceProviderName = "zelvanetestdevices";

// Registers the provider, once a process, after gst_init. A device monitor takes the providers
// registered when it is made, and the program makes its one monitor at its first listing: this
// must come before that.
void RegisterTestDeviceProvider();

// The devices of one test. While it lives the provider hides every other device provider from the
// device monitors (the machine's webcams and PipeWire nodes do not disturb the test); when it goes
// it unplugs the devices still plugged in and shows the other providers again.
class TTestDevices {
public:
    TTestDevices();
    ~TTestDevices();
    TTestDevices(TTestDevices const&) = delete;
    TTestDevices& operator=(TTestDevices const&) = delete;

    // The device appears: a started provider (the monitor's) adds it and posts its arrival.
    void Plug(TTestDeviceSpec const& Spec);
    // The device with this identity goes, with the removal message a real unplug posts. Its
    // element, if running, keeps sending frames: only the removal tells (as for a PipeWire node).
    void Unplug(std::string const& Identity);
    // True while the provider is started (a device monitor monitors it).
    bool ProviderStarted() const;

private:
    TGstRef<GstDeviceProvider, TGstObjectUnref> FProvider;
    std::vector<std::string> FHidden;
};

} // namespace Zelvane
