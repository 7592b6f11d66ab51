#pragma once

#include "toolkit/Component.h"

#include <cstdint>

namespace Zelvane {

// Raises OnTimer on the main thread every Interval milliseconds while Enabled.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* Owner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    // Enabling a running timer keeps it running on its old schedule.
    void SetEnabled(bool Value);
    std::int32_t Interval() const { return FInterval; }
    void SetInterval(std::int32_t Milliseconds);

    TNotifyEvent OnTimer;
    // Called by the timer host for each period.
    void Tick();

private:
    bool FEnabled = true;
    std::int32_t FInterval = 1000;
};

} // namespace Zelvane
