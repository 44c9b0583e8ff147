/*
 * Tests PanelStage, which shows a painted page to browser sessions one layer at a time and sends
 * each session views and tiles through its sink. Each session opens with a grant built from
 * FakeConsoleAccounts and a RecordingSink that keeps every call, so a test can check which tabs,
 * tiles and endings reached it. The fixture's page has two painted objects on different layers
 * under a project whose layers are 0 to 2. Tests call Look repeatedly, change the page, a window
 * or an account between looks, and then inspect each sink.
 */
#include "ConsoleProject.h"
#include "FakeConsoleAccounts.h"
#include "PanelStage.h"
#include "PanelTestPage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the door would send on: every call the stage makes on a session's sink.
struct RecordingSink : WebPanelSink {
    void View(const WebPanelView& view) override { views.push_back(view); }
    void Tiles(std::vector<WebPanelTile> tiles) override { frames.push_back(std::move(tiles)); }
    void Notice(const std::string& text) override { notices.push_back(text); }
    void End(const std::string& reason) override { ended = reason; }

    // Unites each tile's rectangle across all frames, so overlapping tiles merge and the result
    // equals the page's rectangle exactly when the tiles cover the whole page.
    QRegion Covered() const
    {
        QRegion covered;
        for (const auto& frame : frames)
            for (const WebPanelTile& tile : frame)
                covered += QRect(QPoint(tile.x, tile.y), tile.picture.size());
        return covered;
    }
    // Leaves notices and ended alone, so a session's end is still seen after the opening traffic
    // is dropped.
    void Forget()
    {
        views.clear();
        frames.clear();
    }

    std::vector<WebPanelView> views;
    std::vector<std::vector<WebPanelTile>> frames;
    std::vector<std::string> notices;
    std::string ended;
};

struct ProjectLayers : ConsoleProject {
    // Bits 0 to 2 are set, so the project has layers 0, 1 and 2, as the Administrator's expected
    // tabs show.
    uint32_t LayerNumbers() const override { return layers; }
    uint32_t layers = 0x7;
};

// A user missing from the accounts gets stamp 0; the stamp is read when the grant is made, so a
// later change to the account can differ from the grant.
WebSocketGrant GrantOf(const FakeConsoleAccounts& accounts, const std::string& user)
{
    const auto found = accounts.users.find(user);
    return {user, found == accounts.users.end() ? 0 : found->second.stamp, "session-" + user, {}};
}

class PanelStageTest : public ::testing::Test {
protected:
    PanelStageTest()
    {
        accounts.users["carol"] = {"pw", 0x10, false, 1};  // a layer the project lacks
        page.layerCount = 3;
        page.AddPainted({8, 8, 40, 20}, 0x1, Qt::red);
        // The index is kept so tests can recolour this object and find its painted rectangle; its
        // mask 0x2 is the layer bob sees.
        bobsObject = page.AddPainted({100, 100, 30, 30}, 0x2, Qt::blue);
    }

    std::shared_ptr<RecordingSink> Open(uint64_t panel, const std::string& user)
    {
        auto sink = std::make_shared<RecordingSink>();
        stage.Open(panel, GrantOf(accounts, user), sink);
        return sink;
    }
    void LookUntilRightsChecked()
    {
        // LOOKS_PER_RIGHTS_CHECK looks in a row make sure at least one rights check falls inside
        // the loop.
        for (int look = 0; look < PanelStage::LOOKS_PER_RIGHTS_CHECK; ++look)
            stage.Look();
    }

    FakeConsoleAccounts accounts;
    ProjectLayers project;
    PanelTestPage page;
    size_t bobsObject = 0;
    // Declared last so that page, accounts and project are built before the stage and destroyed
    // after it.
    PanelStage stage{page, &accounts, &project};
};

std::vector<int> TabsOf(const WebPanelView& view)
{
    std::vector<int> tabs;
    for (const WebPanelTab& tab : view.tabs)
        tabs.push_back(tab.layer);
    return tabs;
}

