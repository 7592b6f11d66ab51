/*
 * Builds the GStreamer source elements that feed camera tests with staged faults. Two small
 * GObject types do what stock elements cannot: a bin that consults a TStateFault around its state
 * changes, and an allocator whose memory refuses to be mapped. Each source's CreateElement returns
 * either a bin around a live test picture or an appsrc that calls back into the source's Feed on
 * the streaming thread. Feed chooses the next step from Sent, the count of frames accepted so far,
 * which CreateElement resets to zero. The appsrc holds a plain pointer to its source, so the
 * source must outlive the streaming.
 */
#include "FaultySources.h"

#include "CameraTestSupport.h"
#include "GuardedBytes.h"
#include "backends/gstreamer/GstInit.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>

#include <chrono>
#include <cstring>
#include <thread>

// A bin whose state changes go through a TStateFault first; it owns a reference to the fault.
struct ZelvaneFaultyBin {
    // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
    // parent type.
    GstBin Parent;
    // A pointer to a shared_ptr, because GObject allocates the instance as raw memory and runs no
    // C++ constructor or destructor on it. Finalize deletes it.
    std::shared_ptr<Zelvane::TStateFault>* Fault;
};
struct ZelvaneFaultyBinClass {
    GstBinClass Parent;
};
G_DEFINE_TYPE(ZelvaneFaultyBin, zelvane_faulty_bin, GST_TYPE_BIN)

static GstStateChangeReturn zelvane_faulty_bin_change_state(GstElement* Element, GstStateChange Transition)
{
    // Null until TStateFaultSource::CreateElement sets it; a bin without a fault behaves like a
    // plain GstBin.
    std::shared_ptr<Zelvane::TStateFault>* const Owned = reinterpret_cast<ZelvaneFaultyBin*>(Element)->Fault;
    Zelvane::TStateFault* Fault = Owned != nullptr ? Owned->get() : nullptr;
    // Asked before the parent class acts, so a refused or blocked transition has not yet reached
    // the elements inside the bin.
    if (Fault != nullptr && !Fault->Enter(Element, Transition)) {
        return GST_STATE_CHANGE_FAILURE;
    }
    GstStateChangeReturn const Result
        = GST_ELEMENT_CLASS(zelvane_faulty_bin_parent_class)->change_state(Element, Transition);
    // Reported after the parent's handler has returned, whatever its result, so the fault hears of
    // a transition only once the children have been through it.
    if (Fault != nullptr) {
        Fault->Left(Transition);
    }
    return Result;
}

static void zelvane_faulty_bin_finalize(GObject* Object)
{
    // Drops only this bin's share of the fault; deleting null is harmless if none was set. The
    // parent's finalize must still run to release what GstBin holds.
    delete reinterpret_cast<ZelvaneFaultyBin*>(Object)->Fault;
    G_OBJECT_CLASS(zelvane_faulty_bin_parent_class)->finalize(Object);
}

static void zelvane_faulty_bin_class_init(ZelvaneFaultyBinClass* Class)
{
    GST_ELEMENT_CLASS(Class)->change_state = zelvane_faulty_bin_change_state;
    G_OBJECT_CLASS(Class)->finalize = zelvane_faulty_bin_finalize;
}

static void zelvane_faulty_bin_init(ZelvaneFaultyBin* Bin)
{
    Bin->Fault = nullptr;
}

// An allocator whose memory can be neither mapped nor copied into memory that can: a frame in it
// cannot be read, as when a driver hands over a buffer it cannot give access to.
struct ZelvaneUnreadableAllocator {
    GstAllocator Parent;
};
struct ZelvaneUnreadableAllocatorClass {
    GstAllocatorClass Parent;
};
G_DEFINE_TYPE(ZelvaneUnreadableAllocator, zelvane_unreadable_allocator, GST_TYPE_ALLOCATOR)

static void zelvane_unreadable_allocator_free(GstAllocator*, GstMemory* Memory)
{
    // Pairs with the g_new0 in UnreadableFrame; the two must change together.
    g_free(Memory);
}

