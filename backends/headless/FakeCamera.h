#pragma once

// A scripted camera for tests: modes per kind, a start that can be made to fail, and frames
// delivered by the test on the calling thread (which stands for the capture thread).

#include "platform/CameraBackend.h"
#include "toolkit/HandOff.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zelvane {

class TFakeCamera final : public ICameraBackend {
public:
    // Modes offered per selected kind; a kind missing here offers Modes[TCameraKind::Default].
    std::map<TCameraKind, std::vector<TVideoCaptureSetting>> Modes;
    bool FailStart = false;
    std::string FailStartReason = "it is busy: another program is using it";
    // Every mode asked for, in order.
    std::vector<TVideoCaptureSetting> Applied;
    // Starts counts every attempt to start a stopped camera (also failed ones); Stops counts
    // every stop of a running one.
    int Starts = 0, Stops = 0;

    void SetActive(bool Active) override;
    bool Active() const override { return FActive; }
    void SetKind(TCameraKind Kind) override { FKind = Kind; }
    TCameraKind Kind() const { return FKind; }
    std::vector<TVideoCaptureSetting> AvailableCaptureSettings() override;
    void SetCaptureSetting(TVideoCaptureSetting const& Setting) override;
    TVideoCaptureSetting CaptureSetting() const override { return FSetting; }
    // Makes the camera report a mode in force without it being asked for.
    void ForceCaptureSetting(TVideoCaptureSetting const& Setting) { FSetting = Setting; }
    std::unique_ptr<ICameraFrame> OpenSampleBuffer(TBitmap& Bitmap, bool Mirror) override;
    std::string Name() const override { return "Fake camera"; }

    // The camera stops by itself, as an unplugged or failing one does: inactive at once (a hand-off
    // under way is released), and OnStoppedByItself(Reason) posted to the main thread.
    void StopByItself(std::string Reason);

    // Raises the frame-ready event with Frame as the current frame, whatever the state (an event
    // under way while the camera stops). Returns when the handler has returned. Called from another
    // thread it stands for the capture thread: a hand-off (Synchronize) in the handler waits for
    // the main thread, and a stop (SetActive(false)) releases it, as a real camera's stop does.
    void DeliverFrame(TBitmap const& Frame);

private:
    bool FActive = false;
    TCameraKind FKind = TCameraKind::Default;
    TVideoCaptureSetting FSetting;
    TBitmap const* FCurrent = nullptr;
    std::int64_t FFramesDelivered = 0;
    THandOffCancel FCancel;
    // Lets a call posted by StopByItself find out whether the camera still exists.
    std::shared_ptr<TFakeCamera*> FSelf = std::make_shared<TFakeCamera*>(this);
};

} // namespace Zelvane
