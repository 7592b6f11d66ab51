// The real-device camera on this machine: listing must be quick, and without a camera it offers
// no mode and a start leaves it inactive and released.

#include "CameraTestSupport.h"
#include "backends/gstreamer/GstCameraFactory.h"
#include "backends/gstreamer/GstInit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

namespace Zelvane {
namespace {

// Two tests drive the camera from CreateGstDeviceCamera through the ICameraBackend interface,
// against whatever hardware the machine has. The first lists the modes twice and once more after a
// kind switch, printing how long each step took. The second tries a start for each kind and needs
// a machine that offers no modes. Both construct a headless platform before the camera, so it is
// destroyed after it.
double MillisecondsSince(std::chrono::steady_clock::time_point Begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Begin).count();
}

TEST(DeviceCameraTest, ListsDevicesAndModes)
{
    THeadlessPlatform Platform;
    auto const Begin = std::chrono::steady_clock::now();
    // Initialized here so that its cost is timed apart from the first listing.
    EnsureGstInitialized();
    double const InitMs = MillisecondsSince(Begin);

    auto const ListBegin = std::chrono::steady_clock::now();
    std::unique_ptr<ICameraBackend> Camera = CreateGstDeviceCamera();
    std::vector<TVideoCaptureSetting> const Modes = Camera->AvailableCaptureSettings();
    double const ListMs = MillisecondsSince(ListBegin);

    auto const AgainBegin = std::chrono::steady_clock::now();
    std::vector<TVideoCaptureSetting> const Again = Camera->AvailableCaptureSettings();
    double const AgainMs = MillisecondsSince(AgainBegin);

    auto const SwitchBegin = std::chrono::steady_clock::now();
    Camera->SetKind(TCameraKind::FrontCamera);
    Camera->AvailableCaptureSettings();
    double const SwitchMs = MillisecondsSince(SwitchBegin);

    std::cout << "[ timing   ] gst_init " << InitMs << " ms, first listing of devices and modes " << ListMs
              << " ms (" << Modes.size() << " modes), cached " << AgainMs
              << " ms, re-listing on a kind switch " << SwitchMs << " ms\n";
    // Holds with no camera too, where both lists are empty.
    EXPECT_EQ(Again, Modes);
}

TEST(DeviceCameraTest, WithoutADeviceNothingIsOfferedAndAStartLeavesItInactive)
{
    THeadlessPlatform Platform;
    std::unique_ptr<ICameraBackend> Camera = CreateGstDeviceCamera();
    if (!Camera->AvailableCaptureSettings().empty()) {
        GTEST_SKIP() << "this machine has a camera";
    }
    for (TCameraKind Kind : { TCameraKind::Default, TCameraKind::FrontCamera, TCameraKind::BackCamera }) {
        Camera->SetKind(Kind);
        EXPECT_TRUE(Camera->AvailableCaptureSettings().empty());
        // From the second round on, this also checks that the 640 x 480 mode set in the round
        // before does not outlast the kind switch.
        EXPECT_EQ(Camera->CaptureSetting(), TVideoCaptureSetting {});
        Camera->SetCaptureSetting(Mode(640, 480, 30)); // a mode of a camera that has gone
        Camera->SetActive(true);
        EXPECT_FALSE(Camera->Active());
        // The 4 x 4 size is a marker: a copied frame would replace it.
        TBitmap Bitmap(4, 4);
        Camera->SampleBufferToBitmap(Bitmap, false);
        EXPECT_EQ(Bitmap.Width(), 4); // nothing copied while inactive
        Camera->SetActive(false);
    }
    // Released() is reached through the concrete type; the assertion ends the test before a failed
    // cast is dereferenced.
    auto* GstCamera = dynamic_cast<TGstCamera*>(Camera.get());
    ASSERT_NE(GstCamera, nullptr);
    EXPECT_TRUE(GstCamera->Released());
}

} // namespace
} // namespace Zelvane