static void zelvane_unreadable_allocator_class_init(ZelvaneUnreadableAllocatorClass* Class)
{
    GST_ALLOCATOR_CLASS(Class)->free = zelvane_unreadable_allocator_free;
}

static void zelvane_unreadable_allocator_init(ZelvaneUnreadableAllocator* Self)
{
    GstAllocator* Allocator = GST_ALLOCATOR_CAST(Self);
    Allocator->mem_type = "ZelvaneUnreadable";
    // A null result makes gst_memory_map fail. GStreamer may then try to copy the memory and map
    // the copy, so mem_copy below has to fail as well.
    Allocator->mem_map = [](GstMemory*, gsize, GstMapFlags) -> gpointer { return nullptr; };
    Allocator->mem_unmap = [](GstMemory*) {};
    Allocator->mem_copy = [](GstMemory*, gssize, gssize) -> GstMemory* { return nullptr; };
    Allocator->mem_share = [](GstMemory*, gssize, gssize) -> GstMemory* { return nullptr; };
    Allocator->mem_is_span = [](GstMemory*, GstMemory*, gsize*) -> gboolean { return FALSE; };
    // Marks that gst_allocator_alloc cannot be used with this allocator; the class sets no alloc
    // function, and UnreadableFrame builds the memory by hand.
    GST_OBJECT_FLAG_SET(Allocator, GST_ALLOCATOR_FLAG_CUSTOM_ALLOC);
}

namespace Zelvane {

namespace {

using namespace std::chrono_literals;

TGstElementRef MakeElement(char const* Factory)
{
    return AdoptFloating(gst_element_factory_make(Factory, nullptr));
}

TGstCapsRef RawCaps(int Width, int Height)
{
    return TGstCapsRef(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width",
        G_TYPE_INT, Width, "height", G_TYPE_INT, Height, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr));
}

// Fills Bin with a live test picture of Width x Height (BGRA) and gives it a "src" pad.
TGstElementRef WithLivePicture(TGstElementRef Bin, int Width, int Height)
{
    TGstElementRef Picture = MakeElement("videotestsrc");
    TGstElementRef Filter = MakeElement("capsfilter");
    // The factory call gives null when the element is not installed, and the bin comes from the
    // caller, so all three are checked before use.
    if (!Bin || !Picture || !Filter) {
        return nullptr;
    }
    // A live source produces frames at the pace of the clock and none while paused, as a camera
    // does.
    g_object_set(Picture.get(), "is-live", TRUE, nullptr);
    TGstCapsRef Caps = RawCaps(Width, Height);
    // Pins the size: downstream cannot negotiate another one, which is how TFixedSizeSource
    // delivers its own size whatever mode was requested.
    g_object_set(Filter.get(), "caps", Caps.get(), nullptr);
    // Both elements must be in the bin before they are linked, since linking expects a common
    // parent.
    gst_bin_add_many(GST_BIN(Bin.get()), Picture.get(), Filter.get(), nullptr);
    // The filter's output is exposed through a ghost pad, so that from outside the bin looks like
    // a single source element.
    TGstPadRef Output(gst_element_get_static_pad(Filter.get(), "src"));
    if (!gst_element_link(Picture.get(), Filter.get())
        || !gst_element_add_pad(Bin.get(), gst_ghost_pad_new("src", Output.get()))) {
        return nullptr;
    }
    return Bin;
}

std::vector<TVideoCaptureSetting> const& OnlyFaultyMode()
{
    // Static because Modes() hands out a reference that has to stay valid after the call.
    static std::vector<TVideoCaptureSetting> const Modes { FaultyMode() };
    return Modes;
}

// One JPEG picture of Width x Height, made by GStreamer's own encoder.
std::vector<std::uint8_t> EncodeJpeg(int Width, int Height)
{
    std::string const Description = "videotestsrc num-buffers=1 ! video/x-raw,width=" + std::to_string(Width)
        + ",height=" + std::to_string(Height) + " ! jpegenc ! appsink name=out";
    TGstPipelineRef Pipeline(gst_parse_launch(Description.c_str(), nullptr));
    if (!Pipeline) {
        return {};
    }
    TGstElementRef Sink(gst_bin_get_by_name(GST_BIN(Pipeline.get()), "out"));
    gst_element_set_state(Pipeline.get(), GST_STATE_PLAYING);
    // Gives null on timeout, error or end of stream without a picture; the function then returns
    // an empty vector.
    TGstSampleRef Sample(gst_app_sink_try_pull_sample(GST_APP_SINK(Sink.get()), 5 * GST_SECOND));
    std::vector<std::uint8_t> Bytes;
    if (Sample) {
        GstBuffer* Buffer = gst_sample_get_buffer(Sample.get());
        Bytes.resize(gst_buffer_get_size(Buffer));
        gst_buffer_extract(Buffer, 0, Bytes.data(), Bytes.size());
    }
    return Bytes;
}

} // namespace

