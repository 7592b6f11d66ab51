#include "app/Run.h"
#include "backends/headless/FakeVirtualCamera.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/qt/QtResources.h"
#include "main_form/Zelvane_main_form.h"
#include "platform/CameraBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace Zelvane {
namespace {

struct TFailureCase {
    char const* Name;
    std::function<void()> Fail;
    std::string Message;
};

class StartUpFailure : public ::testing::TestWithParam<TFailureCase> { };

// A failure while the form is built is shown in an error box and reported with status 1.
TEST_P(StartUpFailure, IsShownAndEndsWithStatusOne)
{
    TQtResources Resources;
    THeadlessPlatform Platform { &Resources };
    Platform.CameraFactory = []() -> std::unique_ptr<ICameraBackend> {
        GetParam().Fail();
        return nullptr;
    };
    EXPECT_EQ(RunZelvane(), 1);
    EXPECT_EQ(Platform.ErrorBoxes, std::vector<std::string> { GetParam().Message });
    EXPECT_EQ(ZelvaneMainForm, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUpFailure,
    ::testing::Values(
        TFailureCase { "Exception", [] { throw std::runtime_error("camera exploded"); }, "camera exploded" },
        TFailureCase { "AnythingElse", [] { throw 42; }, "" }),
    [](auto const& Info) { return std::string(Info.param.Name); });

// --virtual-camera: the form shares its picture from the start of the event loop; without it,
// nothing is shared.
class StartShared : public ::testing::TestWithParam<bool> { };

TEST_P(StartShared, SharesFromTheStartOnlyWhenAsked)
{
    TQtResources Resources;
    THeadlessPlatform Platform { &Resources };
    std::string Caption;
    bool Published = false;
    // Posted before the sharing: it posts the look, which then runs after it, and closes the form.
    Platform.Post([&] {
        Platform.Post([&] {
            Caption = ZelvaneMainForm->Caption();
            Published = Platform.LastVirtualCamera() && Platform.LastVirtualCamera()->Published;
            ZelvaneMainForm->Close();
        });
    });
    TOptions Options;
    Options.VirtualCamera = GetParam();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunZelvane(Options), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Published, GetParam());
    EXPECT_EQ(Caption, GetParam() ? "Zelvane: shared as a camera" : "Zelvane");
}

INSTANTIATE_TEST_SUITE_P(Cases, StartShared, ::testing::Bool(),
    [](auto const& Info) { return std::string(Info.param ? "Option" : "NoOption"); });

} // namespace
} // namespace Zelvane