TEST_F(PanelStageTest, ASessionOpensOnItsUsersFirstLayerWithThatLayerWhole)
{
    const struct {
        const char* user;
        std::vector<int> tabs;
        int active;
    } rows[] = {
        {"Administrator", {0, 1, 2}, 0},  // the project has layers 0 to 2
        {"bob", {1}, 1},
        {"carol", {}, -1},  // his only layer is not the project's: nothing is drawn
    };
    // Every row opens its own panel number because earlier sessions stay open.
    uint64_t panel = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.user);
        const auto sink = Open(++panel, row.user);
        ASSERT_EQ(sink->views.size(), 1u);
        EXPECT_EQ(TabsOf(sink->views[0]), row.tabs);
        EXPECT_EQ(sink->views[0].active, row.active);
        EXPECT_EQ(sink->views[0].width, page.Size().width());
        // With no active layer, nothing is expected to be drawn, so the expected coverage is the
        // empty region.
        const QRegion whole = row.active < 0 ? QRegion() : QRegion(QRect(QPoint(0, 0), page.Size()));
        EXPECT_EQ(sink->Covered(), whole);
        EXPECT_TRUE(sink->ended.empty());
    }
}

TEST_F(PanelStageTest, AnUnknownUsersSessionEndsAtOnce)
{
    const auto sink = Open(1, "mallory");
    EXPECT_FALSE(sink->ended.empty());
    EXPECT_TRUE(sink->views.empty());
    EXPECT_EQ(stage.Sessions(), 0u);
}

TEST_F(PanelStageTest, AStillPageSendsNothingAndAChangeGoesOnlyToItsLayersSessions)
{
    const auto admin = Open(1, "Administrator");
    const auto bob = Open(2, "bob");
    admin->Forget();
    bob->Forget();
    // Two looks with no change must send no tiles to either session.
    stage.Look();
    stage.Look();
    EXPECT_TRUE(admin->frames.empty());
    EXPECT_TRUE(bob->frames.empty());

    page.Recolour(bobsObject, Qt::green);  // bob's layer only
    stage.Look();
    EXPECT_TRUE(admin->frames.empty());
    ASSERT_EQ(bob->frames.size(), 1u);
    EXPECT_TRUE(bob->Covered().contains(page.PaintedRect(bobsObject)));
    // The 64 by 64 square holds the red object on layer 0, so only the changed area is sent, not
    // the whole layer.
    EXPECT_FALSE(bob->Covered().contains(QRect(0, 0, 64, 64)));
    // Page point (105, 105) lies inside the recoloured object; subtracting the tile's origin gives
    // the same pixel inside the tile's picture.
    EXPECT_EQ(bob->frames[0][0].picture.pixelColor(100 - bob->frames[0][0].x + 5, 100 - bob->frames[0][0].y + 5),
              QColor(Qt::green));
}

// A window that paints what its colour says, as a control whose value changed.
class ColourWindow : public QWidget {
public:
    using QWidget::QWidget;
    QColor colour = Qt::yellow;

protected:
    // The page does not report this repaint, so the stage can find the change only by looking.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
};

// A layer that stayed still is looked at less often, never so seldom that a change waits long:
// what the page reports goes at the next look, a window's change within SLOW_LOOK looks.
TEST_F(PanelStageTest, AStillLayerIsLookedAtLessOftenButNoChangeIsLost)
{
    auto& window = *page.AddWindow<ColourWindow>({150, 20, 40, 40}, 0x1);
    const auto admin = Open(1, "Administrator");
    for (int look = 0; look < PanelStage::STILL_LOOKS + PanelStage::SLOW_LOOK; ++look)
        stage.Look();
    admin->Forget();
    window.colour = Qt::darkCyan;
    int looks = 0;
    // The 10 * SLOW_LOOK bound stops the loop if the change never arrives; the check below wants
    // it within SLOW_LOOK looks.
    while (admin->frames.empty() && looks < 10 * PanelStage::SLOW_LOOK) {
        stage.Look();
        ++looks;
    }
    ASSERT_FALSE(admin->frames.empty());
    EXPECT_LE(looks, PanelStage::SLOW_LOOK);
    int slowLooks = 0;
    for (int look = 1; look < PanelStage::SLOW_LOOK; ++look) {
        window.colour = QColor(look * 40, 0, 0);
        admin->Forget();
        stage.Look();
        slowLooks += admin->frames.empty() ? 0 : 1;
    }
    EXPECT_EQ(slowLooks, PanelStage::SLOW_LOOK - 1) << "a moving layer is looked at every time";

    // The layer is left still long enough to be looked at slowly again before the page reports a
    // change.
    for (int look = 0; look < PanelStage::STILL_LOOKS + PanelStage::SLOW_LOOK; ++look)
        stage.Look();
    admin->Forget();
    page.Recolour(0, Qt::magenta);  // reported by the page: drawn at the next look
    stage.Look();
    EXPECT_EQ(admin->frames.size(), 1u);
}

