#pragma once

// The headless platform's virtual camera: it keeps what it is given, for tests to read.

#include "graphics/Bitmap.h"
#include "platform/VirtualCamera.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zelvane {

class TFakeVirtualCamera final : public IVirtualCamera {
public:
    // Start fails with this phrase when it is not empty.
    std::string StartError;
    bool Published = false;
    std::int32_t Starts = 0;
    std::int32_t Stops = 0;
    // Every picture sent while published, copied, with its rate.
    struct TSent {
        std::shared_ptr<TBitmap> Picture;
        double Rate = 0;
    };
    std::vector<TSent> Sent;

    bool Start(std::string& Error) override
    {
        ++Starts;
        if (!StartError.empty()) {
            Error = StartError;
            return false;
        }
        Published = true;
        return true;
    }
    void Stop() override
    {
        if (Published)
            ++Stops;
        Published = false;
    }
    void Send(TBitmap const& Picture, double Rate) override
    {
        if (!Published)
            return;
        auto Copy = std::make_shared<TBitmap>();
        Copy->Assign(Picture);
        Sent.push_back({ std::move(Copy), Rate });
    }
};

} // namespace Zelvane
