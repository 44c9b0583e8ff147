#pragma once
// The tiles of a browser panel as a browser sees them: their places on the grid, the picture they
// make once drawn, and the places of the grid an area meets.

#include "PanelCanvas.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <set>
#include <tuple>
#include <vector>

namespace paneltest {

// x, y, width, height
using Place = std::tuple<int, int, int, int>;

inline Place PlaceOf(const WebPanelTile& tile)
{
    return {tile.x, tile.y, tile.picture.width(), tile.picture.height()};
}

inline std::set<Place> Places(const std::vector<WebPanelTile>& tiles)
{
    std::set<Place> places;
    for (const WebPanelTile& tile : tiles)
        places.insert(PlaceOf(tile));
    return places;
}

// What a browser shows after it drew the tiles.
inline void Apply(QImage& shown, const std::vector<WebPanelTile>& tiles)
{
    QPainter dc(&shown);
    dc.setCompositionMode(QPainter::CompositionMode_Source);
    for (const WebPanelTile& tile : tiles)
        dc.drawImage(tile.x, tile.y, tile.picture);
}

// The places of the grid of a page of `size` that meet `area`.
inline std::set<Place> GridUnder(const QRegion& area, QSize size)
{
    std::set<Place> places;
    const QRect page(QPoint(0, 0), size);
    for (int y = 0; y < size.height(); y += PanelCanvas::TILE)
        for (int x = 0; x < size.width(); x += PanelCanvas::TILE) {
            const QRect tile = QRect(x, y, PanelCanvas::TILE, PanelCanvas::TILE).intersected(page);
            if (area.intersects(tile))
                places.insert({x, y, tile.width(), tile.height()});
        }
    return places;
}

} // namespace paneltest
