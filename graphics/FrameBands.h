#pragma once

// A camera frame taken into a bitmap a band of rows at a time, for a step that reads each band
// while it is still in the processor's cache and stores it into the bitmap on the way (the snake
// view's motion step). A frame in the bitmap's own format is read where the camera left it; any
// other is converted band by band into a small buffer that stays in the cache. Memory then sees
// one read of the frame and one write of the bitmap, and the step reads nothing back.

#include "graphics/Bitmap.h"
#include "graphics/FrameConvert.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zelvane {

// Count rows of the frame, StrideInPixels apart, the first of them row First. With Mirror, a row
// is still as the camera delivered it (its own rows, or converted into the band buffer) and must
// be reversed on its way into the bitmap: bitmap pixel X of a row is Pixels[Width - 1 - X] of it.
struct TFrameBand {
    std::uint32_t const* Pixels = nullptr;
    std::ptrdiff_t StrideInPixels = 0;
    std::int32_t First = 0;
    std::int32_t Count = 0;
    bool Mirror = false;
    // The row after the band when the band is the camera's own rows and the frame goes on, else
    // null: a reader may prefetch it while it finishes the band.
    std::uint32_t const* Following = nullptr;
};

class TFrameBands {
public:
    // Bitmap takes the frame's size now, and its rows as the bands are stored; it must outlive
    // this object, and so must the frame's planes. BandRows: rows per band (rounded up to even, so
    // that 4:2:0 chroma rows stay whole); 0 picks bands of about 64 KB.
    TFrameBands(TFramePlanes const& Frame, TBitmap& Bitmap, bool Mirror, std::int32_t BandRows = 0);

    // False for a frame that does not fit its buffer (FrameFits), an empty one among them: there
    // are no bands, nothing of the frame is read and the bitmap is left as it was.
    bool Valid() const { return FValid; }
    // The format the frame came in.
    TFrameFormat Format() const { return FFrame.Format; }
    std::int32_t Converted() const { return FConverted; }

    // The next band, from row Converted() on, valid until the next call; an empty band once every
    // row is taken. The caller stores it into the bitmap (Store, or a step of its own that reads
    // and stores it at once). Rows libyuv refuses to convert come out opaque black.
    TFrameBand Next();
    // Stores a band into the bitmap's rows, as Next leaves it to the caller.
    void Store(TFrameBand const& Band);

    // Converts every row not taken yet straight into the bitmap.
    void Finish();

private:
    TFramePlanes FFrame;
    TBitmap& FBitmap;
    bool FMirror;
    bool FValid;
    std::int32_t FBandRows;
    std::int32_t FConverted = 0;
    std::vector<std::uint32_t> FBand;
};

} // namespace Zelvane
