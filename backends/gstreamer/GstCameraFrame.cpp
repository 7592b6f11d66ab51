#include "backends/gstreamer/GstCameraFrame.h"

#include <cstdint>
#include <utility>

namespace Zelvane {

namespace {

// A sample's video info, from its caps, and the frame copy's format for it.
struct TSampleLayout {
    GstVideoInfo Info;
    TFrameFormat Format;
};

std::optional<TSampleLayout> LayoutOf(GstSample* Sample)
{
    GstCaps* const Caps = Sample != nullptr ? gst_sample_get_caps(Sample) : nullptr;
    GstBuffer* const Buffer = Sample != nullptr ? gst_sample_get_buffer(Sample) : nullptr;
    TSampleLayout Layout {};
    if (Caps == nullptr || Buffer == nullptr || !gst_video_info_from_caps(&Layout.Info, Caps))
        return std::nullopt;
    std::optional<TFrameFormat> const Format = FrameFormatOf(GST_VIDEO_INFO_FORMAT(&Layout.Info));
    if (!Format)
        return std::nullopt;
    Layout.Format = *Format;
    return Layout;
}

// False when Buffer's video meta disagrees with Info in a way gst_video_frame_map refuses with a
// critical warning (another format, a smaller picture, another number of planes): such a frame
// is refused here, quietly, before it is mapped.
bool MetaAgrees(GstVideoInfo const& Info, GstBuffer* Buffer)
{
    GstVideoMeta const* const Meta = gst_buffer_get_video_meta(Buffer);
    return Meta == nullptr
        || (Meta->format == GST_VIDEO_INFO_FORMAT(&Info) && GST_VIDEO_INFO_WIDTH(&Info) >= 0
            && GST_VIDEO_INFO_HEIGHT(&Info) >= 0
            && Meta->width >= static_cast<guint>(GST_VIDEO_INFO_WIDTH(&Info))
            && Meta->height >= static_cast<guint>(GST_VIDEO_INFO_HEIGHT(&Info))
            && Meta->n_planes == GST_VIDEO_INFO_N_PLANES(&Info));
}

// The bytes of Map from Data to its end; 0 when Data does not point into Map.
std::size_t BytesFrom(std::uint8_t const* Data, GstMapInfo const& Map)
{
    auto const Start = reinterpret_cast<std::uintptr_t>(Map.data);
    auto const End = Start + Map.size;
    auto const At = reinterpret_cast<std::uintptr_t>(Data);
    return Data != nullptr && Map.data != nullptr && At >= Start && At <= End ? End - At : 0;
}

} // namespace

std::optional<TFrameFormat> FrameFormatOf(GstVideoFormat Format)
{
    switch (Format) {
    case GST_VIDEO_FORMAT_YUY2:
        return TFrameFormat::Yuy2;
    case GST_VIDEO_FORMAT_UYVY:
        return TFrameFormat::Uyvy;
    case GST_VIDEO_FORMAT_NV12:
        return TFrameFormat::Nv12;
    case GST_VIDEO_FORMAT_I420:
        return TFrameFormat::I420;
    case GST_VIDEO_FORMAT_Y42B:
        return TFrameFormat::I422;
    case GST_VIDEO_FORMAT_BGRA:
        return TFrameFormat::Bgra;
    case GST_VIDEO_FORMAT_BGRx:
        return TFrameFormat::Bgrx;
    default:
        return std::nullopt;
    }
}

TFramePlanes PlanesOf(GstVideoFrame const& Frame, TFrameFormat Format)
{
    TFramePlanes Planes;
    Planes.Format = Format;
    Planes.Width = GST_VIDEO_FRAME_WIDTH(&Frame);
    Planes.Height = GST_VIDEO_FRAME_HEIGHT(&Frame);
    for (guint Plane = 0; Plane < GST_VIDEO_FRAME_N_PLANES(&Frame) && Plane < 3; ++Plane) {
        auto const* const Data = static_cast<std::uint8_t const*>(GST_VIDEO_FRAME_PLANE_DATA(&Frame, Plane));
        Planes.Data[Plane] = Data;
        Planes.Stride[Plane] = GST_VIDEO_FRAME_PLANE_STRIDE(&Frame, Plane);
        // A video meta maps each plane on its own (the memory block its offset falls in);
        // without one the whole buffer is one mapping.
        Planes.Bytes[Plane] = BytesFrom(Data, Frame.meta != nullptr ? Frame.map[Plane] : Frame.map[0]);
    }
    GstVideoColorimetry const& Colorimetry = GST_VIDEO_INFO_COLORIMETRY(&Frame.info);
    Planes.Matrix = Colorimetry.matrix == GST_VIDEO_COLOR_MATRIX_BT709 ? TYuvMatrix::Bt709
        : Colorimetry.matrix == GST_VIDEO_COLOR_MATRIX_BT2020          ? TYuvMatrix::Bt2020
                                                                       : TYuvMatrix::Bt601;
    Planes.FullRange = Colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255;
    return Planes;
}

TGstCameraFrame::TGstCameraFrame(TGstSampleRef Sample, GstVideoInfo const& Info, TFrameFormat Format)
    : FSample(std::move(Sample))
    , FMapping(Info, gst_sample_get_buffer(FSample.get()))
{
    if (FMapping.Mapped())
        FPlanes = PlanesOf(FMapping.Frame(), Format);
}

std::unique_ptr<TGstCameraFrame> TGstCameraFrame::Map(TGstSampleRef Sample)
{
    std::optional<TSampleLayout> const Layout = LayoutOf(Sample.get());
    if (!Layout || !MetaAgrees(Layout->Info, gst_sample_get_buffer(Sample.get())))
        return nullptr;
    std::unique_ptr<TGstCameraFrame> Frame(
        new TGstCameraFrame(std::move(Sample), Layout->Info, Layout->Format));
    if (!Frame->FMapping.Mapped() || !FrameFits(Frame->FPlanes))
        return nullptr;
    return Frame;
}

void TGstCameraFrame::Open(TBitmap& Bitmap, bool Mirror)
{
    FBands.emplace(FPlanes, Bitmap, Mirror);
}

bool SampleReadable(GstSample* Sample)
{
    return Sample != nullptr && TGstCameraFrame::Map(TGstSampleRef(gst_sample_ref(Sample))) != nullptr;
}

std::optional<std::int64_t> BufferPresentationTime(GstBuffer const* Buffer)
{
    if (Buffer == nullptr || !GST_BUFFER_PTS_IS_VALID(Buffer))
        return std::nullopt;
    return static_cast<std::int64_t>(GST_BUFFER_PTS(Buffer));
}

} // namespace Zelvane
