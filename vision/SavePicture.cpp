// Ctrl+S: the picture shown, at the camera's own size (no letterbox bars, no controls), saved as
// a PNG file in a "Zelvane" folder of the user's pictures folder, named by the date and time.

#include "main_form/Zelvane_main_form.h"

#include "platform/PictureFile.h"
#include "platform/Platform.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Zelvane {

namespace {

void SayLine(std::FILE* Stream, std::string const& Line)
{
    std::fputs(("zelvane: " + Line + "\n").c_str(), Stream);
    std::fflush(Stream);
}

} // namespace

void TZelvaneMainForm::SavePicture()
{
    TBitmap const* Picture = PictureShown();
    if (!Picture) {
        SayLine(stdout, "no picture to save yet: start the camera first");
        return;
    }
    // The motion picture is kept grey; the file holds its opaque greys.
    TBitmap Expanded;
    if (Picture->Format() == TPixelFormat::Grey) {
        Expanded.AssignAsBgra(*Picture);
        Picture = &Expanded;
    }
    std::vector<std::byte> Data;
    if (!Platform().EncodePng(*Picture, Data)) {
        SayLine(stderr, "the picture was not saved: it could not be encoded as PNG");
        return;
    }
    std::filesystem::path const Pictures = Platform().PicturesFolder();
    if (Pictures.empty()) {
        SayLine(stderr, "the picture was not saved: there is no pictures folder (HOME is not set)");
        return;
    }
    TSavedFile const Saved
        = SaveNewFile(Pictures / "Zelvane", PictureFileStem(Platform().WallClockSeconds()), ".png", Data);
    if (!Saved.Saved) {
        SayLine(stderr, "the picture was not saved: " + Saved.Error);
        return;
    }
    SayLine(stdout, "picture saved to " + Saved.Path.string());
}

} // namespace Zelvane