TVideoCaptureSetting FaultyMode()
{
    return Mode(320, 240, 30);
}

void TStateFault::Release()
{
    std::lock_guard Lock(FLock);
    // Never goes back to false, so one Release also lets through later transitions that match
    // BlockOn, without counting them in Blocked.
    FReleased = true;
    FChanged.notify_all();
}

bool TStateFault::WaitUntilBackToNull()
{
    std::unique_lock Lock(FLock);
    // The predicate is checked before waiting, so a return to NULL that has already happened gives
    // true at once.
    return FChanged.wait_for(Lock, HangLimit, [this] { return FBackToNull; });
}

bool TStateFault::Enter(GstElement* Element, GstStateChange Transition)
{
    // The default of 0 matches no real transition, so a fault left unset does nothing. FailOn and
    // BlockOn are read without the lock and must be set before the element starts changing state.
    if (Transition == FailOn) {
        // Posted before the failure is returned, so the bus carries the reason as well as the
        // failed state change.
        GST_ELEMENT_ERROR(Element, RESOURCE, BUSY, ("Device is busy."), ("another program holds it"));
        return false;
    }
    if (Transition == BlockOn) {
        std::unique_lock Lock(FLock);
        if (!FReleased) {
            // Counted while the lock is held, before waiting. A test that sees the count rise can
            // call Release at once: it cannot slip in between the check of FReleased and the wait.
            ++Blocked;
            FChanged.wait(Lock, [this] { return FReleased; });
        }
    }
    return true;
}

void TStateFault::Left(GstStateChange Transition)
{
    std::lock_guard Lock(FLock);
    // A drop to NULL before Release does not count; WaitUntilBackToNull is about the one that
    // follows it.
    if (FReleased && Transition == GST_STATE_CHANGE_READY_TO_NULL) {
        FBackToNull = true;
        FChanged.notify_all();
    }
}

std::vector<TVideoCaptureSetting> const& TStateFaultSource::Modes()
{
    return OnlyFaultyMode();
}

TGstElementRef TStateFaultSource::CreateElement(TVideoCaptureSetting const&)
{
    TGstElementRef Bin = AdoptFloating(GST_ELEMENT(g_object_new(zelvane_faulty_bin_get_type(), nullptr)));
    // Gives the bin its own share of ownership, which outlasts this source if need be.
    // shared_from_this throws if the fault is not owned by a shared_ptr.
    reinterpret_cast<ZelvaneFaultyBin*>(Bin.get())->Fault
        = new std::shared_ptr<TStateFault>(FFault.shared_from_this());
    return WithLivePicture(std::move(Bin), FaultyMode().Width, FaultyMode().Height);
}

std::vector<TVideoCaptureSetting> const& TFixedSizeSource::Modes()
{
    return OnlyFaultyMode();
}

TGstElementRef TFixedSizeSource::CreateElement(TVideoCaptureSetting const&)
{
    return WithLivePicture(AdoptFloating(gst_bin_new(nullptr)), FWidth, FHeight);
}

TScriptedSource::TScriptedSource(int GoodFrames, TStreamFault Fault)
    : FGoodFrames(GoodFrames)
    , FFault(Fault)
{
    EnsureGstInitialized(); // the pictures are made before any camera exists
    // Encoded once up front, so that Feed only has to copy bytes on the streaming thread.
    if (Jpeg()) {
        FJpegSmall = EncodeJpeg(FaultyMode().Width, FaultyMode().Height);
        FJpegLarge = EncodeJpeg(640, 480);
    }
}

