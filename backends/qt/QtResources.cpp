/*
 * Moves data between Qt's types and the toolkit's: an embedded file is read whole into a byte
 * vector, an image file becomes premultiplied BGRA pixels in a TBitmap, and a TBitmap becomes PNG
 * bytes. The functions share no state. Each reports failure through its return value.
 */
#include "backends/qt/QtResources.h"

#include "graphics/Bitmap.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <bit>
#include <climits>
#include <cstring>

namespace Zelvane {

static_assert(std::endian::native == std::endian::little,
    "QImage's ARGB32 words are BGRA bytes only on little-endian machines");

std::optional<std::vector<std::byte>> ReadQtResource(std::string const& Path)
{
    QFile File(QStringLiteral(":/") + QString::fromStdString(Path));
    if (!File.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray const Bytes = File.readAll();
    std::vector<std::byte> Data(static_cast<std::size_t>(Bytes.size()));
    // An empty resource gives an empty vector, not nullopt; its data() may be null, so memcpy is
    // skipped.
    if (!Data.empty())
        std::memcpy(Data.data(), Bytes.constData(), Data.size());
    return Data;
}

bool DecodeQtImage(std::vector<std::byte> const& Data, TBitmap& Bitmap)
{
    // The length is passed to Qt as an int, so anything above INT_MAX is refused before the cast
    // could change it.
    if (Data.empty() || Data.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    QImage Image
        = QImage::fromData(reinterpret_cast<uchar const*>(Data.data()), static_cast<int>(Data.size()));
    if (Image.isNull())
        return false;
    // On a little-endian machine ARGB32 words are the bytes B, G, R, A: the bitmap's own layout.
    if (Image.format() != QImage::Format_ARGB32_Premultiplied)
        Image.convertTo(QImage::Format_ARGB32_Premultiplied);
    Bitmap.CopyFrom(Image.constBits(), Image.width(), Image.height(), Image.bytesPerLine(), false);
    return true;
}

bool EncodeQtPng(TBitmap const& Bitmap, std::vector<std::byte>& Data)
{
    if (Bitmap.IsEmpty())
        return false;
    // Wraps the bitmap's rows without a copy; its rows are packed, 4 bytes a pixel.
    QImage const Image(reinterpret_cast<uchar const*>(Bitmap.Bits()), Bitmap.Width(), Bitmap.Height(),
        static_cast<qsizetype>(Bitmap.Width()) * 4, QImage::Format_ARGB32_Premultiplied);
    // The PNG goes to a local array first, so Data keeps its old contents when saving fails.
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    if (!Buffer.open(QIODevice::WriteOnly) || !Image.save(&Buffer, "PNG"))
        return false;
    Data.resize(static_cast<std::size_t>(Bytes.size()));
    if (!Data.empty())
        std::memcpy(Data.data(), Bytes.constData(), Data.size());
    return true;
}

} // namespace Zelvane
