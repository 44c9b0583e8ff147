// The station's page as the browser panels draw it from the real view: any layer, pixel for pixel
// what the station shows of that layer, whichever layer the station shows; what changed on it and
// nothing else; its objects, layers, size and generation.
#include "CPNViewPanelPage.h"
#include "PanelTiles.h"
#include "RectConversion.h"
#include "ViewFixture.h"

#include <functional>
#include <memory>

using namespace viewtest;
using namespace paneltest;

namespace {

// Exercises the panel page that reads whatever view current holds. Each layer's canvas is rebuilt
// from tiles and compared pixel by pixel with a grab of the view. The change listener must report
// repaint areas clipped to the page, objects are listed per layer, and the size follows the used
// area on a grid. The generation must move when the view, its objects or its layers are replaced.
// MAGENTA is a colour that no populated object uses, so a recoloured control stands out in the
// tiles.
constexpr QRgb MAGENTA = 0xFFFF00FF;

class ViewPanelPage : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        current = view;
        // Each heard area is recorded and invalidated on both canvases, so the next Refresh
        // redraws it on either layer.
        page.SetChangeListener([this](const QRect& area) {
            heard.push_back(area);
            for (auto& canvas : canvases)
                canvas->Invalidate(area);
        });
        // One canvas is made per layer, numbered 0 and 1.
        for (int layer = 0; layer < 2; ++layer)
            canvases[layer] = std::make_unique<PanelCanvas>(page, layer);
    }

    // Layer 1 (number 0) shows a yellow drawn object and a green window, layer 2 a yellow window
    // and a green drawn object on a tiled picture; one drawn object is on both, one on none.
    void Populate()
    {
        picture = SavePattern("tile.bmp");
        // The second layer gets the saved tile picture as its background.
        layers.ApplyLine("2,Other,\\Bitmaps\\tile.bmp,0xff0000,,");
        AddDrawable("OnA", RECT{20, 20, 80, 60}, 0, YELLOW);
        AddControl("CtlA", RECT{100, 30, 160, 90}, 0, GREEN);
        AddControl("CtlB", RECT{20, 100, 90, 150}, 1, YELLOW);
        AddDrawable("OnB", RECT{300, 200, 380, 260}, 1, GREEN);
        // setonebit adds bit 1 to OnBoth's mask, which already holds layer 0, so the object is on
        // both layers.
        setonebit(&AddDrawable("OnBoth", RECT{150, 150, 200, 190}, 0, BLUE).m_dwLayers, 1, 1);
        AddDrawable("OnNone", RECT{200, 20, 240, 60}, 0, BLUE).m_dwLayers = 0;
        // The initial update shows the active layer's objects.
        view->OnInitialUpdate();
    }

    void ShowLayer(int layer)
    {
        layers.SelectLayer(layer, false);
        // The layer is selected and then shown, so the station switches to it.
        view->ShowActiveLayer();
    }

    // The station's own picture of the page's area, windows included.
    QImage Station() const
    {
        // Only the page's area from the origin is grabbed, and it is converted to RGB32 so it
        // compares directly with the canvas images.
        return view->grab(QRect(QPoint(0, 0), page.Size())).toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::vector<WebPanelTile> Refresh(int layer)
    {
        // The shown image is remade only when the page size changes. Tiles are then painted onto
        // it, so unchanged parts carry over between refreshes.
        if (shown[layer].size() != page.Size())
            shown[layer] = QImage(page.Size(), QImage::Format_RGB32);
        std::vector<WebPanelTile> tiles = canvases[layer]->Refresh();
        Apply(shown[layer], tiles);
        return tiles;
    }

    CPNView* current = nullptr;  // the view the station shows
    CPNViewPanelPage page{[this] { return current; }};
    std::unique_ptr<PanelCanvas> canvases[2];
    QImage shown[2];
    QImage picture;  // the second layer's
    std::vector<QRect> heard;
};

