// Ctrl+S: the picture shown, at the camera's own size (no letterbox bars, no controls), saved as
// a PNG file in a "Zelvane" folder of the user's pictures folder, named by the date and time.
// The press only copies the picture; encoding and writing happen on the saver's thread, so the
// window never waits for them.

#include "main_form/Zelvane_main_form.h"

#include "platform/PictureFile.h"
#include "platform/PictureSaver.h"
#include "platform/Platform.h"
#include "platform/Say.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Zelvane {

void TZelvaneMainForm::SavePicture()
{
    TBitmap const* Shown = PictureShown();
    if (!Shown) {
        SayLine(stdout, "no picture to save yet: start the camera first");
        return;
    }
    std::filesystem::path const Pictures = Platform().PicturesFolder();
    if (Pictures.empty()) {
        SayLine(stderr, "the picture was not saved: there is no pictures folder (HOME is not set)");
        return;
    }
    // The picture of this press: the next frame overwrites the one shown.
    auto Picture = std::make_unique<TBitmap>();
    Picture->Assign(*Shown);
    if (!PictureSaver)
        PictureSaver = std::make_unique<TPictureSaver>();
    if (!PictureSaver->Save(Picture, Pictures / "Zelvane", PictureFileStem(Platform().WallClockSeconds())))
        SayLine(stderr,
            "the picture was not saved: the pictures asked for before are still being saved; "
            "press again in a moment");
}

void TZelvaneMainForm::WaitForSavedPictures()
{
    if (PictureSaver)
        PictureSaver->WaitUntilDone();
}

} // namespace Zelvane
