/*
 * Encode returns the last part made for a tile's layer and place while its version, pixel cache
 * key and changed region match. Otherwise Compress cuts out the changed region, counts its
 * colours, and writes WebP or PNG. The store counts the bytes it keeps, and it is emptied whole
 * before an addition would pass KEPT_BYTES.
 */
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
    // The plug-in list is asked only once per process.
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
    // A different changed region counts as a different part, even for the same pixels and version.
    if (found != m_made.end() && found->second.version == tile.version &&
        found->second.picture == tile.picture.cacheKey() && found->second.changed == tile.changed)
        return found->second.part;
    WebPanelPart part = Compress(tile);
    // The replaced entry's bytes leave the count before the new part is weighed.
    if (found != m_made.end())
        m_keptBytes -= size_t(found->second.part.bytes->size());
    // A single part larger than KEPT_BYTES is still kept, alone, after the clear.
    if (m_keptBytes + size_t(part.bytes->size()) > KEPT_BYTES) {
        m_made.clear();
        m_keptBytes = 0;
    }
    m_made[place] = Made{tile.version, tile.picture.cacheKey(), tile.changed, part};
    m_keptBytes += size_t(part.bytes->size());
    return part;
}

WebPanelPart WebPanelEncoder::Compress(const WebPanelTile& tile)
{
    ++m_compressions;
    // Only the changed region goes, when the browser has the version before.
    const QRect whole(QPoint(0, 0), tile.picture.size());
    // A null region means the whole tile. A region is clipped to the picture: on a 256×256 tile,
    // (200,200,100,100) becomes (200,200,56,56), sent at tile.x + 200 and tile.y + 200.
    const QRect part = tile.changed.isNull() ? whole : tile.changed.intersected(whole);
    // In RGB32 each pixel is one QRgb, which is how ManyColours reads the scan lines.
    const QImage picture = tile.picture.copy(part).convertToFormat(QImage::Format_RGB32);
    const bool many = ManyColours(picture);
    // WebP is chosen only with the format Auto.
    const bool webP = m_format == WebPanelSettings::Format::Auto && many && CanWriteWebP();
    WebPanelPart made;
    made.x = tile.x + part.x();
    made.y = tile.y + part.y();
    made.width = picture.width();
    made.height = picture.height();
    made.format = webP ? WebPanelPart::WebP : WebPanelPart::Png;
    if (webP) {
        made.bytes = std::make_shared<const QByteArray>(Written(picture, "WEBP", 85));
    } else {
        // A drawing of few colours may go with a palette of exactly its colours, whichever of
        // the two is smaller: text and flat areas shrink by a palette, smooth shades by PNG's
        // filters on the colours themselves.
        QByteArray bytes = Written(picture, "PNG", -1);
        if (!many) {
            QByteArray indexed =
                Written(picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither), "PNG", -1);
            // On a tie, the full-colour PNG is kept.
            if (indexed.size() < bytes.size())
                bytes = std::move(indexed);
        }
        made.bytes = std::make_shared<const QByteArray>(std::move(bytes));
    }
    return made;
}