TEST_F(ViewPanelPage, EachLayersCanvasIsWhatTheStationShowsOfThatLayer)
{
    Populate();
    ASSERT_EQ(view->GetActiveLayerNumber(), 0);
    // The expected sizes are multiples of 64: OnB's far corner 380,260 rounds up to 384,320.
    EXPECT_EQ(page.Size(), QSize(384, 320)) << "the used area rounded up to the grid";
    Refresh(0);
    Refresh(1);
    EXPECT_EQ(shown[0], Station());

    // Drawn while the station shows the first layer, the second holds none of its objects.
    for (const QPoint at : {QPoint(50, 40), QPoint(130, 60), QPoint(220, 40)})
        EXPECT_EQ(shown[1].pixel(at), picture.pixel(at.x() % 30, at.y() % 20)) << at.x() << "," << at.y();
    EXPECT_EQ(shown[1].pixel(170, 170), BLUE) << "the object on both layers";

    ShowLayer(1);
    EXPECT_EQ(shown[1], Station());
    EXPECT_TRUE(Refresh(0).empty()) << "the station's layer switch changes no layer's picture";
    EXPECT_TRUE(Refresh(1).empty());
}

TEST_F(ViewPanelPage, AStillPageSendsNothingAndAHiddenWindowIsFoundByLooking)
{
    Populate();
    Refresh(0);
    Refresh(1);
    EXPECT_TRUE(Refresh(0).empty());
    EXPECT_TRUE(Refresh(1).empty());

    // controls[1] is CtlB, which is on the second layer and hidden while the first layer is shown.
    TestControl& hidden = *controls[1];
    ASSERT_TRUE(hidden.isHidden());
    hidden.SetColour(MAGENTA);
    // The change raises no listener call, yet the refresh finds it and sends exactly the grid
    // tiles under the control.
    const std::vector<WebPanelTile> tiles = Refresh(1);
    EXPECT_EQ(Places(tiles), GridUnder(hidden.geometry(), page.Size()));
    EXPECT_EQ(shown[1].pixel(50, 120), MAGENTA);
    EXPECT_TRUE(Refresh(0).empty());

    ShowLayer(1);
    EXPECT_EQ(shown[1], Station());
}

TEST_F(ViewPanelPage, ListenerHearsTheStationsRepaintsWhateverLayerTheyAreOn)
{
    Populate();
    const QRect whole(QPoint(0, 0), view->GetPageSize());
    const RECT area{5, 6, 70, 80};
    // drawables[1] is OnB, which is only on the second layer.
    HOSTINFO* other = drawables[1].get();  // on the layer the station does not show
    struct Case {
        const char* what;
        std::function<void()> repaint;
        QRect heard;
    } cases[] = {
        {"a recomposed area", [&] { view->RebuildBackground(&area); }, QRect(5, 6, 65, 74)},
        {"an object of another layer", [&] { view->OnUpdate(other); }, QRect(300, 200, 80, 60)},
        {"a change only other layers show", [&] { view->OnPageChange(area); }, QRect(5, 6, 65, 74)},
        {"the layer shown anew", [&] { view->ShowActiveLayer(); }, whole},
        {"an area partly past the page", [&] { view->OnPageChange(RECT{2000, 2000, 3000, 3000}); },
         QRect(2000, 2000, 1000, 1000).intersected(whole)},
    };
    for (const Case& c : cases) {
        heard.clear();
        c.repaint();
        EXPECT_EQ(heard, std::vector<QRect>{c.heard}) << c.what;
    }
    heard.clear();
    // An area wholly outside the page is not heard at all.
    view->OnPageChange(RECT{3000, 3000, 3100, 3100});
    EXPECT_TRUE(heard.empty()) << "nothing on the page";
}

TEST_F(ViewPanelPage, ObjectsOfALayerByTheirOwnLayersDrawnOnesFirstThenWindowsAsStacked)
{
    Populate();
    const auto names = [&](int layer) {
        std::vector<std::string> result;
        // Drawn objects come first, then windows in stacking order; each entry's window and
        // rectangle must match the object.
        for (const PanelObject& object : page.ObjectsOn(layer)) {
            result.emplace_back(object.object->GetName());
            EXPECT_EQ(object.window, object.object->m_hWnd);
            EXPECT_EQ(object.rect, ToQRect(object.object->m_rcPosition));
        }
        return result;
    };
    EXPECT_EQ(names(0), (std::vector<std::string>{"OnA", "OnBoth", "CtlA"}));
    EXPECT_EQ(names(1), (std::vector<std::string>{"OnB", "OnBoth", "CtlB"}));
    // A layer number that does not exist yields no objects.
    EXPECT_TRUE(names(2).empty());
    EXPECT_TRUE(names(-1).empty());

    AddControl("CtlA2", RECT{110, 40, 170, 100}, 0, BLUE);
    EXPECT_EQ(names(0), (std::vector<std::string>{"OnA", "OnBoth", "CtlA", "CtlA2"}));
    // Raising CtlA puts it on top, so it moves after CtlA2 in the list.
    controls[0]->raise();
    EXPECT_EQ(names(0), (std::vector<std::string>{"OnA", "OnBoth", "CtlA2", "CtlA"}));

    const std::vector<PanelLayer> tabs = page.Layers();
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].number, 0);
    EXPECT_EQ(tabs[0].name, "Main");
    EXPECT_EQ(tabs[1].number, 1);
    EXPECT_EQ(tabs[1].name, "Other");
}

