#include "backends/headless/FakeCamera.h"

#include "platform/Platform.h"

#include <utility>

namespace Zelvane {

void TFakeCamera::SetActive(bool Active)
{
    if (Active == FActive)
        return;
    if (Active) {
        ++Starts;
        if (FailStart) {
            if (OnStartFailed)
                OnStartFailed(FailStartReason);
            return;
        }
        std::vector<TVideoCaptureSetting> const Offered = AvailableCaptureSettings();
        if (Offered.empty())
            return;
        // Without a mode asked for, the device chooses its first one.
        if (FSetting == TVideoCaptureSetting {})
            FSetting = Offered.front();
        FCancel.Reset();
        FActive = true;
    } else {
        ++Stops;
        FActive = false;
        // A frame hand-off waiting for the main thread is released, as a real camera's stop does.
        FCancel.Cancel();
    }
}

void TFakeCamera::StopByItself(std::string Reason)
{
    FActive = false;
    FCancel.Cancel();
    Platform().MainThread().Post([Self = std::weak_ptr<TFakeCamera*>(FSelf), Reason = std::move(Reason)] {
        std::shared_ptr<TFakeCamera*> const Alive = Self.lock();
        if (Alive && !(*Alive)->FActive && (*Alive)->OnStoppedByItself)
            (*Alive)->OnStoppedByItself(Reason);
    });
}

std::vector<TVideoCaptureSetting> TFakeCamera::AvailableCaptureSettings()
{
    if (auto Found = Modes.find(FKind); Found != Modes.end())
        return Found->second;
    if (auto Found = Modes.find(TCameraKind::Default); Found != Modes.end())
        return Found->second;
    return {};
}

void TFakeCamera::SetCaptureSetting(TVideoCaptureSetting const& Setting)
{
    Applied.push_back(Setting);
    FSetting = Setting;
}

void TFakeCamera::SampleBufferToBitmap(TBitmap& Bitmap, bool Mirror)
{
    if (!FActive || !FCurrent || FCurrent->IsEmpty())
        return;
    Bitmap.CopyFrom(reinterpret_cast<std::uint8_t const*>(FCurrent->Bits()), FCurrent->Width(),
        FCurrent->Height(), static_cast<std::ptrdiff_t>(FCurrent->Width()) * 4, Mirror);
}

void TFakeCamera::DeliverFrame(TBitmap const& Frame)
{
    THandOffScope Scope(FCancel);
    FCurrent = &Frame;
    std::int64_t const MediaTime = FFramesDelivered++ * 33'333'333;
    struct TClear {
        TBitmap const*& Current;
        ~TClear() { Current = nullptr; }
    } Clear { FCurrent };
    if (OnFrame)
        OnFrame(MediaTime);
}

} // namespace Zelvane
