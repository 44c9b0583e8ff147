#include "WebPanelEncoder.h"

#include <QBuffer>
#include <QImageWriter>

#include <unordered_set>

namespace {

bool ManyColours(const QImage& picture)
{
    std::unordered_set<QRgb> seen;
    seen.reserve(WebPanelEncoder::MANY_COLOURS * 2);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (seen.insert(line[x] | 0xff000000u).second && seen.size() > WebPanelEncoder::MANY_COLOURS)
                return true;
    }
    return false;
}

bool CanWriteWebP()
{
    static const bool can = QImageWriter::supportedImageFormats().contains("webp");
    return can;
}

QByteArray Written(const QImage& picture, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format, quality);
    return bytes;
}

}  // namespace

WebPanelPart WebPanelEncoder::Encode(int layer, const WebPanelTile& tile)
{
    const auto place = std::make_tuple(layer, tile.x, tile.y);
    auto found = m_made.find(place);
    if (found != m_made.end() && found->second.version == tile.version &&
        found->second.picture == tile.picture.cacheKey())
        return found->second.part;
    WebPanelPart part = Compress(tile);
    if (found != m_made.end())
        m_keptBytes -= size_t(found->second.part.bytes->size());
    if (m_keptBytes + size_t(part.bytes->size()) > KEPT_BYTES) {
        m_made.clear();
        m_keptBytes = 0;
    }
    m_made[place] = Made{tile.version, tile.picture.cacheKey(), part};
    m_keptBytes += size_t(part.bytes->size());
    return part;
}

WebPanelPart WebPanelEncoder::Compress(const WebPanelTile& tile)
{
    ++m_compressions;
    const QImage picture = tile.picture.format() == QImage::Format_RGB32
                               ? tile.picture
                               : tile.picture.convertToFormat(QImage::Format_RGB32);
    const bool webP = m_format == WebPanelSettings::Format::Auto && CanWriteWebP() && ManyColours(picture);
    WebPanelPart part;
    part.x = tile.x;
    part.y = tile.y;
    part.width = picture.width();
    part.height = picture.height();
    part.format = webP ? WebPanelPart::WebP : WebPanelPart::Png;
    part.bytes = std::make_shared<const QByteArray>(webP ? Written(picture, "WEBP", 85) : Written(picture, "PNG", -1));
    return part;
}
