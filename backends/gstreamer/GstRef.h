#pragma once

// Owning handles for GStreamer and GLib references: std::unique_ptr with the matching unref as
// deleter, so every reference taken is dropped exactly once when its owner goes out of scope.

#include <gst/gst.h>
#include <gst/video/video.h>

#include <memory>

namespace Zelvane {

struct TGstObjectUnref {
    void operator()(gpointer Object) const { gst_object_unref(Object); }
};
struct TGstCapsUnref {
    void operator()(GstCaps* Caps) const { gst_caps_unref(Caps); }
};
struct TGstBufferUnref {
    void operator()(GstBuffer* Buffer) const { gst_buffer_unref(Buffer); }
};
struct TGstSampleUnref {
    void operator()(GstSample* Sample) const { gst_sample_unref(Sample); }
};
struct TGstMessageUnref {
    void operator()(GstMessage* Message) const { gst_message_unref(Message); }
};
struct TGstStructureFree {
    void operator()(GstStructure* Structure) const { gst_structure_free(Structure); }
};
struct TGErrorFree {
    void operator()(GError* Error) const { g_error_free(Error); }
};
struct TGFree {
    void operator()(gpointer Memory) const { g_free(Memory); }
};
// A pipeline must be brought to NULL (threads stopped, devices closed) before it is dropped.
struct TGstPipelineRelease {
    void operator()(GstElement* Pipeline) const
    {
        gst_element_set_state(Pipeline, GST_STATE_NULL);
        gst_object_unref(Pipeline);
    }
};
// A GList whose items are GstObject references (for example the devices of a monitor).
struct TGstObjectListFree {
    void operator()(GList* List) const { g_list_free_full(List, gst_object_unref); }
};

template <typename T, typename Deleter> using TGstRef = std::unique_ptr<T, Deleter>;

using TGstElementRef = TGstRef<GstElement, TGstObjectUnref>;
using TGstPipelineRef = TGstRef<GstElement, TGstPipelineRelease>;
using TGstBusRef = TGstRef<GstBus, TGstObjectUnref>;
using TGstPadRef = TGstRef<GstPad, TGstObjectUnref>;
using TGstDeviceRef = TGstRef<GstDevice, TGstObjectUnref>;
using TGstDeviceMonitorRef = TGstRef<GstDeviceMonitor, TGstObjectUnref>;
using TGstCapsRef = TGstRef<GstCaps, TGstCapsUnref>;
using TGstBufferRef = TGstRef<GstBuffer, TGstBufferUnref>;
using TGstSampleRef = TGstRef<GstSample, TGstSampleUnref>;
using TGstMessageRef = TGstRef<GstMessage, TGstMessageUnref>;
using TGstStructureRef = TGstRef<GstStructure, TGstStructureFree>;
using TGErrorRef = TGstRef<GError, TGErrorFree>;
using TGCharRef = TGstRef<gchar, TGFree>;
using TGstObjectListRef = TGstRef<GList, TGstObjectListFree>;

// Takes ownership of a newly created (possibly floating) object: sinks the floating reference so
// the handle holds a plain one, and a bin that adopts the object adds its own.
template <typename T> TGstRef<T, TGstObjectUnref> AdoptFloating(T* Object)
{
    if (Object != nullptr) {
        gst_object_ref_sink(Object);
    }
    return TGstRef<T, TGstObjectUnref>(Object);
}

// A video frame of a buffer mapped for reading for the lifetime of this object.
class TGstMappedVideoFrame {
public:
    TGstMappedVideoFrame(GstVideoInfo const& Info, GstBuffer* Buffer)
    {
        FMapped = gst_video_frame_map(&FFrame, const_cast<GstVideoInfo*>(&Info), Buffer, GST_MAP_READ);
    }
    ~TGstMappedVideoFrame()
    {
        if (FMapped) {
            gst_video_frame_unmap(&FFrame);
        }
    }
    TGstMappedVideoFrame(TGstMappedVideoFrame const&) = delete;
    TGstMappedVideoFrame& operator=(TGstMappedVideoFrame const&) = delete;

    bool Mapped() const { return FMapped; }
    GstVideoFrame const& Frame() const { return FFrame; }

private:
    GstVideoFrame FFrame {};
    bool FMapped = false;
};

} // namespace Zelvane
