#include "PanelCanvas.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A window is drawn as the station's page draws its children: its background only where it fills
// its own, so that the ground shows through the rest.
constexpr QWidget::RenderFlags WINDOW_PARTS = QWidget::DrawChildren;

// Draws the piece of `area` (page coordinates) that the window standing at `rect` covers. The clip
// keeps what a window paints past its edges off the page, as the screen does.
void DrawWindowPart(QPainter& dc, QWidget& window, const QRect& rect, const QRect& area)
{
    const QRect covered = area.intersected(rect);
    if (covered.isEmpty())
        return;
    dc.save();
    dc.setClipRect(covered);
    const QRect part = covered.translated(-rect.topLeft());
    window.render(&dc, rect.topLeft() + part.topLeft(), QRegion(part), WINDOW_PARTS);
    dc.restore();
}

// The region of the tile at `rect` of `picture` that differs from `before`, in the tile's own
// coordinates; empty when nothing does.
QRect ChangedPart(const QImage& picture, const QRect& rect, const QImage& before)
{
    const size_t bytes = size_t(rect.width()) * sizeof(QRgb);
    QRect changed;
    for (int y = 0; y < rect.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(rect.top() + y)) + rect.left();
        const auto* old = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        if (std::memcmp(line, old, bytes) == 0)
            continue;
        int left = 0;
        while (line[left] == old[left])
            ++left;
        int right = rect.width() - 1;
        while (line[right] == old[right])
            --right;
        changed |= QRect(left, y, right - left + 1, 1);
    }
    return changed;
}

} // namespace

PanelCanvas::PanelCanvas(PanelPage& page, int layer) : m_page(page), m_layer(layer) {}

void PanelCanvas::Invalidate(const QRect& area)
{
    m_dirty += area;
}

std::vector<WebPanelTile> PanelCanvas::Refresh()
{
    const bool fresh = StartOverIfReplaced();
    const std::vector<PanelObject> objects = m_page.ObjectsOn(m_layer);
    PollWindows(objects);
    const QRegion area = m_dirty.intersected(QRect(QPoint(0, 0), m_size));
    m_dirty = QRegion();
    if (area.isEmpty())
        return {};
    const std::vector<int> tiles = TilesIn(area);
    std::vector<QImage> before;
    if (!fresh) {
        before.reserve(tiles.size());
        for (int tile : tiles)
            before.push_back(m_picture.copy(TileRect(tile)));
    }
    Compose(area, objects);
    std::vector<WebPanelTile> changed;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const QRect part = fresh ? QRect() : ChangedPart(m_picture, TileRect(tiles[i]), before[i]);
        if (!fresh && part.isEmpty())
            continue;
        m_versions[size_t(tiles[i])] = m_version + 1;
        changed.push_back(Tile(tiles[i]));
        changed.back().changed = part;
    }
    if (!changed.empty())
        ++m_version;
    return changed;
}

std::vector<WebPanelTile> PanelCanvas::All() const
{
    std::vector<WebPanelTile> tiles;
    if (!m_started)
        return tiles;
    tiles.reserve(m_versions.size());
    for (size_t tile = 0; tile < m_versions.size(); ++tile)
        tiles.push_back(Tile(int(tile)));
    return tiles;
}

// A page replaced or resized: everything is drawn anew and every tile counts as changed.
bool PanelCanvas::StartOverIfReplaced()
{
    const uint64_t generation = m_page.Generation();
    const QSize size = m_page.Size();
    if (m_started && generation == m_generation && size == m_size)
        return false;
    m_started = true;
    m_generation = generation;
    m_size = size;
    m_columns = (size.width() + TILE - 1) / TILE;
    const int rows = (size.height() + TILE - 1) / TILE;
    m_picture = QImage(size, QImage::Format_RGB32);
    m_versions.assign(size_t(m_columns) * size_t(std::max(rows, 0)), 0);
    m_windows.clear();
    m_dirty = QRegion(QRect(QPoint(0, 0), size));
    return true;
}

