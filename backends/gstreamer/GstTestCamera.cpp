// The test camera's source: appsrc -> identity (sync) [-> identity (error-after)], in a bin.
// appsrc asks for each frame on its streaming thread and gets one at once, timestamped with its
// place in the stream; the first identity holds it until the pipeline clock reaches that time, so
// frames leave at the mode's rate, the pipeline runs live (identity's sync makes it skip preroll)
// and a stop interrupts the wait like any clock wait. A probe on the bin's output stamps each
// frame with the steady-clock time it leaves and counts it.

#include "backends/gstreamer/GstTestCamera.h"

#include "backends/gstreamer/GstTestJpegCycle.h"

#include <gst/app/gstappsrc.h>
#include <libyuv.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

namespace Zelvane {

namespace {

std::atomic<std::uint64_t> FramesMadeCount { 0 };

// The smallest mode (in pixels) in which a camera like a webcam sends MJPEG: 1280 x 720.
constexpr std::int64_t LargestRawPixels = 1280 * 720 - 1;
// Seconds the ball takes to cross the raw picture once.
constexpr double CrossingSeconds = 2.0;

constexpr std::uint32_t BallBgra = 0xFFF08020; // opaque orange (bytes B, G, R, A: 20 80 F0 FF)

TGstElementRef MakeElement(char const* Factory)
{
    return AdoptFloating(gst_element_factory_make(Factory, nullptr));
}

// The ball: a disc of the picture's height / 8 that crosses it at mid-height, wrapping round.
struct TBallPath {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Radius = 1;
    std::int64_t Period = 1; // frames per crossing

    TBallPath(std::int32_t W, std::int32_t H, std::int64_t Frames)
        : Width(W)
        , Height(H)
        , Radius(std::max(1, H / 8))
        , Period(std::max<std::int64_t>(1, Frames))
    {
    }
    // Centre of the ball in frame Index; frame 0 has it a quarter of the way in, fully visible.
    std::int32_t CentreX(std::int64_t Index) const
    {
        std::int64_t const Step = (Index + Period / 4) % Period;
        return static_cast<std::int32_t>(-Radius + (Width + 2 * std::int64_t { Radius }) * Step / Period);
    }
    std::int32_t CentreY() const { return Height / 2; }
    bool Inside(std::int32_t X, std::int32_t Y, std::int32_t Centre) const
    {
        std::int64_t const DX = X - Centre;
        std::int64_t const DY = Y - CentreY();
        return DX * DX + DY * DY <= std::int64_t { Radius } * Radius;
    }
};

// The still scene, opaque BGRA: a checkerboard of 32-pixel squares under two soft gradients, so
// that it has texture everywhere and no two squares look the same.
std::vector<std::uint32_t> RenderScene(std::int32_t Width, std::int32_t Height)
{
    std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
    for (std::int32_t Y = 0; Y < Height; ++Y) {
        for (std::int32_t X = 0; X < Width; ++X) {
            bool const Light = ((X / 32) + (Y / 32)) % 2 == 0;
            std::uint32_t const Base = Light ? 170 : 70;
            std::uint32_t const Blue = std::min<std::uint32_t>(
                255, Base + 60u * static_cast<std::uint32_t>(X) / static_cast<std::uint32_t>(Width));
            std::uint32_t const Red = std::min<std::uint32_t>(
                255, Base + 60u * static_cast<std::uint32_t>(Y) / static_cast<std::uint32_t>(Height));
            Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width)
                + static_cast<std::size_t>(X)]
                = 0xFF000000u | Red << 16 | Base << 8 | Blue;
        }
    }
    return Pixels;
}

// The ball's colour in BT.601 limited-range Y'CbCr, as libyuv's YUY2 conversion reads it.
struct TYuv {
    std::uint8_t Y, U, V;
};
TYuv BallYuv()
{
    double const B = BallBgra & 0xFF, G = (BallBgra >> 8) & 0xFF, R = (BallBgra >> 16) & 0xFF;
    auto const Clamp
        = [](double Value) { return static_cast<std::uint8_t>(std::clamp(std::lround(Value), 0L, 255L)); };
    return { Clamp(16 + 0.257 * R + 0.504 * G + 0.098 * B), Clamp(128 - 0.148 * R - 0.291 * G + 0.439 * B),
        Clamp(128 + 0.439 * R - 0.368 * G - 0.071 * B) };
}

