// The picture as a PipeWire camera node: an output stream of the program's own, driving its
// consumers. The node offers the picture's size and rate in four formats, one fixed description
// each (backends/pipewire/PwSharedFrame), and the first consumer chooses; the others link in the
// format chosen. While someone consumes, the size stays the one negotiated: a picture of another
// size (a new capture mode, another camera) is scaled to it, since the pipewiresrc of PipeWire
// 0.3.65 takes a renegotiation as the end of its frames. Once nobody consumes, the node offers the
// new size. Each picture is converted once, on the main
// thread, straight into a buffer PipeWire shares with the consumers (graphics/BitmapToVideoFrame),
// and only while someone consumes: with nobody linked a picture costs nothing but the check.
//
// When PipeWire goes (restarted, or ended), the connection reports it and the node is gone with
// it; the next picture after a second connects again, and once PipeWire is back the node is
// published anew with the picture's size and rate. One line says each.
//
// Threads: PipeWire's own thread loop runs the stream's events; Send and Stop run on the main
// thread with that loop locked, so the negotiated format and the stream's state are read under
// the same lock the events write them with.

#include "backends/pipewire/PwVirtualCamera.h"

#include "backends/pipewire/PwRef.h"
#include "backends/pipewire/PwSharedFrame.h"
#include "graphics/Bitmap.h"

#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace Zelvane {