// Marks where a window of the layer came, went, moved, changed its place in the stacking order or
// drew something else than at the last look.
void PanelCanvas::PollWindows(const std::vector<PanelObject>& objects)
{
    QHash<const QWidget*, int> last;
    for (int i = 0; i < int(m_windows.size()); ++i)
        if (m_windows[size_t(i)].widget)
            last.insert(m_windows[size_t(i)].widget.data(), i);
    std::vector<bool> kept(m_windows.size(), false);
    std::vector<Window> now;
    bool reordered = false;
    int previous = -1;
    for (const PanelObject& object : objects) {
        if (!object.window)
            continue;
        Window window{object.window, object.rect, {}, {}};
        const auto found = last.constFind(object.window);
        if (found == last.cend()) {
            m_dirty += object.rect;
        } else {
            Window& seen = m_windows[size_t(*found)];
            kept[size_t(*found)] = true;
            reordered = reordered || *found < previous;
            previous = *found;
            window.picture = std::move(seen.picture);
            window.spare = std::move(seen.spare);
            if (seen.rect != object.rect) {
                m_dirty += seen.rect;
                m_dirty += object.rect;
            }
        }
        if (PictureChanged(window))
            m_dirty += object.rect;
        now.push_back(std::move(window));
    }
    for (size_t i = 0; i < m_windows.size(); ++i)
        if (!kept[i])
            m_dirty += m_windows[i].rect;
    if (reordered)
        for (const Window& window : now)
            m_dirty += window.rect;
    m_windows = std::move(now);
}

// Draws the window into its spare image and keeps that as its picture when it differs.
bool PanelCanvas::PictureChanged(Window& window)
{
    const QSize size = window.widget->size();
    if (size.isEmpty()) {
        const bool had = !window.picture.isNull();
        window.picture = QImage();
        return had;
    }
    if (window.spare.size() != size)
        window.spare = QImage(size, QImage::Format_ARGB32_Premultiplied);
    window.spare.fill(Qt::transparent);
    {
        QPainter dc(&window.spare);
        window.widget->render(&dc, QPoint(), QRegion(), WINDOW_PARTS);
    }
    if (window.spare == window.picture)
        return false;
    std::swap(window.spare, window.picture);
    return true;
}

// The ground and then the windows from the bottom, each part of the area on its own.
void PanelCanvas::Compose(const QRegion& area, const std::vector<PanelObject>& objects)
{
    QPainter dc(&m_picture);
    for (const QRect& part : area) {
        dc.save();
        dc.setClipRect(part);
        m_page.DrawGround(dc, part, m_layer);
        for (const PanelObject& object : objects)
            if (object.window && object.rect.intersects(part))
                DrawWindowPart(dc, *object.window, object.rect, part);
        dc.restore();
    }
}

std::vector<int> PanelCanvas::TilesIn(const QRegion& area) const
{
    std::vector<bool> marked(m_versions.size(), false);
    for (const QRect& part : area)
        for (int row = part.top() / TILE; row <= part.bottom() / TILE; ++row)
            for (int column = part.left() / TILE; column <= part.right() / TILE; ++column)
                marked[size_t(row * m_columns + column)] = true;
    std::vector<int> tiles;
    for (size_t tile = 0; tile < marked.size(); ++tile)
        if (marked[tile])
            tiles.push_back(int(tile));
    return tiles;
}

QRect PanelCanvas::TileRect(int tile) const
{
    const QRect grid((tile % m_columns) * TILE, (tile / m_columns) * TILE, TILE, TILE);
    return grid.intersected(QRect(QPoint(0, 0), m_size));
}

WebPanelTile PanelCanvas::Tile(int tile) const
{
    const QRect rect = TileRect(tile);
    return WebPanelTile{rect.x(), rect.y(), m_picture.copy(rect), m_versions[size_t(tile)]};
}