std::vector<TVideoCaptureSetting> const& TScriptedSource::Modes()
{
    return OnlyFaultyMode();
}

TGstElementRef TScriptedSource::CreateElement(TVideoCaptureSetting const&)
{
    TGstElementRef Source = MakeElement("appsrc");
    if (!Source) {
        return nullptr;
    }
    // The JPEG caps state FaultyMode and are never updated, even when the larger pictures start.
    TGstCapsRef Caps = Jpeg()
        ? TGstCapsRef(gst_caps_new_simple("image/jpeg", "width", G_TYPE_INT, FaultyMode().Width, "height",
            G_TYPE_INT, FaultyMode().Height, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr))
        : RawCaps(FaultyMode().Width, FaultyMode().Height);
    // The frames are pushed without timestamps; do-timestamp makes appsrc stamp them with the
    // running time, which needs the TIME format.
    g_object_set(Source.get(), "caps", Caps.get(), "is-live", TRUE, "do-timestamp", TRUE, "format",
        GST_FORMAT_TIME, nullptr);
    GstAppSrcCallbacks Callbacks {};
    Callbacks.need_data = [](GstAppSrc* AppSrc, guint, gpointer Self) {
        static_cast<TScriptedSource*>(Self)->Feed(GST_ELEMENT(AppSrc));
    };
    gst_app_src_set_callbacks(GST_APP_SRC(Source.get()), &Callbacks, this, nullptr);
    // Each new element plays the script from its first good frame again.
    Sent = 0;
    return Source;
}

std::unique_ptr<IGstDeviceWatch> TScriptedSource::WatchSelected()
{
    class TWatch final : public IGstDeviceWatch {
    public:
        TWatch(TScriptedSource& Source, bool Removes)
            : FSource(Source)
            , FRemoves(Removes)
        {
        }
        // Depends on the count alone: with 10 good frames it turns true once the tenth has been
        // accepted. For other faults it stays false. The watch refers to the source and must not
        // outlive it.
        bool Removed() override { return FRemoves && FSource.Sent.load() >= FSource.FGoodFrames; }

    private:
        TScriptedSource& FSource;
        bool FRemoves;
    };
    return std::make_unique<TWatch>(*this, FFault == TStreamFault::Removed);
}

TGstBufferRef TScriptedSource::Frame(int Width, int Height)
{
    if (Jpeg()) {
        std::vector<std::uint8_t> const& Bytes = Width == FaultyMode().Width ? FJpegSmall : FJpegLarge;
        TGstBufferRef Buffer(gst_buffer_new_allocate(nullptr, Bytes.size(), nullptr));
        gst_buffer_fill(Buffer.get(), 0, Bytes.data(), Bytes.size());
        return Buffer;
    }
    // Four bytes a pixel: 320 x 240 gives 307200 bytes. The cast comes first so the product is
    // computed as gsize.
    gsize const Size = static_cast<gsize>(Width) * Height * 4;
    TGstBufferRef Buffer(gst_buffer_new_allocate(nullptr, Size, nullptr));
    gst_buffer_memset(Buffer.get(), 0, 0xFF, Size); // opaque white
    return Buffer;
}

TGstBufferRef TScriptedSource::UnreadableFrame()
{
    // One allocator serves the whole process. Its floating reference is sunk and never dropped, so
    // frames still in flight always find it alive.
    static GstAllocator* const Allocator = GST_ALLOCATOR_CAST(
        g_object_ref_sink(g_object_new(zelvane_unreadable_allocator_get_type(), nullptr)));
    gsize const Size = static_cast<gsize>(FaultyMode().Width) * FaultyMode().Height * 4;
    GstMemory* Memory = g_new0(GstMemory, 1);
    // Declares the full frame size with no bytes behind it, so a check of the buffer's size passes
    // and only mapping fails.
    gst_memory_init(Memory, static_cast<GstMemoryFlags>(0), Allocator, nullptr, Size, 0, 0, Size);
    TGstBufferRef Buffer(gst_buffer_new());
    gst_buffer_append_memory(Buffer.get(), Memory); // the buffer takes the memory
    return Buffer;
}