namespace {

std::uint64_t MonotonicNanoseconds()
{
    timespec Now {};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<std::uint64_t>(Now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(Now.tv_nsec);
}

void InitPipeWireOnce()
{
    static std::once_flag Once;
    std::call_once(Once, [] { pw_init(nullptr, nullptr); });
}

class TPwVirtualCamera final : public IVirtualCamera {
public:
    ~TPwVirtualCamera() override { Stop(); }

    bool Start(std::string& Error) override;
    void Stop() override;
    void Send(TBitmap const& Picture, double Rate) override;

private:
    // Creates and connects the stream offering Width x Height at Rate. Loop locked.
    bool ConnectStream(std::int32_t Width, std::int32_t Height, spa_fraction Rate);
    // Offers a new size or rate, for consumers that link from now on. Loop locked.
    void OfferFormats(std::int32_t Width, std::int32_t Height, spa_fraction Rate);

    // Drops the stream and the connection, then connects again. Loop locked.
    void Reconnect();
    // Stream and connection events, on PipeWire's thread with the loop locked.
    static void OnCoreError(void* Self, std::uint32_t Id, int Sequence, int Result, char const* Message);
    static void OnStateChanged(void* Self, pw_stream_state Old, pw_stream_state State, char const* Error);
    static void OnParamChanged(void* Self, std::uint32_t Id, spa_pod const* Param);

    static constexpr pw_core_events CoreEvents = [] {
        pw_core_events Events {};
        Events.version = PW_VERSION_CORE_EVENTS;
        Events.error = OnCoreError;
        return Events;
    }();
    static constexpr pw_stream_events StreamEvents = [] {
        pw_stream_events Events {};
        Events.version = PW_VERSION_STREAM_EVENTS;
        Events.state_changed = OnStateChanged;
        Events.param_changed = OnParamChanged;
        return Events;
    }();

    // Destroyed in reverse: the stream and core (loop locked) before the loop stops, the context
    // after it.
    TPwThreadLoopRef FLoop;
    TPwContextRef FContext;
    TPwCoreRef FCore;
    TPwStreamRef FStream;
    spa_hook FCoreListener {};
    spa_hook FStreamListener {};
    // The connection to PipeWire broke; since when, for the next try to connect again.
    bool FLost = false;
    std::uint64_t FLostAtNs = 0;

    // What the node offers.
    std::int32_t FOfferedWidth = 0;
    std::int32_t FOfferedHeight = 0;
    spa_fraction FOfferedRate {};
    // What the consumers negotiated; empty while nobody is linked.
    std::optional<TVideoFrameFormat> FFormat;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    pw_stream_state FState = PW_STREAM_STATE_UNCONNECTED;
    std::uint64_t FSequence = 0;
    // Whether an empty frame was sent since the last negotiation (said once on standard error).
    bool FSaidUnfit = false;
    // A picture of another size than the negotiated one, scaled to it.
    TBitmap FScaled;
};

bool TPwVirtualCamera::Start(std::string& Error)
{
    if (FLoop)
        return true;
    InitPipeWireOnce();
    TPwThreadLoopRef Loop(pw_thread_loop_new("zelvane-shared", nullptr));
    TPwContextRef Context(Loop ? pw_context_new(pw_thread_loop_get_loop(Loop.get()), nullptr, 0) : nullptr);
    if (!Context) {
        Error = std::string("PipeWire cannot be used: ") + std::strerror(errno);
        return false;
    }
    if (pw_thread_loop_start(Loop.get()) < 0) {
        Error = "PipeWire's thread cannot be started";
        return false;
    }
    {
        TPwLoopLock Lock(Loop.get());
        // Connecting fails here, at once, when no PipeWire runs for this session.
        FCore.reset(pw_context_connect(Context.get(), nullptr, 0));
    }
    if (!FCore) {
        Error = std::string("PipeWire is not running or cannot be reached (") + std::strerror(errno) + ")";
        pw_thread_loop_stop(Loop.get());
        return false;
    }
    {
        TPwLoopLock Lock(Loop.get());
        pw_core_add_listener(FCore.get(), &FCoreListener, &CoreEvents, this);
    }
    FLoop = std::move(Loop);
    FContext = std::move(Context);
    return true;
}

void TPwVirtualCamera::Stop()
{
    if (!FLoop)
        return;
    {
        TPwLoopLock Lock(FLoop.get());
        // Disconnecting removes the node and its links; the consumers' streams see their source
        // gone, not a connection cut.
        if (FStream) {
            spa_hook_remove(&FStreamListener);
            pw_stream_disconnect(FStream.get());
        }
        FStream.reset();
        if (FCore)
            spa_hook_remove(&FCoreListener);
        FCore.reset();
    }
    pw_thread_loop_stop(FLoop.get());
    FContext.reset();
    FLoop.reset();
    FFormat.reset();
    FOfferedWidth = FOfferedHeight = 0;
    FState = PW_STREAM_STATE_UNCONNECTED;
}

bool TPwVirtualCamera::ConnectStream(std::int32_t Width, std::int32_t Height, spa_fraction Rate)
{
    pw_properties* Properties = pw_properties_new(PW_KEY_NODE_NAME, "Zelvane", PW_KEY_NODE_DESCRIPTION,
        "Zelvane snake view", PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_ROLE, "Camera",
        PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", nullptr);
    // pw_stream_new takes the properties, also when it fails.
    FStream.reset(pw_stream_new(FCore.get(), "Zelvane", Properties));
    if (!FStream)
        return false;
    pw_stream_add_listener(FStream.get(), &FStreamListener, &StreamEvents, this);
    std::uint8_t Buffer[1024];
    spa_pod_builder Builder = SPA_POD_BUILDER_INIT(Buffer, sizeof(Buffer));
    spa_pod const* Params[OfferedFormatCount];
    std::size_t const Count = BuildFormatOffer(Builder, Width, Height, Rate, Params);
    int const Result = pw_stream_connect(FStream.get(), PW_DIRECTION_OUTPUT, PW_ID_ANY,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), Params,
        static_cast<std::uint32_t>(Count));
    if (Result < 0) {
        std::fprintf(stderr, "zelvane: the shared camera cannot be published: %s\n", spa_strerror(Result));
        std::fflush(stderr);
        spa_hook_remove(&FStreamListener);
        FStream.reset();
        return false;
    }
    FOfferedWidth = Width;
    FOfferedHeight = Height;
    FOfferedRate = Rate;
    return true;
}

void TPwVirtualCamera::OfferFormats(std::int32_t Width, std::int32_t Height, spa_fraction Rate)
{
    std::uint8_t Buffer[1024];
    spa_pod_builder Builder = SPA_POD_BUILDER_INIT(Buffer, sizeof(Buffer));
    spa_pod const* Params[OfferedFormatCount];
    std::size_t const Count = BuildFormatOffer(Builder, Width, Height, Rate, Params);
    pw_stream_update_params(FStream.get(), Params, static_cast<std::uint32_t>(Count));
    FOfferedWidth = Width;
    FOfferedHeight = Height;
    FOfferedRate = Rate;
}

void TPwVirtualCamera::Send(TBitmap const& Picture, double Rate)
{
    if (!FLoop || Picture.IsEmpty())
        return;
    TPwLoopLock Lock(FLoop.get());
    if (FLost) {
        // Once a second at most: connecting to a PipeWire that is not back fails at once, but
        // there is no use trying with every picture.
        if (MonotonicNanoseconds() - FLostAtNs < 1'000'000'000u)
            return;
        Reconnect();
        if (FLost)
            return;
    }
    spa_fraction const Fraction = RateFraction(Rate);
    if (!FStream) {
        if (!ConnectStream(Picture.Width(), Picture.Height(), Fraction))
            return;
    }
    bool const Consumed = FState == PW_STREAM_STATE_STREAMING && FFormat;
    bool const NewOffer = Picture.Width() != FOfferedWidth || Picture.Height() != FOfferedHeight
        || Fraction.num != FOfferedRate.num || Fraction.denom != FOfferedRate.denom;
    if (!Consumed) {
        // Nobody linked (or a link still negotiating): nothing to convert.
        if (NewOffer && FState != PW_STREAM_STATE_STREAMING)
            OfferFormats(Picture.Width(), Picture.Height(), Fraction);
        return;
    }
    pw_buffer* Buffer = pw_stream_dequeue_buffer(FStream.get());
    // Every buffer still with the consumers: this picture is dropped, not waited for.
    if (!Buffer)
        return;
    spa_buffer* Frame = Buffer->buffer;
    spa_data& Data = Frame->datas[0];
    std::int32_t const Written = WriteSharedFrame(Picture, *FFormat, FWidth, FHeight, FScaled,
        static_cast<std::uint8_t*>(Data.data), Data.data ? Data.maxsize : 0);
    if (Written > 0) {
        Data.chunk->offset = 0;
        Data.chunk->stride = VideoFrameLayout(*FFormat, FWidth, FHeight).Stride[0];
        Data.chunk->size = static_cast<std::uint32_t>(Written);
    } else {
        // An empty frame, which consumers skip; said once for each negotiation, since it means
        // PipeWire gave buffers that do not match the format agreed.
        Data.chunk->size = 0;
        if (!FSaidUnfit) {
            FSaidUnfit = true;
            std::fprintf(stderr,
                "zelvane: a shared camera buffer holds %u bytes, a %dx%d frame needs %d; sent empty\n",
                Data.data ? Data.maxsize : 0u, FWidth, FHeight,
                VideoFrameLayout(*FFormat, FWidth, FHeight).Size);
            std::fflush(stderr);
        }
    }
    if (auto* Header = static_cast<spa_meta_header*>(
            spa_buffer_find_meta_data(Frame, SPA_META_Header, sizeof(spa_meta_header)))) {
        Header->pts = static_cast<std::int64_t>(MonotonicNanoseconds());
        Header->flags = 0;
        Header->seq = FSequence++;
        Header->dts_offset = 0;
    }
    pw_stream_queue_buffer(FStream.get(), Buffer);
    if (pw_stream_is_driving(FStream.get()))
        pw_stream_trigger_process(FStream.get());
}

void TPwVirtualCamera::Reconnect()
{
    if (FStream) {
        spa_hook_remove(&FStreamListener);
        pw_stream_disconnect(FStream.get());
        FStream.reset();
    }
    if (FCore) {
        spa_hook_remove(&FCoreListener);
        FCore.reset();
    }
    FFormat.reset();
    FOfferedWidth = FOfferedHeight = 0;
    FState = PW_STREAM_STATE_UNCONNECTED;
    FCore.reset(pw_context_connect(FContext.get(), nullptr, 0));
    if (!FCore) {
        FLostAtNs = MonotonicNanoseconds();
        return;
    }
    pw_core_add_listener(FCore.get(), &FCoreListener, &CoreEvents, this);
    FLost = false;
    std::fputs(
        "zelvane: PipeWire is back; the picture is shared as the camera \"Zelvane snake view\" again\n",
        stdout);
    std::fflush(stdout);
}

void TPwVirtualCamera::OnCoreError(void* Self, std::uint32_t Id, int, int Result, char const* Message)
{
    auto* Camera = static_cast<TPwVirtualCamera*>(Self);
    // Only the connection's own end counts; an error about one object is the stream's to tell.
    if (Id != PW_ID_CORE || Result != -EPIPE || Camera->FLost)
        return;
    Camera->FLost = true;
    Camera->FLostAtNs = MonotonicNanoseconds();
    std::fprintf(stderr,
        "zelvane: PipeWire went away (%s); the shared camera is published again once it is back\n",
        Message ? Message : "connection closed");
    std::fflush(stderr);
}

void TPwVirtualCamera::OnStateChanged(void* Self, pw_stream_state, pw_stream_state State, char const* Error)
{
    auto* Camera = static_cast<TPwVirtualCamera*>(Self);
    Camera->FState = State;
    if (State == PW_STREAM_STATE_ERROR) {
        std::fprintf(
            stderr, "zelvane: the shared camera stopped working: %s\n", Error ? Error : "PipeWire error");
        std::fflush(stderr);
    }
}

void TPwVirtualCamera::OnParamChanged(void* Self, std::uint32_t Id, spa_pod const* Param)
{
    auto* Camera = static_cast<TPwVirtualCamera*>(Self);
    if (Id != SPA_PARAM_Format)
        return;
    Camera->FFormat.reset();
    Camera->FSaidUnfit = false;
    // No format: the last consumer left, or a new negotiation begins.
    if (!Param)
        return;
    spa_video_info_raw Info {};
    if (spa_format_video_raw_parse(Param, &Info) < 0)
        return;
    std::optional<TVideoFrameFormat> const Format = OfferedFormatOf(Info.format);
    if (!Format)
        return;
    TVideoFrameLayout const Layout = VideoFrameLayout(
        *Format, static_cast<std::int32_t>(Info.size.width), static_cast<std::int32_t>(Info.size.height));
    if (Layout.Size <= 0)
        return;
    Camera->FFormat = Format;
    Camera->FWidth = static_cast<std::int32_t>(Info.size.width);
    Camera->FHeight = static_cast<std::int32_t>(Info.size.height);

    // One block a frame, every plane in it, as the layout says; a header for the timestamps.
    std::uint8_t Buffer[1024];
    spa_pod_builder Builder = SPA_POD_BUILDER_INIT(Buffer, sizeof(Buffer));
    spa_pod const* Params[2];
    Params[0] = static_cast<spa_pod const*>(spa_pod_builder_add_object(&Builder, SPA_TYPE_OBJECT_ParamBuffers,
        SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(4, 2, 16),
        SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size, SPA_POD_Int(Layout.Size),
        SPA_PARAM_BUFFERS_stride, SPA_POD_Int(Layout.Stride[0])));
    Params[1] = static_cast<spa_pod const*>(
        spa_pod_builder_add_object(&Builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
            SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    pw_stream_update_params(Camera->FStream.get(), Params, 2);
}

} // namespace

std::unique_ptr<IVirtualCamera> CreatePwVirtualCamera()
{
    return std::make_unique<TPwVirtualCamera>();
}

} // namespace Zelvane
