#include "app/Run.h"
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

} // namespace
} // namespace Zelvane
