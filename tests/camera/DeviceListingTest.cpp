// The real cameras' listing, selection and removal watch, without a webcam or PipeWire: the tests
// plug devices of their own provider in and out (TestDeviceProvider.h) and drive the real-device
// camera (TGstCamera on TGstDeviceSource) as the form does.

#include "CameraTestSupport.h"
#include "TestDeviceProvider.h"
#include "backends/gstreamer/GstCameraDevices.h"
#include "backends/gstreamer/GstCameraFaults.h"
#include "backends/gstreamer/GstDeviceCamera.h"
#include "backends/gstreamer/GstInit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace Zelvane {

static void PrintTo(TVideoCaptureSetting const& Mode, std::ostream* Stream)
{
    *Stream << Mode.Width << "x" << Mode.Height << "@" << Mode.FrameRate;
}

namespace {

using TClock = std::chrono::steady_clock;

// The program's device monitor takes the providers registered when it is made (at the first
// listing of the process): the tests' provider is registered before any test runs.
class TTestDeviceEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        EnsureGstInitialized();
        RegisterTestDeviceProvider();
    }
};

testing::Environment* const TestDeviceEnvironment
    = testing::AddGlobalTestEnvironment(new TTestDeviceEnvironment);

// Each camera has a first (default) mode of its own width, so a frame tells which camera sent it.
TTestDeviceSpec Webcam(std::string Path, std::int32_t Width, std::int32_t Height, std::string Location = "")
{
    TTestDeviceSpec Spec;
    Spec.DisplayName = "Test webcam " + Path.substr(Path.find_last_of('/') + 1);
    Spec.Path = std::move(Path);
    Spec.Location = std::move(Location);
    Spec.Modes = { Mode(Width, Height, 30) };
    return Spec;
}

class DeviceListingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The first listing starts the program's monitor: waited for without the camera's bound, so
        // that a slow device service at start does not fail the test. It finds none of the machine's
        // devices (hidden) and none of an earlier test's.
        std::optional<std::vector<TGstCameraDevice>> const Listed = ListCameraDevices(HangLimit);
        ASSERT_TRUE(Listed.has_value());
        ASSERT_TRUE(Devices.ProviderStarted())
            << "the device monitor was made before the provider was registered";
        ASSERT_TRUE(Listed->empty()) << Listed->front().Identity;
    }

    void MakeCamera()
    {
        Camera = std::make_unique<TGstCamera>(std::make_unique<TGstDeviceSource>());
        RecordFrames(*Camera, Log);
        Camera->OnStoppedByItself = [this](std::string const& Reason) { Stopped.push_back(Reason); };
        Camera->OnStartFailed = [this](std::string const& Reason) { StartFailed.push_back(Reason); };
    }

    // True once Count more frames have reached the main thread, the camera not stopping by itself
    // meanwhile.
    bool MoreFrames(int Count)
    {
        int const Before = Log.Frames;
        std::size_t const StoppedBefore = Stopped.size();
        return PumpUntil(Platform, [&] {
            return Log.Frames >= Before + Count || Stopped.size() > StoppedBefore;
        }) && Stopped.size() == StoppedBefore;
    }

    // The camera runs on this device: it names it, and the frames that come have the width of its
    // first (default) mode.
    void ExpectRunningOn(TTestDeviceSpec const& Device)
    {
        ASSERT_TRUE(Camera->Active()) << (StartFailed.empty() ? "" : StartFailed.back());
        EXPECT_EQ(Camera->Identity(), Device.Identity());
        EXPECT_EQ(Camera->Name(), Device.DisplayName);
        ASSERT_TRUE(MoreFrames(2));
        EXPECT_EQ(Log.Widths.back(), Device.Modes.front().Width);
    }

    // Unplugs the device and waits for the camera to say it stopped by itself; the milliseconds it
    // took, or a negative value if it never said.
    double UnplugAndWaitForStop(std::string const& Identity)
    {
        std::size_t const StoppedBefore = Stopped.size();
        auto const Begin = TClock::now();
        Devices.Unplug(Identity);
        // Several times the second the removal is due in: the bound only catches a removal never told.
        if (!PumpUntil(
                Platform, [&] { return Stopped.size() > StoppedBefore; }, std::chrono::seconds(5))) {
            return -1;
        }
        return std::chrono::duration<double, std::milli>(TClock::now() - Begin).count();
    }

    THeadlessPlatform Platform;
    TTestDevices Devices;
    std::unique_ptr<TGstCamera> Camera; // goes before the devices
    TFrameLog Log;
    std::vector<std::string> Stopped, StartFailed;
};

