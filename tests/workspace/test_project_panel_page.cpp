// A project's page as the browser panels draw it: a textbox's caption changed on a layer the
// station does not show reaches the panels of that layer, and a closed project is a new page.
#include "CPNViewPanelPage.h"
#include "PanelTiles.h"
#include "ProjectViewFixture.h"
#include "RectConversion.h"

using namespace paneltest;

namespace {

// The project's page with a second layer holding a textbox; the station shows the first layer.
class ProjectPanelPage : public ProjectViewTest {
protected:
    void SetUp() override
    {
        ProjectViewTest::SetUp();
        Load("layer=2,Other,,0xff0000,,");
        Load("textbox=60,40,120x40,Title");
        Doc().GetLayerList().SelectLayer(0, false);
        a_FindHostinfo(&Doc(), "Title")->m_dwLayers = 1u << 1;
        m_view->OnInitialUpdate();
        page.SetChangeListener([this](const QRect& area) {
            heard.push_back(area);
            first.Invalidate(area);
            second.Invalidate(area);
        });
    }

    CPNViewPanelPage page{[this] { return m_view; }};
    PanelCanvas first{page, 0};
    PanelCanvas second{page, 1};
    std::vector<QRect> heard;
};

TEST_F(ProjectPanelPage, ACaptionChangedOnALayerNotShownSendsTheTilesUnderTheTextboxOnly)
{
    ASSERT_EQ(m_view->GetActiveLayerNumber(), 0);
    QImage shown(page.Size(), QImage::Format_RGB32);
    Apply(shown, second.Refresh());
    first.Refresh();
    const QImage station = m_view->GetPage().copy();

    HOSTINFO* title = a_FindHostinfo(&Doc(), "Title");
    const QRect before = ToQRect(title->m_rcPosition);
    Load("Title*caption=A_caption_much_longer_than_the_first");
    const QRect after = ToQRect(title->m_rcPosition);
    ASSERT_NE(after, before);

    const std::vector<WebPanelTile> tiles = second.Refresh();
    EXPECT_FALSE(tiles.empty());
    const std::set<Place> under = GridUnder(QRegion(before) + after, page.Size());
    for (const Place& place : Places(tiles))
        EXPECT_TRUE(under.count(place)) << std::get<0>(place) << "," << std::get<1>(place);
    EXPECT_TRUE(first.Refresh().empty());
    EXPECT_EQ(m_view->GetPage(), station) << "the station's own page stays as it was";

    Apply(shown, tiles);
    Doc().GetLayerList().SelectLayer(1, false);
    m_view->ShowActiveLayer();
    EXPECT_EQ(shown, m_view->grab(QRect(QPoint(0, 0), page.Size())).toImage().convertToFormat(QImage::Format_RGB32))
        << "what the station shows of the layer once it shows it";
}

TEST_F(ProjectPanelPage, AClosedProjectIsANewPage)
{
    Doc().GetLayerList().Clear();  // a project of no layers: only the objects tell it apart
    const uint64_t before = page.Generation();
    heard.clear();
    Doc().DeleteContents();
    EXPECT_NE(page.Generation(), before);
    EXPECT_EQ(heard, std::vector<QRect>{QRect(QPoint(0, 0), m_view->GetPageSize())});
    EXPECT_TRUE(page.ObjectsOn(0).empty());
    EXPECT_TRUE(page.ObjectsOn(1).empty());
}

} // namespace