void TScriptedSource::PauseUnlessStopped(GstElement* AppSrc)
{
    // A stop flushes the source's pad before it waits for this thread: the pause ends there, so a
    // stop never waits for it.
    TGstPadRef Pad(gst_element_get_static_pad(AppSrc, "src"));
    // The flag belongs to the pad's state, which is guarded by its object lock.
    auto const Flushing = [&Pad] {
        GST_OBJECT_LOCK(Pad.get());
        bool const Result = GST_PAD_IS_FLUSHING(Pad.get());
        GST_OBJECT_UNLOCK(Pad.get());
        return Result;
    };
    auto const End = std::chrono::steady_clock::now() + PauseLength;
    // Checking every 5 ms means a stop is noticed within about that time instead of after the full
    // PauseLength.
    while (std::chrono::steady_clock::now() < End && !Flushing()) {
        std::this_thread::sleep_for(5ms);
    }
}

std::vector<TVideoCaptureSetting> const& TShortBufferSource::Modes()
{
    static std::vector<TVideoCaptureSetting> const Modes { Mode(640, 480, 30) };
    return Modes;
}

TGstElementRef TShortBufferSource::CreateElement(TVideoCaptureSetting const&)
{
    TGstElementRef Source = MakeElement("appsrc");
    if (!Source) {
        return nullptr;
    }
    TGstCapsRef Caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "YUY2", "width", G_TYPE_INT,
        640, "height", G_TYPE_INT, 480, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr));
    g_object_set(Source.get(), "caps", Caps.get(), "is-live", TRUE, "do-timestamp", TRUE, "format",
        GST_FORMAT_TIME, nullptr);
    GstAppSrcCallbacks Callbacks {};
    Callbacks.need_data = [](GstAppSrc* AppSrc, guint, gpointer Self) {
        static_cast<TShortBufferSource*>(Self)->Feed(GST_ELEMENT(AppSrc));
    };
    gst_app_src_set_callbacks(GST_APP_SRC(Source.get()), &Callbacks, this, nullptr);
    Sent = 0;
    return Source;
}

void TShortBufferSource::Feed(GstElement* AppSrc)
{
    std::this_thread::sleep_for(TScriptedSource::FrameInterval);
    // A 320 x 240 YUY2 picture (640 bytes a row), or for StrideBelowARow 480 rows of 640 bytes.
    gsize const Size = FKind == TShortBuffer::StrideBelowARow ? 640 * 480 : 640 * 240;
    auto* const Bytes = new TGuardedBytes(Size);
    std::memset(Bytes->Data(), 0x80, Size); // mid grey
    // The buffer owns the bytes and lets them go with itself.
    TGstBufferRef Buffer(gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, Bytes->Data(), Size, 0, Size,
        Bytes, [](gpointer Owned) { delete static_cast<TGuardedBytes*>(Owned); }));
    gsize Offsets[GST_VIDEO_MAX_PLANES] = {};
    gint Strides[GST_VIDEO_MAX_PLANES] = {};
    switch (FKind) {
    case TShortBuffer::NoMeta:
        break;
    case TShortBuffer::MetaOfTheCaps:
        // The claimed layout runs past the end: 153600 / 1280 = 120, so row 120 of 480 already
        // starts outside the bytes.
        Strides[0] = 1280;
        gst_buffer_add_video_meta_full(
            Buffer.get(), GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_FORMAT_YUY2, 640, 480, 1, Offsets, Strides);
        break;
    case TShortBuffer::MetaOfTheSmallerPicture:
        // This layout fits exactly, 640 x 240 = 153600, but it disagrees with the size in the
        // caps.
        Strides[0] = 640;
        gst_buffer_add_video_meta_full(
            Buffer.get(), GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_FORMAT_YUY2, 320, 240, 1, Offsets, Strides);
        break;
    case TShortBuffer::StrideBelowARow:
        // Stride times height fits the buffer, yet a row is 1280 bytes wide: the last one starts
        // at 479 x 640 = 306560 and ends at 307840, 640 bytes past the end.
        Strides[0] = 640;
        gst_buffer_add_video_meta_full(
            Buffer.get(), GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_FORMAT_YUY2, 640, 480, 1, Offsets, Strides);
        break;
    case TShortBuffer::NegativeStride:
        // Row 0 starts at 153600 - 1280 = 152320 and each next row 1280 lower. Row 119 starts at
        // 0, so row 120 would lie before the buffer.
        Offsets[0] = Size - 1280;
        Strides[0] = -1280;
        gst_buffer_add_video_meta_full(
            Buffer.get(), GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_FORMAT_YUY2, 640, 480, 1, Offsets, Strides);
        break;
    }
    // The push takes ownership of the buffer even when it fails, hence release(). A refused frame,
    // as during a stop, is not counted.
    if (gst_app_src_push_buffer(GST_APP_SRC(AppSrc), Buffer.release()) == GST_FLOW_OK) {
        ++Sent;
    }
}