// The frames of one test camera run; shared by appsrc's callbacks and every raw buffer in flight,
// so it lives until the last of them is gone.
class TFeed {
public:
    TFeed(TVideoCaptureSetting const& Setting, TGstTestCameraOptions const& Options)
        : FWidth(Setting.Width)
        , FHeight(Setting.Height)
        , FJpeg(TGstTestSource::SendsJpeg(Options.Frames, Setting))
        , FEndAfter(Options.Failure == TGstTestFailure::EndOfStream ? Options.FailAfterFrames : -1)
        , FPath(Setting.Width, Setting.Height,
              FJpeg ? static_cast<std::int64_t>(TGstTestJpegCycle::Length)
                    : std::llround(CrossingSeconds * std::max(1.0, Setting.FrameRate)))
    {
        gst_util_double_to_fraction(
            Setting.FrameRate > 0 ? Setting.FrameRate : 30.0, &FRateNumerator, &FRateDenominator);
    }

    // Renders what the run needs before the first frame (for JPEG the first frame only, when it
    // is not encoded yet); false when a JPEG frame cannot be made.
    bool Prepare();
    TGstCapsRef Caps() const;
    // appsrc's need-data: the next frame, or the end of the stream.
    void Feed(GstAppSrc* Source);

private:
    struct TSlot {
        std::vector<std::uint8_t> Data; // YUY2
        std::atomic<bool> InUse { false };
        std::int32_t BallX = 0; // where the ball is drawn in Data
    };
    // What a raw buffer holds on to: its slot, and the feed that owns the slot.
    struct TLease {
        std::shared_ptr<TFeed> Feed;
        TSlot* Slot;
    };

    void RenderSceneOnce();
    GstBuffer* RawFrame(std::int64_t Index);
    // The frame from the JPEG cycle, encoded first if no run has needed it yet; null when it
    // cannot be encoded.
    GstBuffer* JpegFrame(std::int64_t Index);
    void DrawBall(std::uint8_t* Frame, std::int32_t CentreX, bool Erase);

    std::int32_t FWidth, FHeight;
    bool FJpeg;
    int FEndAfter; // frames before the end of the stream; -1: never
    TBallPath FPath;
    gint FRateNumerator = 30, FRateDenominator = 1;
    std::int64_t FNext = 0;
    bool FEnded = false;
    std::vector<std::uint8_t> FScene; // YUY2; in JPEG runs only once a frame is to be encoded
    std::vector<std::unique_ptr<TSlot>> FSlots; // raw runs; grows only while every slot is in use
    std::shared_ptr<TGstTestJpegCycle> FJpegs; // JPEG runs

public:
    std::weak_ptr<TFeed> Self;
};

void TFeed::RenderSceneOnce()
{
    if (!FScene.empty()) {
        return;
    }
    std::vector<std::uint32_t> const Scene = RenderScene(FWidth, FHeight);
    FScene.resize(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight) * 2);
    libyuv::ARGBToYUY2(reinterpret_cast<std::uint8_t const*>(Scene.data()), FWidth * 4, FScene.data(),
        FWidth * 2, FWidth, FHeight);
}

bool TFeed::Prepare()
{
    if (FJpeg) {
        FJpegs = TGstTestJpegCycle::Of(FWidth, FHeight);
        TGstBufferRef First(JpegFrame(0));
        return First != nullptr;
    }
    RenderSceneOnce();
    return true;
}

TGstCapsRef TFeed::Caps() const
{
    if (FJpeg) {
        return TGstCapsRef(gst_caps_new_simple("image/jpeg", "width", G_TYPE_INT, FWidth, "height",
            G_TYPE_INT, FHeight, "framerate", GST_TYPE_FRACTION, FRateNumerator, FRateDenominator, nullptr));
    }
    // The scene is converted to YUY2 with BT.601's limited range; the caps say so.
    return TGstCapsRef(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "YUY2", "width",
        G_TYPE_INT, FWidth, "height", G_TYPE_INT, FHeight, "framerate", GST_TYPE_FRACTION, FRateNumerator,
        FRateDenominator, "colorimetry", G_TYPE_STRING, "bt601", nullptr));
}

