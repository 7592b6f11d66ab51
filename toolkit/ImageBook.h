#pragma once

#include "graphics/Bitmap.h"
#include "toolkit/Component.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zelvane {

// Named images from the embedded resources: image Name is the PNG "icons/<Name>.png", decoded on
// first use and kept.
class TImageBook : public TComponent {
public:
    using TComponent::TComponent;

    // Names the book holds (from the form description); others are not found.
    std::vector<std::string> ImageNames;

    // The image called ImageName, or nullptr when the book does not hold it or it is not an image.
    TBitmap const* FindImage(std::string_view ImageName);

private:
    std::map<std::string, std::unique_ptr<TBitmap>, std::less<>> FCache;
};

} // namespace Zelvane