void TScriptedSource::Feed(GstElement* AppSrc)
{
    std::this_thread::sleep_for(FrameInterval); // about 50 frames a second, like a fast camera
    int const Index = Sent.load();
    // Index counts from zero: with 5 good frames, 0 to 4 are good and 5 is the first faulty one.
    bool const Faulty = Index >= FGoodFrames && FFault != TStreamFault::None;
    TGstBufferRef Next;
    switch (Faulty ? FFault : TStreamFault::None) {
    case TStreamFault::None:
        Next = Frame(FaultyMode().Width, FaultyMode().Height);
        break;
    case TStreamFault::Stall:
    case TStreamFault::Removed:
        return; // appsrc waits for a frame that never comes
    case TStreamFault::Vanish:
        // Raising Sent without a frame moves Index past FGoodFrames, so the error is posted only
        // once even if Feed is called again.
        if (Index == FGoodFrames) {
            // What v4l2src says when the device's file stops answering (unplugged).
            GST_ELEMENT_ERROR(AppSrc, RESOURCE, READ, ("Could not read from resource."), ("No such device"));
            ++Sent;
        }
        return;
    case TStreamFault::EndOfStream:
        gst_app_src_end_of_stream(GST_APP_SRC(AppSrc));
        return;
    case TStreamFault::RawSizeChange:
        // The new caps must be set before the first larger frame is pushed, and once is enough, as
        // later frames keep them.
        if (Index == FGoodFrames) {
            TGstCapsRef Larger = RawCaps(640, 480);
            gst_app_src_set_caps(GST_APP_SRC(AppSrc), Larger.get());
        }
        Next = Frame(640, 480);
        break;
    case TStreamFault::JpegSizeChange:
        // The caps are left alone on purpose of the fault: only the JPEG data itself tells the new
        // size.
        Next = Frame(640, 480);
        break;
    case TStreamFault::Unreadable:
    case TStreamFault::SomeUnreadable:
        // Uses the overall index, not the distance from the last good frame: with 5 good frames, 5
        // is readable, 6 is not, 7 and 8 are, 9 is not.
        Next = FFault == TStreamFault::Unreadable || Index % 3 == 0
            ? UnreadableFrame()
            : Frame(FaultyMode().Width, FaultyMode().Height);
        break;
    case TStreamFault::UnreadableRuns: {
        // One short of the limit, then two good frames. If the limit were 10, the cycle would be
        // 11 frames: positions 0 to 8 unreadable, 9 and 10 good.
        int const Run = TGstCamera::UnreadableFramesLimit - 1;
        Next = (Index - FGoodFrames) % (Run + 2) < Run ? UnreadableFrame()
                                                       : Frame(FaultyMode().Width, FaultyMode().Height);
        break;
    }
    case TStreamFault::Pause:
        // Pauses only before the first frame after the good ones. If a stop cut the pause short,
        // the push below is refused and Sent stays as it was.
        if (Index == FGoodFrames) {
            PauseUnlessStopped(AppSrc);
        }
        Next = Frame(FaultyMode().Width, FaultyMode().Height);
        break;
    }
    if (gst_app_src_push_buffer(GST_APP_SRC(AppSrc), Next.release()) == GST_FLOW_OK) {
        ++Sent;
    }
}

} // namespace Zelvane