// --- the order of the devices ---

class DeviceOrderTest : public DeviceListingTest,
                        public testing::WithParamInterface<std::vector<std::string>> { };

// However the devices were plugged in, they are listed by identity with numbers compared as numbers;
// the default and front camera is the first, the back camera the second, and a start runs the
// device selected.
TEST_P(DeviceOrderTest, DevicesAreOrderedByIdentityWhateverTheOrderTheyCameIn)
{
    std::vector<TTestDeviceSpec> const Known = { Webcam("/dev/video1", 320, 240),
        Webcam("/dev/video2", 176, 144), Webcam("/dev/video10", 240, 180) };
    for (std::string const& Path : GetParam()) {
        Devices.Plug(*std::find_if(
            Known.begin(), Known.end(), [&](TTestDeviceSpec const& Spec) { return Spec.Path == Path; }));
    }

    std::optional<std::vector<TGstCameraDevice>> const Listed = ListCameraDevices(HangLimit);
    ASSERT_TRUE(Listed.has_value());
    std::vector<std::string> Identities;
    for (TGstCameraDevice const& Device : *Listed) {
        Identities.push_back(Device.Identity);
        EXPECT_EQ(Device.Position, TCameraKind::Default);
    }
    EXPECT_EQ(Identities, (std::vector<std::string> { "/dev/video1", "/dev/video2", "/dev/video10" }));

    MakeCamera();
    EXPECT_EQ(Camera->AvailableCaptureSettings(), Known[0].Modes);
    EXPECT_EQ(Camera->Identity(), "/dev/video1");
    Camera->SetKind(TCameraKind::FrontCamera);
    EXPECT_EQ(Camera->Identity(), "/dev/video1");
    Camera->SetKind(TCameraKind::BackCamera);
    EXPECT_EQ(Camera->Identity(), "/dev/video2");
    EXPECT_EQ(Camera->AvailableCaptureSettings(), Known[1].Modes);
    Camera->SetActive(true);
    ExpectRunningOn(Known[1]);
}

std::vector<std::vector<std::string>> EveryPlugOrder()
{
    std::vector<std::string> Order = { "/dev/video1", "/dev/video10", "/dev/video2" };
    std::vector<std::vector<std::string>> Orders;
    do {
        Orders.push_back(Order);
    } while (std::next_permutation(Order.begin(), Order.end()));
    return Orders;
}

INSTANTIATE_TEST_SUITE_P(PlugOrders, DeviceOrderTest, testing::ValuesIn(EveryPlugOrder()),
    [](testing::TestParamInfo<std::vector<std::string>> const& Info) {
        std::string Name = "Plugged";
        for (std::string const& Path : Info.param) {
            Name += "_" + Path.substr(Path.find_last_of('/') + 1);
        }
        return Name;
    });

// --- removal of the running device ---

// What is done to the camera and the devices, one step at a time, as the form and a user would.
enum class TAction { Start, Stop, SwitchToBack, LookForDevices, Plug, UnplugAndSeeItStop };

struct TStep {
    TAction Action;
    char const* Path = nullptr; // the device plugged or unplugged
};

struct TRemovalCase {
    char const* Name;
    std::vector<TStep> Steps; // after /dev/video1, 2 and 3 were plugged in
    char const* Running; // the device the camera runs on then
    char const* Another; // a device that is not running: its removal changes nothing
};

std::vector<TTestDeviceSpec> const RemovalWebcams = { Webcam("/dev/video0", 160, 120),
    Webcam("/dev/video1", 320, 240), Webcam("/dev/video2", 176, 144), Webcam("/dev/video3", 240, 180) };

TTestDeviceSpec const& RemovalWebcam(std::string const& Path)
{
    return *std::find_if(RemovalWebcams.begin(), RemovalWebcams.end(),
        [&](TTestDeviceSpec const& Spec) { return Spec.Path == Path; });
}