TEST_F(PanelStageTest, ALayerOutsideTheUsersTabsIsNotSelected)
{
    const auto bob = Open(1, "bob");
    bob->Forget();
    // Bob's only tab is layer 1, so layer 0 and layer 7 are both refused and no view is sent.
    stage.SelectLayer(1, 0);
    stage.SelectLayer(1, 7);
    EXPECT_TRUE(bob->views.empty());

    const auto admin = Open(2, "Administrator");
    admin->Forget();
    stage.SelectLayer(2, 2);
    ASSERT_EQ(admin->views.size(), 1u);
    EXPECT_EQ(admin->views[0].active, 2);
    EXPECT_EQ(admin->Covered(), QRegion(QRect(QPoint(0, 0), page.Size())));
}

TEST_F(PanelStageTest, RightsAreLookedAtAgainAndAUserWhoLostHisPlaceIsLoggedOut)
{
    const auto bob = Open(1, "bob");
    const auto admin = Open(2, "Administrator");
    bob->Forget();
    // Bob now holds layer 0 only; the next rights check must send him a view with that tab active.
    accounts.users["bob"].layers = 0x1;
    LookUntilRightsChecked();
    ASSERT_EQ(bob->views.size(), 1u);
    EXPECT_EQ(TabsOf(bob->views[0]), std::vector<int>{0});
    EXPECT_EQ(bob->views[0].active, 0);

    admin->Forget();
    accounts.ChangePassword("Administrator", "new");
    LookUntilRightsChecked();
    EXPECT_FALSE(admin->ended.empty());
    EXPECT_TRUE(admin->views.empty());
    // Only the Administrator's session ends; bob's stays open.
    EXPECT_EQ(stage.Sessions(), 1u);
}

TEST_F(PanelStageTest, AReplacedPageIsShownAfreshToEverySession)
{
    const auto admin = Open(1, "Administrator");
    admin->Forget();
    // A new generation means a replaced page, which must reach the session as a fresh view and
    // tiles covering the whole page.
    ++page.generation;
    stage.Look();
    ASSERT_EQ(admin->views.size(), 1u);
    EXPECT_EQ(admin->Covered(), QRegion(QRect(QPoint(0, 0), page.Size())));
}

// A control whose press ends the browser's session, as the door's close may come while a control's
// window is being closed under the input.
class ClosingWindow : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onPress;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        ++presses;
        if (onPress)
            onPress();
    }

public:
    int presses = 0;
};

TEST_F(PanelStageTest, ASessionClosedWhileItsInputIsDeliveredTakesNoMore)
{
    auto& window = *page.AddWindow<ClosingWindow>({150, 20, 40, 40}, 0x1);
    const auto admin = Open(1, "Administrator");
    // Closing panel 1 from inside the press handler ends the session while its input is still
    // being delivered.
    window.onPress = [this] { stage.Close(1); };
    WebPanelInput down;
    down.kind = WebPanelInput::Kind::Down;
    // The point (160, 30) lies inside the window placed at (150, 20) with size 40 by 40.
    down.x = 160;
    down.y = 30;
    down.buttons = 1;
    WebPanelInput up = down;
    up.kind = WebPanelInput::Kind::Up;
    up.buttons = 0;
    // Down, up, down: the second down must not reach the window, because the session was closed by
    // the first press.
    stage.Input(1, {down, up, down});
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(stage.Sessions(), 0u);
}

}  // namespace
