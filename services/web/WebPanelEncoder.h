#pragma once
// Compresses the tiles of the browser panels, each once for every panel that shows it: a tile of
// the same layer, place, version, pixels and changed part gives back the bytes made the first
// time. Only a tile's changed part goes. PNG keeps the exact pixels (with a palette for a tile of
// few colours); with the format `auto` a tile of many colours (a photograph, a graph) goes as
// WebP where Qt's WebP plug-in is installed. Door's thread.

#include "WebPanelFrame.h"
#include "WebPanelHost.h"
#include "WebPanelSettings.h"

#include <QRect>

#include <cstdint>
#include <map>
#include <tuple>

class WebPanelEncoder {
public:
    // More distinct colours than this make a tile a picture rather than a drawing.
    static constexpr size_t MANY_COLOURS = 256;
    // The compressed bytes kept for reuse; past this the store starts afresh.
    static constexpr size_t KEPT_BYTES = 16 * 1024 * 1024;

    explicit WebPanelEncoder(WebPanelSettings::Format format) : m_format(format) {}

    WebPanelPart Encode(int layer, const WebPanelTile& tile);
    // Compressions made so far.
    uint64_t Compressions() const { return m_compressions; }

private:
    struct Made {
        uint64_t version = 0;
        qint64 picture = 0;  // the QImage's cache key: the same pixels
        QRect changed;       // the region sent
        WebPanelPart part;
    };

    WebPanelPart Compress(const WebPanelTile& tile);

    WebPanelSettings::Format m_format;
    std::map<std::tuple<int, int, int>, Made> m_made;  // by layer, x, y: the latest made
    size_t m_keptBytes = 0;
    uint64_t m_compressions = 0;
};
