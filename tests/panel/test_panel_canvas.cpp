// One layer's picture for the browsers, on a page of plain widgets: the tiles of the first look,
// nothing for a still page, only the tiles whose pixels changed, windows found changed by looking
// at them (hidden ones too), and a new start for a page replaced or resized.
#include "PanelCanvas.h"
#include "PanelTiles.h"

#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace paneltest;

constexpr QRgb GROUND_A = 0xFF336699;
constexpr QRgb GROUND_B = 0xFF996633;
constexpr QRgb GREEN = 0xFF00FF00;
constexpr QRgb YELLOW = 0xFFFFFF00;
constexpr QRgb MAGENTA = 0xFFFF00FF;

// A control that paints the left part of itself in one colour and leaves the rest to what lies
// below it.
class Swatch : public QWidget {
public:
    Swatch(QWidget* parent, QRect rect, QRgb colour, int painted) : QWidget(parent), m_colour(colour), m_painted(painted)
    {
        setGeometry(rect);
    }
    void SetColour(QRgb colour) { m_colour = colour; }
    QRgb Colour() const { return m_colour; }
    // Where it paints, in page coordinates.
    QRect Painted() const { return QRect(geometry().topLeft(), QSize(std::min(m_painted, width()), height())); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(0, 0, m_painted, height(), QColor::fromRgb(m_colour)); }

private:
    QRgb m_colour;
    int m_painted;
};

// A page of two layers: a ground picture each, and windows standing on one of them.
class FakePage : public PanelPage {
public:
    explicit FakePage(QSize size) : size(size) { ResetGround(); }

    void ResetGround()
    {
        for (int layer = 0; layer < 2; ++layer) {
            ground[layer] = QImage(size, QImage::Format_RGB32);
            ground[layer].fill(layer == 0 ? GROUND_A : GROUND_B);
        }
    }
    uint64_t Generation() const override { return generation; }
    QSize Size() const override { return size; }
    std::vector<PanelLayer> Layers() const override { return {{0, "A"}, {1, "B"}}; }
    std::vector<PanelObject> ObjectsOn(int layer) const override
    {
        std::vector<PanelObject> objects;
        for (QObject* child : host.children())  // stacking order
            if (auto* window = dynamic_cast<Swatch*>(child); window && window->property("layer").toInt() == layer)
                objects.push_back(PanelObject{nullptr, window, window->geometry()});
        return objects;
    }
    void DrawGround(QPainter& dc, const QRect& area, int layer) override
    {
        groundDrawn += area;
        dc.drawImage(area.topLeft(), ground[layer], area);
    }
    void SetChangeListener(std::function<void(const QRect&)>) override {}

    Swatch& Add(int layer, QRect rect, QRgb colour, int painted)
    {
        auto* window = new Swatch(&host, rect, colour, painted);
        window->setProperty("layer", layer);
        return *window;
    }
    // The layer as it should look: the ground, and each window's painted part over it.
    QImage Expected(int layer) const
    {
        QImage picture = ground[layer].copy();
        QPainter dc(&picture);
        for (const PanelObject& object : ObjectsOn(layer)) {
            const auto* window = static_cast<const Swatch*>(object.window);
            dc.fillRect(window->Painted(), QColor::fromRgb(window->Colour()));
        }
        return picture;
    }

    uint64_t generation = 1;
    QSize size;
    QImage ground[2];
    QRegion groundDrawn;
    QWidget host;  // never shown: every window is hidden, as another layer's are at the station
};

class PanelCanvasTest : public ::testing::Test {
protected:
    // 200 x 150: the last column 8 wide, the last row 22 high.
    FakePage page{QSize(200, 150)};
    PanelCanvas canvas{page, 0};
    QImage shown{page.size, QImage::Format_RGB32};

    // Refreshes, draws the tiles into `shown` and answers them.
    std::vector<WebPanelTile> Refresh()
    {
        std::vector<WebPanelTile> tiles = canvas.Refresh();
        Apply(shown, tiles);
        return tiles;
    }
};

