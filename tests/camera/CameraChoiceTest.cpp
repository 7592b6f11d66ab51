// What ZELVANE_CAMERA selects: "test" the built-in test camera; anything else the real cameras,
// and a value that is set but not understood is named in one line.

#include "CameraTestSupport.h"
#include "backends/gstreamer/GstCameraFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace Zelvane {
namespace {

TEST(CameraChoiceTest, OnlyTestSelectsTheTestCameraAndOtherValuesAreNamed)
{
    THeadlessPlatform Platform;
    struct TCase {
        char const* Value;
        bool TestCamera;
        std::string Said;
    };
    auto NotUnderstood = [](std::string const& Value) {
        return "zelvane: ZELVANE_CAMERA=" + Value
            + " is not understood; the only accepted value is \"test\"; using the real cameras\n";
    };
    TCase const Cases[] = {
        { nullptr, false, "" },
        { "", false, "" },
        { "test", true, "" },
        { "TEST", false, NotUnderstood("TEST") },
        { "foo", false, NotUnderstood("foo") },
        { "test ", false, NotUnderstood("test ") },
    };
    for (TCase const& Case : Cases) {
        std::string const Value = Case.Value != nullptr ? Case.Value : "(unset)";
        testing::internal::CaptureStderr();
        std::unique_ptr<ICameraBackend> Camera = CreateGstCameraFor(Case.Value);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), Case.Said) << Value;
        ASSERT_NE(Camera, nullptr);
        bool const IsTestCamera = Camera->Name() == TGstTestSource().Name()
            && Camera->AvailableCaptureSettings() == TGstTestSource::TestModes();
        EXPECT_EQ(IsTestCamera, Case.TestCamera) << Value;
    }
}

} // namespace
} // namespace Zelvane