class DeviceRemovalTest : public DeviceListingTest, public testing::WithParamInterface<TRemovalCase> {
protected:
    void Do(TStep const& Step)
    {
        switch (Step.Action) {
        case TAction::Start:
            Camera->SetActive(true);
            ASSERT_TRUE(Camera->Active()) << (StartFailed.empty() ? "" : StartFailed.back());
            break;
        case TAction::Stop:
            Camera->SetActive(false);
            break;
        case TAction::SwitchToBack:
            Camera->SetKind(TCameraKind::BackCamera); // restarts a running camera on the back device
            break;
        case TAction::LookForDevices:
            Camera->LookForDevices();
            break;
        case TAction::Plug:
            Devices.Plug(RemovalWebcam(Step.Path));
            break;
        case TAction::UnplugAndSeeItStop:
            ASSERT_GE(UnplugAndWaitForStop(Step.Path), 0);
            ASSERT_EQ(Stopped, std::vector<std::string> { CameraFault::Unplugged });
            Stopped.clear();
            break;
        }
    }
};

// Whichever way the camera came to run on a device, unplugging another device changes nothing (it
// stays active and frames keep coming), and unplugging its own device stops it within a moment with
// "it was unplugged", released.
TEST_P(DeviceRemovalTest, TheRunningDeviceRemovedIsToldAnotherRemovedChangesNothing)
{
    for (char const* Path : { "/dev/video1", "/dev/video2", "/dev/video3" }) {
        Devices.Plug(RemovalWebcam(Path));
    }
    MakeCamera();
    for (TStep const& Step : GetParam().Steps) {
        ASSERT_NO_FATAL_FAILURE(Do(Step));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectRunningOn(RemovalWebcam(GetParam().Running)));

    Devices.Unplug(GetParam().Another);
    EXPECT_TRUE(MoreFrames(10)) << "the removal of " << GetParam().Another
                                << " stopped the camera running on " << GetParam().Running;
    EXPECT_TRUE(Camera->Active());

    double const Milliseconds = UnplugAndWaitForStop(GetParam().Running);
    ASSERT_GE(Milliseconds, 0) << "the removal of the running device " << GetParam().Running
                               << " was not told";
    std::cout << "[ timing   ] " << GetParam().Name << ": removal told after " << Milliseconds << " ms\n";
    EXPECT_EQ(Stopped, std::vector<std::string> { CameraFault::Unplugged });
    EXPECT_FALSE(Camera->Active());
    EXPECT_TRUE(Camera->Released());
    EXPECT_TRUE(StartFailed.empty());
}

INSTANTIATE_TEST_SUITE_P(Starts, DeviceRemovalTest,
    testing::Values(TRemovalCase { "FirstStart", { { TAction::Start } }, "/dev/video1", "/dev/video3" },
        // The device the front camera ran on goes too: it is not the one running now.
        TRemovalCase { "AfterSwitchingToTheBackCamera", { { TAction::Start }, { TAction::SwitchToBack } },
            "/dev/video2", "/dev/video1" },
        // A device plugged in later comes first by identity: the new listing runs it.
        TRemovalCase { "AfterLookingForDevicesAgain",
            { { TAction::Start }, { TAction::Stop }, { TAction::Plug, "/dev/video0" },
                { TAction::LookForDevices }, { TAction::Start } },
            "/dev/video0", "/dev/video1" },
        // Unplugged while it ran, plugged back, found by looking again and started.
        TRemovalCase { "AfterAStopByItselfAndLookingAgain",
            { { TAction::Start }, { TAction::UnplugAndSeeItStop, "/dev/video1" },
                { TAction::Plug, "/dev/video1" }, { TAction::LookForDevices }, { TAction::Start } },
            "/dev/video1", "/dev/video2" }),
    [](testing::TestParamInfo<TRemovalCase> const& Info) { return std::string(Info.param.Name); });

// --- modes and kind across new listings ---

struct TReplugCase {
    char const* Name;
    bool WhileRunning; // unplugged while it ran (it stops by itself), else while stopped
};

