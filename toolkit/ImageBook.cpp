/*
 * Finds images by name, reading and decoding each at its first request and answering later
 * requests from the cache.
 */
#include "toolkit/ImageBook.h"

#include "platform/Platform.h"

#include <algorithm>

namespace Zelvane {

TBitmap const* TImageBook::FindImage(std::string_view ImageName)
{
    if (std::find(ImageNames.begin(), ImageNames.end(), ImageName) == ImageNames.end())
        return nullptr;
    if (auto Found = FCache.find(ImageName); Found != FCache.end())
        return Found->second.get();
    // Looked up once: a missing or broken image is remembered as nullptr.
    std::unique_ptr<TBitmap> Image;
    if (auto Data = Platform().ReadResource("icons/" + std::string(ImageName) + ".png")) {
        Image = std::make_unique<TBitmap>();
        if (!Platform().DecodeImage(*Data, *Image))
            Image.reset();
    }
    // Map nodes do not move on insertion, so pointers handed out earlier stay valid as more images
    // are added.
    return FCache.emplace(std::string(ImageName), std::move(Image)).first->second.get();
}

} // namespace Zelvane
