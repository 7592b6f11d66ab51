#pragma once

// Where embedded resources come from and how images are decoded. The desktop platform and the
// headless test platform both take the Qt implementation (backends/qt/QtResources), given to the
// headless one by whoever composes it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Zelvane {

class TBitmap;

class IResources {
public:
    virtual ~IResources() = default;
    // An embedded resource by path (for example "ZelvaneMainForm.form", "icons/settings.png").
    virtual std::optional<std::vector<std::byte>> Read(std::string const& Path) = 0;
    // Decodes an image file into a premultiplied BGRA bitmap; false when it is not an image.
    virtual bool DecodeImage(std::vector<std::byte> const& Data, TBitmap& Bitmap) = 0;
    // Encodes a premultiplied BGRA bitmap as a PNG file's bytes; false when it cannot.
    virtual bool EncodePng(TBitmap const& Bitmap, std::vector<std::byte>& Data) = 0;
};

} // namespace Zelvane
