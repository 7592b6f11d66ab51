// Device identity across providers, reported positions, the order of devices and the choice of
// device per kind.

#include "backends/gstreamer/GstDeviceInfo.h"
#include "backends/gstreamer/GstInit.h"
#include "backends/gstreamer/GstRef.h"
#include "platform/CameraDeviceChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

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

// The program's own shared camera is never one of its cameras; a node of another program that
// bears the same name, or a camera described like it, still is.
TEST(DeviceIdentityTest, TheProgramsOwnSharedCameraIsToldApart)
{
    std::string const Own = std::to_string(static_cast<long long>(getpid()));
    struct TCase {
        std::string Properties;
        bool Own;
    } const Cases[] = {
        { "p, node.name=Zelvane, node.description=\"Zelvane snake view\", media.class=Video/Source", true },
        { "p, node.name=Zelvane, application.process.id=(string)" + Own, true },
        { "p, node.name=Zelvane, application.process.id=(string)"
                + std::to_string(static_cast<long long>(getpid()) + 1),
            false },
        { "p, node.name=zelvane-e2e-cam1, node.description=\"Zelvane snake view\"", false },
        { "p, node.name=Zelvane2", false },
        { "p, device.path=/dev/video0", false },
    };
    for (TCase const& Case : Cases) {
        SCOPED_TRACE(Case.Properties);
        TGstStructureRef Listed = Properties(Case.Properties.c_str());
        ASSERT_TRUE(Listed);
        EXPECT_EQ(IsOwnSharedCamera(Listed.get()), Case.Own);
    }
    EXPECT_FALSE(IsOwnSharedCamera(nullptr));
}

TEST(DeviceIdentityTest, WithoutAPathTheDisplayNameIdentifies)
{
    TGstStructureRef Bare = Properties("p, device.api=libcamera");
    EXPECT_EQ(DeviceIdentity(Bare.get(), "Internal front camera"), "name:Internal front camera");
    EXPECT_EQ(DeviceIdentity(nullptr, "Cam"), "name:Cam");
}

// Two PipeWire nodes with the same description (two virtual cameras, two libcamera sensors) stay
// two cameras: their node names tell them apart.
TEST(DeviceIdentityTest, APipeWireNodeWithoutAPathIsIdentifiedByItsNodeName)
{
    TGstStructureRef First = Properties("pipewire-proplist, node.name=cam1, media.class=Video/Source");
    TGstStructureRef Second = Properties("pipewire-proplist, node.name=cam2, media.class=Video/Source");
    EXPECT_EQ(DeviceIdentity(First.get(), "Camera"), "node:cam1");
    EXPECT_EQ(DeviceIdentity(Second.get(), "Camera"), "node:cam2");
    // A V4L2 device behind its PipeWire node is still its device node.
    TGstStructureRef V4l2Node
        = Properties("pipewire-proplist, node.name=v4l2_input.usb-1, api.v4l2.path=/dev/video0");
    EXPECT_EQ(DeviceIdentity(V4l2Node.get(), "HD Webcam"), "/dev/video0");
}

TEST(DeviceOrderTest, IdentitiesCompareWithTheirNumbersAsNumbers)
{
    struct TCase {
        char const* A;
        char const* B;
        bool Before;
    };
    for (TCase const& Case : {
             TCase { "/dev/video2", "/dev/video10", true },
             TCase { "/dev/video10", "/dev/video2", false },
             TCase { "/dev/video0", "/dev/video0", false },
             TCase { "/dev/video02", "/dev/video2", false },
             TCase { "/dev/video2", "/dev/video02", false },
             TCase { "node:cam1", "node:cam2", true },
             TCase { "node:cam9", "node:cam10", true },
             TCase { "node:cam", "node:cam1", true },
             TCase { "node:cam1", "node:cam", false },
             TCase { "/dev/video1", "node:cam1", true },
             TCase { "name:B", "name:a", true },
         }) {
        EXPECT_EQ(DeviceIdentityBefore(Case.A, Case.B), Case.Before) << Case.A << " before " << Case.B;
    }
}

// Whatever order the devices are found in, sorting gives the same order.
TEST(DeviceOrderTest, TheOrderDoesNotDependOnTheOrderOfDiscovery)
{
    std::vector<std::string> const Expected { "/dev/video0", "/dev/video2", "/dev/video10", "node:cam1",
        "node:cam2" };
    std::vector<std::string> Found = Expected;
    std::sort(Found.begin(), Found.end());
    do {
        std::vector<std::string> Sorted = Found;
        std::stable_sort(Sorted.begin(), Sorted.end(),
            [](std::string const& A, std::string const& B) { return DeviceIdentityBefore(A, B); });
        EXPECT_EQ(Sorted, Expected);
    } while (std::next_permutation(Found.begin(), Found.end()));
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

// Devices in the order of their identities: a reported position wins; without any the front camera
// is the first device and the back camera the second; the default kind takes the first device.
TEST(SelectDeviceTest, ReportedPositionElseTheOrderOfTheDevices)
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
             TCase { {}, K::BackCamera, -1 },
             TCase { { K::Default, K::FrontCamera, K::BackCamera, K::FrontCamera }, K::FrontCamera, 1 },
             TCase { { K::Default, K::FrontCamera, K::BackCamera }, K::BackCamera, 2 },
             TCase { { K::Default, K::FrontCamera, K::BackCamera }, K::Default, 0 },
             // Some device reports a position, none this one: the default device.
             TCase { { K::Default, K::FrontCamera }, K::BackCamera, 0 },
             TCase { { K::BackCamera, K::Default }, K::FrontCamera, 0 },
             // No device reports a position: front is the first, back the second.
             TCase { { K::Default, K::Default }, K::FrontCamera, 0 },
             TCase { { K::Default, K::Default }, K::BackCamera, 1 },
             TCase { { K::Default, K::Default, K::Default }, K::BackCamera, 1 },
             TCase { { K::Default, K::Default }, K::Default, 0 },
             // One camera without a position serves both kinds.
             TCase { { K::Default }, K::FrontCamera, 0 },
             TCase { { K::Default }, K::BackCamera, 0 },
         }) {
        EXPECT_EQ(SelectDevice(Case.Positions, Case.Kind), Case.Expected)
            << Case.Positions.size() << " devices, kind " << static_cast<int>(Case.Kind);
    }
}

} // namespace
} // namespace Zelvane
