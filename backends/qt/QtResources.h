#pragma once

// Embedded resources and image decoding through Qt, used by the Qt desktop platform and by the
// headless test platform alike. The interface is toolkit-free so that either can include it.

#include "platform/Resources.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Zelvane {

class TBitmap;

// The bytes of the embedded resource ":/<Path>", or nothing when there is no such resource.
std::optional<std::vector<std::byte>> ReadQtResource(std::string const& Path);

// Decodes an image file (PNG and the other formats Qt reads) into Bitmap as premultiplied BGRA.
// Returns false, leaving Bitmap as it was, when Data is not an image.
bool DecodeQtImage(std::vector<std::byte> const& Data, TBitmap& Bitmap);

// Encodes Bitmap (premultiplied BGRA) as PNG (straight alpha, as PNG keeps it); false when Qt
// cannot.
bool EncodeQtPng(TBitmap const& Bitmap, std::vector<std::byte>& Data);

// The three above as the platform's resources.
class TQtResources final : public IResources {
public:
    std::optional<std::vector<std::byte>> Read(std::string const& Path) override
    {
        return ReadQtResource(Path);
    }
    bool DecodeImage(std::vector<std::byte> const& Data, TBitmap& Bitmap) override
    {
        return DecodeQtImage(Data, Bitmap);
    }
    bool EncodePng(TBitmap const& Bitmap, std::vector<std::byte>& Data) override
    {
        return EncodeQtPng(Bitmap, Data);
    }
};

} // namespace Zelvane
