/*
 * Plays a camera from what a test scripts, and answers through the callbacks OnFrame,
 * OnStartFailed and OnStoppedByItself. Two lists hold the devices: PlugIn and Unplug change
 * FPlugged at once, while FListed is a snapshot that ListDevices takes, and the selection is an
 * index into that snapshot. DeliverFrame lends its bitmap to OpenSampleBuffer for as long as
 * OnFrame runs. Both ways of stopping cancel FCancel, so a handler waiting for the main thread is
 * let go.
 */
#include "backends/headless/FakeCamera.h"

#include "platform/CameraDeviceChoice.h"
#include "platform/Platform.h"

#include <algorithm>
#include <utility>

namespace Zelvane {

void TFakeCamera::SetActive(bool Active)
{
    // A call that changes nothing counts neither as a start nor as a stop.
    if (Active == FActive)
        return;
    if (Active) {
        ++Starts;
        // The selection dates from the last listing, so it can name a device that has left
        // FPlugged since. When FailStart is set as well, GoneReason is the one reported.
        bool const Gone = FDevicesScripted && Selected() != nullptr && !Plugged(Selected()->Identity);
        if (FailStart || Gone) {
            if (OnStartFailed)
                OnStartFailed(Gone ? GoneReason : FailStartReason);
            return;
        }
        std::vector<TVideoCaptureSetting> const Offered = AvailableCaptureSettings();
        if (Offered.empty())
            return;
        // Without a mode asked for, the device chooses its first one.
        if (FSetting == TVideoCaptureSetting {})
            FSetting = Offered.front();
        // Undoes the cancel of an earlier stop before the new run hands off its first frame.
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
    // The call runs later, on the main thread. A camera started again by then is active, so the
    // old stop is not reported.
    Platform().MainThread().Post([Self = std::weak_ptr<TFakeCamera*>(FSelf), Reason = std::move(Reason)] {
        std::shared_ptr<TFakeCamera*> const Alive = Self.lock();
        if (Alive && !(*Alive)->FActive && (*Alive)->OnStoppedByItself)
            (*Alive)->OnStoppedByItself(Reason);
    });
}

void TFakeCamera::SetKind(TCameraKind Kind)
{
    FKind = Kind;
    if (FDevicesScripted)
        ListDevices();
}

void TFakeCamera::LookForDevices()
{
    ++Listings;
    if (FDevicesScripted)
        ListDevices();
}

void TFakeCamera::ListDevices()
{
    FListed = FPlugged;
    // Stable, so devices that compare equal keep the order they were plugged in.
    std::stable_sort(FListed.begin(), FListed.end(), [](TFakeDevice const& A, TFakeDevice const& B) {
        return DeviceIdentityBefore(A.Identity, B.Identity);
    });
    std::vector<TCameraKind> Positions;
    for (TFakeDevice const& Device : FListed)
        Positions.push_back(Device.Position);
    // SelectDevice sees the positions in sorted order, so its result indexes FListed; Selected
    // takes a negative one as no device.
    FSelected = SelectDevice(Positions, FKind);
    // The modes of one device mean nothing to another.
    FSetting = {};
}

void TFakeCamera::PlugIn(TFakeDevice Device)
{
    // Never set back: once the last device is unplugged the camera has none, and does not return
    // to Modes.
    FDevicesScripted = true;
    FPlugged.push_back(std::move(Device));
}

void TFakeCamera::Unplug(std::string const& Identity)
{
    std::erase_if(FPlugged, [&](TFakeDevice const& Device) { return Device.Identity == Identity; });
    // FListed still holds the device just erased from FPlugged, so SelectedIdentity can still name
    // it here.
    if (FActive && SelectedIdentity() == Identity)
        StopByItself(UnpluggedReason);
}

std::string TFakeCamera::SelectedIdentity() const
{
    TFakeDevice const* Device = Selected();
    return Device ? Device->Identity : std::string();
}

std::string TFakeCamera::Name() const
{
    if (!FDevicesScripted)
        return "Fake camera";
    TFakeDevice const* Device = Selected();
    return Device ? Device->Name : std::string();
}

// The pointer leads into FListed and holds only until the next ListDevices.
TFakeDevice const* TFakeCamera::Selected() const
{
    return FSelected >= 0 ? &FListed[static_cast<std::size_t>(FSelected)] : nullptr;
}

bool TFakeCamera::Plugged(std::string const& Identity) const
{
    return std::any_of(FPlugged.begin(), FPlugged.end(),
        [&](TFakeDevice const& Device) { return Device.Identity == Identity; });
}

std::vector<TVideoCaptureSetting> TFakeCamera::AvailableCaptureSettings()
{
    if (FDevicesScripted) {
        TFakeDevice const* Device = Selected();
        return Device ? Device->Modes : std::vector<TVideoCaptureSetting> {};
    }
    if (auto Found = Modes.find(FKind); Found != Modes.end())
        return Found->second;
    if (auto Found = Modes.find(TCameraKind::Default); Found != Modes.end())
        return Found->second;
    return {};
}

void TFakeCamera::SetCaptureSetting(TVideoCaptureSetting const& Setting)
{
    // Recorded whether or not the camera runs or offers the mode.
    Applied.push_back(Setting);
    FSetting = Setting;
}

std::unique_ptr<ICameraFrame> TFakeCamera::OpenSampleBuffer(TBitmap& Bitmap, bool Mirror)
{
    // FCurrent is null outside DeliverFrame, so a frame can be opened only from within OnFrame.
    if (!FActive || !FCurrent || FCurrent->IsEmpty())
        return nullptr;
    // The delivered bitmap is the frame: BGRA, rows packed.
    class TFrame final : public ICameraFrame {
    public:
        TFrame(TFramePlanes const& Planes, TBitmap& Bitmap, bool Mirror)
            : FBands(Planes, Bitmap, Mirror)
        {
        }
        TFrameBands& Bands() override { return FBands; }

    private:
        TFrameBands FBands;
    };
    TFramePlanes Planes;
    Planes.Format = TFrameFormat::Bgra;
    Planes.Width = FCurrent->Width();
    Planes.Height = FCurrent->Height();
    Planes.Data[0] = reinterpret_cast<std::uint8_t const*>(FCurrent->Bits());
    // Four bytes a pixel: a 640 x 480 frame has a stride of 2,560 and 1,228,800 bytes in all.
    Planes.Stride[0] = static_cast<std::ptrdiff_t>(FCurrent->Width()) * 4;
    Planes.Bytes[0] = static_cast<std::size_t>(Planes.Stride[0]) * static_cast<std::size_t>(Planes.Height);
    return std::make_unique<TFrame>(Planes, Bitmap, Mirror);
}

void TFakeCamera::DeliverFrame(TBitmap const& Frame)
{
    THandOffScope Scope(FCancel);
    FCurrent = &Frame;
    // The first frame gets 0, the third 66,666,666. A restart does not reset the count, so times
    // keep rising across runs.
    std::int64_t const MediaTime = FFramesDelivered++ * 33'333'333;
    // Clears FCurrent even when OnFrame throws, so no pointer to the caller's bitmap stays behind.
    struct TClear {
        TBitmap const*& Current;
        ~TClear() { Current = nullptr; }
    } Clear { FCurrent };
    if (OnFrame)
        OnFrame(MediaTime);
}

} // namespace Zelvane
