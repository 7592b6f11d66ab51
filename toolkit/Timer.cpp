#include "toolkit/Timer.h"

#include "platform/Platform.h"

namespace Zelvane {

// A new timer is enabled, as a timer placed on a form is; the form description usually
// disables it at once.
TTimer::TTimer(TComponent* Owner)
    : TComponent(Owner)
{
    Platform().Timers().TimerChanged(*this);
}

TTimer::~TTimer()
{
    FEnabled = false;
    if (PlatformInstalled())
        Platform().Timers().TimerChanged(*this);
}

void TTimer::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    Platform().Timers().TimerChanged(*this);
}

void TTimer::SetInterval(std::int32_t Milliseconds)
{
    if (FInterval == Milliseconds)
        return;
    FInterval = Milliseconds;
    Platform().Timers().TimerChanged(*this);
}

void TTimer::Tick()
{
    if (FEnabled && FInterval > 0 && OnTimer)
        OnTimer(this);
}

} // namespace Zelvane
