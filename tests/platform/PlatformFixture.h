#pragma once

// The headless platform installed for one test, with an empty form on it.

#include "backends/headless/HeadlessPlatform.h"
#include "toolkit/Form.h"

#include <gtest/gtest.h>

namespace Zelvane {

class PlatformFixture : public ::testing::Test {
protected:
    THeadlessPlatform Platform;
    TForm Form { nullptr };
};

} // namespace Zelvane