// Puts the ball at CentreX into Frame (YUY2), or (Erase) puts the scene back where the ball is.
void TFeed::DrawBall(std::uint8_t* Frame, std::int32_t CentreX, bool Erase)
{
    static TYuv const Ball = BallYuv();
    std::int32_t const Radius = FPath.Radius;
    // Whole YUY2 pairs: start on an even column.
    std::int32_t const Left = std::max(0, CentreX - Radius) & ~1;
    std::int32_t const Right = std::min(FWidth, CentreX + Radius + 1);
    if (Right <= Left) {
        return;
    }
    std::size_t const RowBytes = static_cast<std::size_t>(FWidth) * 2;
    for (std::int32_t Y = std::max(0, FPath.CentreY() - Radius);
         Y < std::min(FHeight, FPath.CentreY() + Radius + 1); ++Y) {
        std::uint8_t* const Row = Frame + static_cast<std::size_t>(Y) * RowBytes;
        if (Erase) {
            std::uint8_t const* const SceneRow = FScene.data() + static_cast<std::size_t>(Y) * RowBytes;
            std::size_t const End = std::min(RowBytes, static_cast<std::size_t>(Right + Right % 2) * 2);
            std::copy(SceneRow + Left * 2, SceneRow + End, Row + Left * 2);
            continue;
        }
        for (std::int32_t X = Left; X < Right; X += 2) {
            bool const First = FPath.Inside(X, Y, CentreX);
            bool const Second = X + 1 < FWidth && FPath.Inside(X + 1, Y, CentreX);
            std::uint8_t* const Pair = Row + X * 2;
            if (First)
                Pair[0] = Ball.Y;
            if (Second)
                Pair[2] = Ball.Y;
            if (First || Second) {
                Pair[1] = Ball.U;
                Pair[3] = Ball.V;
            }
        }
    }
}

GstBuffer* TFeed::RawFrame(std::int64_t Index)
{
    // A slot no buffer downstream holds any more; a new one only while every slot is in use (the
    // ring settles at a handful: the frame on screen, one waiting, one under way).
    TSlot* Slot = nullptr;
    for (std::unique_ptr<TSlot>& Candidate : FSlots) {
        if (!Candidate->InUse.load(std::memory_order_acquire)) {
            Slot = Candidate.get();
            break;
        }
    }
    std::int32_t const CentreX = FPath.CentreX(Index);
    if (Slot == nullptr) {
        FSlots.push_back(std::make_unique<TSlot>());
        Slot = FSlots.back().get();
        Slot->Data = FScene;
    } else {
        DrawBall(Slot->Data.data(), Slot->BallX, true);
    }
    DrawBall(Slot->Data.data(), CentreX, false);
    Slot->BallX = CentreX;
    Slot->InUse.store(true, std::memory_order_relaxed);
    auto* Lease = new TLease { Self.lock(), Slot };
    return gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, Slot->Data.data(), Slot->Data.size(), 0,
        Slot->Data.size(), Lease, [](gpointer Data) {
            auto* Done = static_cast<TLease*>(Data);
            Done->Slot->InUse.store(false, std::memory_order_release);
            delete Done;
        });
}

GstBuffer* TFeed::JpegFrame(std::int64_t Index)
{
    TGstBufferRef Frame
        = FJpegs->Frame(static_cast<std::size_t>(Index % FPath.Period), [&](std::uint8_t* Yuy2) {
              RenderSceneOnce();
              std::copy(FScene.begin(), FScene.end(), Yuy2);
              DrawBall(Yuy2, FPath.CentreX(Index), false);
          });
    return Frame.release();
}

void TFeed::Feed(GstAppSrc* Source)
{
    if (FEnded) {
        return;
    }
    if (FEndAfter >= 0 && FNext >= FEndAfter) {
        FEnded = true;
        gst_app_src_end_of_stream(Source);
        return;
    }
    GstBuffer* Buffer = FJpeg ? JpegFrame(FNext) : RawFrame(FNext);
    if (Buffer == nullptr) {
        FEnded = true;
        GST_ELEMENT_ERROR(Source, STREAM, ENCODE, ("the test camera cannot encode JPEG"), (nullptr));
        return;
    }
    GstClockTime const Duration = gst_util_uint64_scale_int(GST_SECOND, FRateDenominator, FRateNumerator);
    GST_BUFFER_PTS(Buffer) = gst_util_uint64_scale_int(
        static_cast<guint64>(FNext) * GST_SECOND, FRateDenominator, FRateNumerator);
    GST_BUFFER_DURATION(Buffer) = Duration;
    ++FNext;
    gst_app_src_push_buffer(Source, Buffer); // takes the buffer
}

