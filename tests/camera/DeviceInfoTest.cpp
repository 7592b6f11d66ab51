// Device identity across providers, reported positions and the choice of device per kind.

#include "backends/gstreamer/GstDeviceInfo.h"
#include "backends/gstreamer/GstInit.h"
#include "backends/gstreamer/GstRef.h"

#include <gtest/gtest.h>

namespace Zelvane {
namespace {

TGstStructureRef Properties(char const* Text)
{
    EnsureGstInitialized();
    return TGstStructureRef(gst_structure_from_string(Text, nullptr));
}

TEST(DeviceIdentityTest, OneCameraListedByTwoProvidersHasOneIdentity)
{
    // As the V4L2 provider and the PipeWire provider describe the same webcam.
    TGstStructureRef V4l2 = Properties("v4l2deviceprovider, device.api=v4l2, device.path=/dev/video0, "
                                       "device.product.name=\"HD Webcam\"");
    TGstStructureRef PipeWire = Properties("pipewire-proplist, object.path=v4l2:/dev/video0, "
                                           "api.v4l2.path=/dev/video0, media.class=Video/Source");
    TGstStructureRef PipeWireWithoutV4l2Path = Properties("pipewire-proplist, object.path=v4l2:/dev/video0");
    EXPECT_EQ(DeviceIdentity(V4l2.get(), "HD Webcam"), "/dev/video0");
    EXPECT_EQ(DeviceIdentity(PipeWire.get(), "HD Webcam (V4L2)"), "/dev/video0");
    EXPECT_EQ(DeviceIdentity(PipeWireWithoutV4l2Path.get(), "HD Webcam (V4L2)"), "/dev/video0");
}

TEST(DeviceIdentityTest, TwoCamerasOfOneModelStayApart)
{
    TGstStructureRef First = Properties("p, device.path=/dev/video0");
    TGstStructureRef Second = Properties("p, device.path=/dev/video2");
    EXPECT_NE(DeviceIdentity(First.get(), "HD Webcam"), DeviceIdentity(Second.get(), "HD Webcam"));
}

TEST(DeviceIdentityTest, WithoutAPathTheDisplayNameIdentifies)
{
    TGstStructureRef Bare = Properties("p, device.api=libcamera");
    EXPECT_EQ(DeviceIdentity(Bare.get(), "Internal front camera"), "name:Internal front camera");
    EXPECT_EQ(DeviceIdentity(nullptr, "Cam"), "name:Cam");
}

TEST(DevicePositionTest, ReadsTheReportedLocation)
{
    struct TCase {
        char const* Text;
        TCameraKind Expected;
    };
    for (TCase const& Case : { TCase { "p, api.libcamera.location=front", TCameraKind::FrontCamera },
             TCase { "p, api.libcamera.location=back", TCameraKind::BackCamera },
             TCase { "p, camera.location=front", TCameraKind::FrontCamera },
             TCase { "p, api.libcamera.location=external", TCameraKind::Default },
             TCase { "p, device.path=/dev/video0", TCameraKind::Default } }) {
        TGstStructureRef Structure = Properties(Case.Text);
        EXPECT_EQ(DevicePosition(Structure.get()), Case.Expected) << Case.Text;
    }
    EXPECT_EQ(DevicePosition(nullptr), TCameraKind::Default);
}

TEST(SelectDeviceTest, FirstDeviceOfTheKindElseTheFirstDevice)
{
    using K = TCameraKind;
    struct TCase {
        std::vector<K> Positions;
        K Kind;
        int Expected;
    };
    for (TCase const& Case : {
             TCase { {}, K::Default, -1 },
             TCase { {}, K::FrontCamera, -1 },
             TCase { { K::Default, K::FrontCamera, K::BackCamera, K::FrontCamera }, K::FrontCamera, 1 },
             TCase { { K::Default, K::FrontCamera, K::BackCamera }, K::BackCamera, 2 },
             TCase { { K::Default, K::FrontCamera, K::BackCamera }, K::Default, 0 },
             // No device reports a position: both kinds select the default device.
             TCase { { K::Default, K::Default }, K::FrontCamera, 0 },
             TCase { { K::Default, K::Default }, K::BackCamera, 0 },
         }) {
        EXPECT_EQ(SelectDevice(Case.Positions, Case.Kind), Case.Expected);
    }
}

} // namespace
} // namespace Zelvane