TEST_F(PanelCanvasTest, FirstLookSendsTheWholeGridAndAStillPageNothing)
{
    page.Add(0, QRect(30, 40, 50, 30), GREEN, 50);
    page.Add(1, QRect(100, 40, 50, 30), YELLOW, 50);

    const std::vector<WebPanelTile> first = Refresh();
    EXPECT_EQ(Places(first), GridUnder(QRect(QPoint(), page.size), page.size));
    EXPECT_EQ(first.size(), 12u) << "4 columns of 3 rows, each place once";
    EXPECT_EQ(shown, page.Expected(0)) << "the layer's own window, never the other layer's";
    for (const WebPanelTile& tile : first)
        EXPECT_EQ(tile.picture.format(), QImage::Format_RGB32);

    page.groundDrawn = QRegion();
    EXPECT_TRUE(canvas.Refresh().empty());
    EXPECT_TRUE(page.groundDrawn.isEmpty()) << "nothing is composed anew on a still page";

    const std::vector<WebPanelTile> all = canvas.All();
    EXPECT_EQ(Places(all), Places(first));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].version, first[i].version);
}

TEST_F(PanelCanvasTest, OnlyTilesWhosePixelsChangedAreSentWithANewVersion)
{
    std::map<Place, uint64_t> versions;
    for (const WebPanelTile& tile : Refresh())
        versions[PlaceOf(tile)] = tile.version;

    page.ground[0].setPixel(70, 70, MAGENTA);
    EXPECT_TRUE(canvas.Refresh().empty()) << "a change nobody reported is not looked for";

    canvas.Invalidate(QRect(10, 10, 180, 100));  // meets every tile but the bottom row
    const std::vector<WebPanelTile> changed = Refresh();
    EXPECT_EQ(Places(changed), (std::set<Place>{{64, 64, 64, 64}}));
    EXPECT_EQ(changed[0].changed, QRect(6, 6, 1, 1)) << "the region that changed, in the tile";
    EXPECT_EQ(shown, page.Expected(0));
    for (const WebPanelTile& tile : canvas.All())
        EXPECT_TRUE(tile.changed.isNull()) << "a tile for a browser that has none goes whole";
    for (const WebPanelTile& tile : canvas.All())
        if (PlaceOf(tile) == Place{64, 64, 64, 64})
            EXPECT_GT(tile.version, versions[PlaceOf(tile)]);
        else
            EXPECT_EQ(tile.version, versions[PlaceOf(tile)]) << "unchanged places keep their version";

    canvas.Invalidate(QRect(0, 0, 200, 150));
    EXPECT_TRUE(canvas.Refresh().empty()) << "drawn anew, the same pixels";
    canvas.Invalidate(QRect(-50, 140, 1000, 1000));
    page.ground[0].setPixel(199, 149, MAGENTA);
    EXPECT_EQ(Places(Refresh()), (std::set<Place>{{192, 128, 8, 22}})) << "an area past the page is cut to it";
}

// A window of the layer changes without a word to the canvas; the canvas finds it by looking.
struct WindowCase {
    const char* what;
    std::function<QRegion(FakePage&, Swatch& lower, Swatch& upper)> change;  // answers where it shows
};