TEST_F(ViewPanelPage, SizeIsTheUsedAreaOnTheGridWithinItsBounds)
{
    const QSize pageSize = view->GetPageSize();
    struct Case {
        const char* what;
        RECT place;
        int layer;  // -1: on no layer
        QSize size;
    } cases[] = {
        {"nothing on the page", RECT{0, 0, 0, 0}, -1, QSize(320, 240)},
        {"a small object", RECT{10, 10, 50, 50}, 0, QSize(320, 240)},
        {"past the smallest", RECT{600, 250, 641, 257}, 1, QSize(704, 320)},
        {"on the grid", RECT{0, 0, 640, 256}, 0, QSize(640, 256)},
        {"past the page", RECT{1000, 1000, 9000, 9000}, 0, pageSize},
        {"far, but on no layer", RECT{1000, 1000, 1900, 1900}, -1, QSize(320, 240)},
    };
    for (const Case& c : cases) {
        // A new object is made for each case and goes at the end of the loop body, so each size
        // sees only that object.
        TestDrawable object(&root, "Sized", c.place, 0, YELLOW);
        object.m_dwLayers = c.layer < 0 ? 0 : 1u << c.layer;
        EXPECT_EQ(page.Size(), c.size) << c.what;
    }
    // A window on a layer counts like a drawn object: its right edge at 760 gives a width of 768.
    TestControl window(&root, view, "Window", RECT{700, 10, 760, 30}, 1, GREEN);
    EXPECT_EQ(page.Size(), QSize(768, 240)) << "a window counts as much";
}

TEST_F(ViewPanelPage, GenerationChangesWhenObjectsOrLayersAreReplaced)
{
    Populate();
    CPNView other(&root, &layers);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changes;
    } cases[] = {
        {"the station shows another layer", [&] { ShowLayer(1); }, false},
        {"an object repainted", [&] { view->OnUpdate(drawables[0].get()); }, false},
        {"a project shown", [&] { view->OnInitialUpdate(); }, true},
        {"a layer renamed", [&] { layers.ApplyLine("2,Renamed,\\Bitmaps\\tile.bmp,0xff0000,,"); }, true},
        {"a layer's colour", [&] { layers.ApplyLine("2,Renamed,\\Bitmaps\\tile.bmp,0x00ff00,,"); }, true},
        {"a layer added", [&] { layers.ApplyLine("5,Fifth,,0x00ff00,,"); }, true},
        {"another view", [&] { current = &other; }, true},
        {"the first view again", [&] { current = view; }, true},
        {"no view", [&] { current = nullptr; }, true},
    };
    for (const Case& c : cases) {
        const uint64_t before = page.Generation();
        c.change();
        EXPECT_EQ(page.Generation() != before, c.changes) << c.what;
        // Reading the generation twice with no change between gives the same value.
        EXPECT_EQ(page.Generation(), page.Generation()) << c.what << ": the same until the next change";
    }
    // With no view, the page has no layers or objects and falls back to the minimum size.
    EXPECT_TRUE(page.Layers().empty());
    EXPECT_TRUE(page.ObjectsOn(0).empty());
    EXPECT_EQ(page.Size(), QSize(320, 240));
}

TEST_F(ViewPanelPage, TheListenerFollowsTheViewTheStationShows)
{
    Populate();
    CPNView other(&root, &layers);
    current = &other;
    // The generation is read once after the switch, before the test checks what is heard.
    page.Generation();
    heard.clear();
    view->OnPageChange(RECT{1, 1, 2, 2});
    EXPECT_TRUE(heard.empty()) << "the view left behind is no longer heard";
    other.OnPageChange(RECT{1, 1, 2, 2});
    // The one-pixel area 1,1 to 2,2 is heard as a 1 by 1 QRect at 1,1.
    EXPECT_EQ(heard, std::vector<QRect>{QRect(1, 1, 1, 1)});
    // current is set back before other, a local, is destroyed.
    current = view;
}

} // namespace