// Stamps each frame with the steady-clock time it leaves the source, and counts it.
GstPadProbeReturn StampFrame(GstPad*, GstPadProbeInfo* Info, gpointer)
{
    GstBuffer* Buffer = gst_buffer_make_writable(gst_pad_probe_info_get_buffer(Info));
    auto const Now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    gst_buffer_add_reference_timestamp_meta(
        Buffer, SourceTimeCaps(), static_cast<GstClockTime>(Now.count()), GST_CLOCK_TIME_NONE);
    GST_PAD_PROBE_INFO_DATA(Info) = Buffer;
    FramesMadeCount.fetch_add(1, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

} // namespace

TGstTestSource::TGstTestSource(TGstTestCameraOptions Options)
    : FOptions(Options)
{
}

std::uint64_t TGstTestSource::FramesMade()
{
    return FramesMadeCount.load(std::memory_order_relaxed);
}

bool TGstTestSource::SendsJpeg(TTestCameraFrames Frames, TVideoCaptureSetting const& Mode)
{
    switch (Frames) {
    case TTestCameraFrames::Raw:
        return false;
    case TTestCameraFrames::Jpeg:
        return true;
    case TTestCameraFrames::AsWebcam:
        break;
    }
    return std::int64_t { Mode.Width } * Mode.Height > LargestRawPixels;
}

std::vector<TVideoCaptureSetting> const& TGstTestSource::TestModes()
{
    static std::vector<TVideoCaptureSetting> const Modes = [] {
        struct TSizeRate {
            std::int32_t Width, Height;
            double Rate;
        };
        std::vector<TVideoCaptureSetting> Result;
        for (TSizeRate const Mode : { TSizeRate { 2560, 1440, 30 }, { 1920, 1080, 30 }, { 1280, 720, 60 },
                 { 1280, 720, 30 }, { 640, 480, 30 }, { 640, 480, 15 }, { 320, 240, 30 } }) {
            TVideoCaptureSetting Setting { Mode.Width, Mode.Height };
            Setting.SetFrameRate(Mode.Rate);
            Result.push_back(Setting);
        }
        return Result;
    }();
    return Modes;
}

TGstElementRef TGstTestSource::CreateElement(TVideoCaptureSetting const& Setting)
{
    if (Setting.Width <= 0 || Setting.Height <= 0) {
        return nullptr;
    }
    auto Feed = std::make_shared<TFeed>(Setting, FOptions);
    Feed->Self = Feed;
    if (!Feed->Prepare()) {
        return nullptr;
    }
    std::vector<TGstElementRef> Chain;
    Chain.push_back(MakeElement("appsrc"));
    Chain.push_back(MakeElement("identity"));
    if (FOptions.Failure == TGstTestFailure::Error) {
        // identity fails (posts an error and stops the stream) at its error-after'th buffer, so
        // exactly FailAfterFrames frames leave the source, as from a device that breaks down.
        Chain.push_back(MakeElement("identity"));
    }
    TGstElementRef Bin = AdoptFloating(gst_bin_new(nullptr));
    if (!Bin
        || std::any_of(Chain.begin(), Chain.end(), [](TGstElementRef const& Element) { return !Element; })) {
        return nullptr;
    }

    GstAppSrc* Source = GST_APP_SRC(Chain[0].get());
    TGstCapsRef Caps = Feed->Caps();
    g_object_set(Source, "caps", Caps.get(), "format", GST_FORMAT_TIME, "is-live", FALSE, "max-buffers",
        guint64 { 1 }, nullptr);
    GstAppSrcCallbacks Callbacks {};
    Callbacks.need_data = [](GstAppSrc* Src, guint, gpointer Data) {
        (*static_cast<std::shared_ptr<TFeed>*>(Data))->Feed(Src);
    };
    gst_app_src_set_callbacks(Source, &Callbacks, new std::shared_ptr<TFeed>(Feed),
        [](gpointer Data) { delete static_cast<std::shared_ptr<TFeed>*>(Data); });
    g_object_set(Chain[1].get(), "sync", TRUE, nullptr);
    if (FOptions.Failure == TGstTestFailure::Error) {
        g_object_set(Chain.back().get(), "error-after", FOptions.FailAfterFrames + 1, nullptr);
    }

    for (TGstElementRef const& Element : Chain) {
        gst_bin_add(GST_BIN(Bin.get()), Element.get());
    }
    for (std::size_t Index = 0; Index + 1 < Chain.size(); ++Index) {
        if (!gst_element_link(Chain[Index].get(), Chain[Index + 1].get())) {
            return nullptr;
        }
    }
    TGstPadRef Output(gst_element_get_static_pad(Chain.back().get(), "src"));
    gst_pad_add_probe(Output.get(), GST_PAD_PROBE_TYPE_BUFFER, StampFrame, nullptr, nullptr);
    if (!gst_element_add_pad(Bin.get(), gst_ghost_pad_new("src", Output.get()))) {
        return nullptr;
    }
    return Bin;
}

} // namespace Zelvane