TEST_F(PanelCanvasTest, WindowsAreLookedAtEvenWhileHidden)
{
    const WindowCase cases[] = {
        {"a new colour",
         [](FakePage&, Swatch& lower, Swatch& upper) {
             lower.SetColour(MAGENTA);
             return QRegion(lower.Painted()).subtracted(upper.Painted());
         }},
        {"moved",
         [](FakePage&, Swatch&, Swatch& upper) {
             const QRect before = upper.Painted();
             upper.move(130, 90);
             return QRegion(before) + upper.Painted();
         }},
        {"resized",
         [](FakePage&, Swatch& lower, Swatch& upper) {
             const QRect before = lower.geometry();
             lower.resize(20, 20);
             return QRegion(before).subtracted(upper.Painted()).subtracted(lower.geometry());
         }},
        {"deleted",
         [](FakePage&, Swatch&, Swatch& upper) {
             const QRect before = upper.Painted();
             delete &upper;
             return QRegion(before);
         }},
        {"moved to the other layer",
         [](FakePage&, Swatch& lower, Swatch& upper) {
             lower.setProperty("layer", 1);
             return QRegion(lower.Painted()).subtracted(upper.Painted());
         }},
        {"raised over the other",
         [](FakePage&, Swatch& lower, Swatch& upper) {
             lower.raise();
             return QRegion(lower.Painted()).intersected(upper.Painted());
         }},
        {"a new window",
         [](FakePage& page, Swatch&, Swatch&) { return QRegion(page.Add(0, QRect(150, 100, 30, 30), YELLOW, 30).Painted()); }},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakePage page(QSize(200, 150));
        Swatch& lower = page.Add(0, QRect(10, 10, 60, 60), GREEN, 60);
        Swatch& upper = page.Add(0, QRect(40, 40, 60, 60), YELLOW, 60);
        PanelCanvas canvas(page, 0);
        QImage shown(page.size, QImage::Format_RGB32);
        Apply(shown, canvas.Refresh());

        const QRegion changed = c.change(page, lower, upper);
        const std::vector<WebPanelTile> tiles = canvas.Refresh();
        Apply(shown, tiles);
        EXPECT_EQ(Places(tiles), GridUnder(changed, page.size));
        EXPECT_EQ(shown, page.Expected(0));
        EXPECT_TRUE(canvas.Refresh().empty());
    }
}

TEST_F(PanelCanvasTest, GroundShowsThroughWhatAWindowLeavesUnpaintedAlsoWhenPartlyDrawn)
{
    page.Add(0, QRect(40, 30, 100, 80), GREEN, 40);  // paints 40 of its 100
    Refresh();
    EXPECT_EQ(shown, page.Expected(0));

    // Areas that cut the window: drawn anew piece by piece, the same pixels come out.
    for (const QRect area : {QRect(60, 50, 10, 10), QRect(70, 0, 100, 150), QRect(0, 60, 200, 5)}) {
        canvas.Invalidate(area);
        EXPECT_TRUE(canvas.Refresh().empty()) << area.x() << "," << area.y();
    }

    page.ground[0].fill(GROUND_B);
    canvas.Invalidate(QRect(100, 50, 30, 30));  // under the window's unpainted part
    const std::vector<WebPanelTile> tiles = Refresh();
    EXPECT_EQ(Places(tiles), GridUnder(QRect(100, 50, 30, 30), page.size));
    EXPECT_EQ(shown.pixel(110, 60), GROUND_B);
    EXPECT_EQ(shown.pixel(50, 60), GREEN);
}

TEST_F(PanelCanvasTest, APageReplacedOrResizedStartsOver)
{
    page.Add(0, QRect(10, 10, 30, 30), GREEN, 30);
    const std::vector<WebPanelTile> first = Refresh();
    const uint64_t firstVersion = first.front().version;

    page.generation = 2;
    std::vector<WebPanelTile> again = canvas.Refresh();
    EXPECT_EQ(Places(again), Places(first)) << "a new generation: every tile, same pixels or not";
    for (const WebPanelTile& tile : again)
        EXPECT_GT(tile.version, firstVersion);

    page.size = QSize(300, 64);
    page.ResetGround();
    again = canvas.Refresh();
    EXPECT_EQ(Places(again), GridUnder(QRect(0, 0, 300, 64), page.size));
    QImage resized(page.size, QImage::Format_RGB32);
    Apply(resized, again);
    EXPECT_EQ(resized, page.Expected(0));
    EXPECT_EQ(canvas.All().size(), 5u);
    EXPECT_TRUE(canvas.Refresh().empty());
}

TEST_F(PanelCanvasTest, NothingBeforeTheFirstLook)
{
    EXPECT_TRUE(canvas.All().empty());
    EXPECT_EQ(canvas.Layer(), 0);
    EXPECT_EQ(PanelCanvas(page, 1).Layer(), 1);
}

} // namespace
