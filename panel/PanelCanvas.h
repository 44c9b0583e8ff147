#pragma once
// One layer's picture of the page for the browser panels, in tiles on a fixed grid. It is
// composed as the station composes its page: the layer's ground, then each window standing on the
// layer drawn by itself, bottom to top, whether the station shows that layer or not. It is drawn
// anew only where something changed: rectangles the page reports, and windows whose own picture
// changed since the last look (each window of the layer is drawn into a small image of its own and
// compared). A Refresh hands out only the tiles that came out different. The picture depends on
// the layer alone, so every session on one layer shares one canvas. Window thread only.

#include "PanelPage.h"
#include "WebPanelHost.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <vector>

class PanelCanvas {
public:
    static constexpr int TILE = 64;  // the grid of the tiles (edge tiles are smaller)

    PanelCanvas(PanelPage& page, int layer);
    int Layer() const { return m_layer; }
    // A page rectangle to draw anew at the next Refresh (from the page's change listener).
    void Invalidate(const QRect& area);
    // Whether a rectangle waits to be drawn anew.
    bool Marked() const { return !m_dirty.isEmpty(); }
    // Draws what changed and returns the tiles that now differ from what the last Refresh
    // returned, each with its version raised; every tile on the first call and after the page's
    // size or generation changed. A still page returns nothing.
    std::vector<WebPanelTile> Refresh();
    // Every tile as it stands, with its current version (for a session that just came).
    std::vector<WebPanelTile> All() const;

private:
    // A window of the layer as last seen: where it stood and what it drew; the spare image takes
    // its next picture.
    struct Window {
        QPointer<QWidget> widget;
        QRect rect;
        QImage picture;
        QImage spare;
    };

    bool StartOverIfReplaced();
    void PollWindows(const std::vector<PanelObject>& objects);
    bool PictureChanged(Window& window);
    void Compose(const QRegion& area, const std::vector<PanelObject>& objects);
    std::vector<int> TilesIn(const QRegion& area) const;
    QRect TileRect(int tile) const;
    WebPanelTile Tile(int tile) const;

    PanelPage& m_page;
    const int m_layer;
    bool m_started = false;
    uint64_t m_generation = 0;
    QSize m_size;
    int m_columns = 0;
    QImage m_picture;  // the layer as the last Refresh returned it
    QRegion m_dirty;
    std::vector<Window> m_windows;    // bottom to top
    std::vector<uint64_t> m_versions;  // per tile, row by row
    uint64_t m_version = 0;            // the last version handed out
};