class DeviceReplugTest : public DeviceListingTest, public testing::WithParamInterface<TReplugCase> {
protected:
    // Unplugs the running device as the case says; the camera is stopped afterwards either way.
    void UnplugAsTheCaseSays(std::string const& Identity)
    {
        if (GetParam().WhileRunning) {
            ASSERT_GE(UnplugAndWaitForStop(Identity), 0);
            ASSERT_EQ(Stopped, std::vector<std::string> { CameraFault::Unplugged });
        } else {
            Camera->SetActive(false);
            Devices.Unplug(Identity);
        }
        EXPECT_FALSE(Camera->Active());
    }
};

// Another camera under the identity of one that went: looking again gives the new camera's modes,
// and it starts in its own default mode.
TEST_P(DeviceReplugTest, AnotherCameraUnderTheSameIdentityBringsItsOwnModes)
{
    TTestDeviceSpec Old = Webcam("/dev/video1", 320, 240);
    Old.Modes.push_back(Mode(160, 120, 30));
    TTestDeviceSpec New = Webcam("/dev/video1", 176, 144);
    New.Modes.front().SetFrameRate(15);
    New.DisplayName = "Another test webcam";
    Devices.Plug(Old);
    MakeCamera();
    ASSERT_EQ(Camera->AvailableCaptureSettings(), Old.Modes);
    Camera->SetActive(true);
    ASSERT_NO_FATAL_FAILURE(ExpectRunningOn(Old));

    ASSERT_NO_FATAL_FAILURE(UnplugAsTheCaseSays(Old.Identity()));
    Devices.Plug(New);
    Camera->LookForDevices();
    EXPECT_EQ(Camera->AvailableCaptureSettings(), New.Modes);
    EXPECT_EQ(Camera->CaptureSetting(), New.Modes.front());
    Camera->SetActive(true);
    ASSERT_NO_FATAL_FAILURE(ExpectRunningOn(New));
    EXPECT_EQ(Log.Heights.back(), 144);
}

INSTANTIATE_TEST_SUITE_P(Unplugged, DeviceReplugTest,
    testing::Values(TReplugCase { "WhileStopped", false }, TReplugCase { "WhileRunning", true }),
    [](testing::TestParamInfo<TReplugCase> const& Info) { return std::string(Info.param.Name); });

struct TKindCase {
    char const* Name;
    std::vector<TTestDeviceSpec> Plugged;
    char const* Back; // the device the back camera is
};

class DeviceKindTest : public DeviceListingTest, public testing::WithParamInterface<TKindCase> { };

// The back camera selected, its device stops by itself (unplugged and plugged back), and looking
// again for devices and starting runs the back device again, not the default one.
TEST_P(DeviceKindTest, TheBackCameraStaysSelectedThroughAStopByItselfAndANewListing)
{
    for (TTestDeviceSpec const& Spec : GetParam().Plugged) {
        Devices.Plug(Spec);
    }
    TTestDeviceSpec const& Back = *std::find_if(GetParam().Plugged.begin(), GetParam().Plugged.end(),
        [](TTestDeviceSpec const& Spec) { return Spec.Path == GetParam().Back; });
    MakeCamera();
    Camera->SetKind(TCameraKind::BackCamera);
    Camera->SetActive(true);
    ASSERT_NO_FATAL_FAILURE(ExpectRunningOn(Back));

    ASSERT_GE(UnplugAndWaitForStop(Back.Identity()), 0);
    ASSERT_EQ(Stopped, std::vector<std::string> { CameraFault::Unplugged });
    Devices.Plug(Back);
    Camera->LookForDevices();
    Camera->SetActive(true);
    ASSERT_NO_FATAL_FAILURE(ExpectRunningOn(Back));
}

INSTANTIATE_TEST_SUITE_P(Positions, DeviceKindTest,
    testing::Values(
        // A desktop's webcams report no position: the back camera is the second by identity.
        TKindCase { "NoneReported", { Webcam("/dev/video2", 176, 144), Webcam("/dev/video1", 320, 240) },
            "/dev/video2" },
        // Reported positions ("camera.location") choose, whatever the order of identities.
        TKindCase { "Reported",
            { Webcam("/dev/video3", 240, 180, "back"), Webcam("/dev/video1", 320, 240),
                Webcam("/dev/video2", 176, 144, "front") },
            "/dev/video3" }),
    [](testing::TestParamInfo<TKindCase> const& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace Zelvane
