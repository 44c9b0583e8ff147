// The workspace view: the composed page, windowed and windowless objects, scrolling, layers and
// the empty workspace.
#include "EmptyWorkspace.h"
#include "ViewFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

using namespace viewtest;

namespace {

// ORs in a full alpha byte so that a pixel compares equal to an opaque colour constant, whatever
// alpha the image holds.
QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000;
}

} // namespace

class ViewDrawing : public ViewFixture {};

// One object on each side of the scroll origin, plus a control on layer 1, which must stay hidden
// while layer 0 is active.
TEST_F(ViewDrawing, ObjectsLandAtTheirLogicalPlacesBeforeAndAfterScrolling)
{
    AddDrawable("Bitmap1", RECT{300, 200, 340, 240}, 0, YELLOW);
    TestControl& shown = AddControl("Ctl1", RECT{500, 400, 560, 440}, 0, GREEN);
    TestControl& other = AddControl("Ctl2", RECT{20, 20, 60, 60}, 1, BLUE);
    view->OnInitialUpdate();
    // Showing a control takes event processing, so events are pumped until the control on the
    // active layer is visible.
    ASSERT_TRUE(pumpUntil([&] { return shown.isVisible(); }));
    EXPECT_TRUE(other.isHidden());

    const QImage& page = view->GetPage();
    EXPECT_EQ(At(page, 310, 210), YELLOW);
    EXPECT_EQ(At(page, 299, 210), RED) << "the layer colour around the object";
    EXPECT_EQ(At(page, 30, 30), RED) << "a window of another layer leaves no trace on the page";

    // Scrolling by (250, 150) moves logical (310, 210) to client (60, 60). The control's corner at
    // (500, 400) lands at (250, 250), and 5 pixels in from it is (255, 255).
    view->ScrollToPosition(QPoint(250, 150));
    ASSERT_EQ(view->GetScrollPosition(), QPoint(250, 150));
    const QImage screen = Screen();
    EXPECT_EQ(At(screen, 310 - 250, 210 - 150), YELLOW);
    EXPECT_EQ(At(screen, 500 - 250 + 5, 400 - 150 + 5), GREEN);
    EXPECT_EQ(At(screen, 5, 5), RED);

    // Client to logical adds the scroll position: (60 + 250, 60 + 150) = (310, 210).
    POINT point{60, 60};
    view->ClientToLogical(&point);
    EXPECT_EQ(point.x, 310);
    EXPECT_EQ(point.y, 210);
    // Logical to client subtracts it: left 300 - 250 = 50 and bottom 240 - 150 = 90. Converting
    // back in place must restore 300 and 240.
    RECT rect{300, 200, 340, 240};
    view->LogicalToClient(&rect);
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.bottom, 90);
    view->ClientRectToLogical(&rect);
    EXPECT_EQ(rect.left, 300);
    EXPECT_EQ(rect.bottom, 240);
}

TEST_F(ViewDrawing, LayerSwitchShowsTheOtherLayersObjectsOnly)
{
    TestDrawable& first = AddDrawable("Bitmap1", RECT{100, 100, 140, 140}, 0, YELLOW);
    TestControl& a = AddControl("Ctl1", RECT{200, 10, 240, 50}, 0, GREEN);
    TestControl& b = AddControl("Ctl2", RECT{200, 100, 240, 140}, 1, GREEN);
    view->OnInitialUpdate();

    // Selecting the layer alone is not checked; ShowActiveLayer follows it, and the window and
    // page checks read the state after both calls.
    layers.SelectLayer(1, false);
    view->ShowActiveLayer();
    EXPECT_TRUE(a.isHidden());
    EXPECT_FALSE(b.isHidden());
    EXPECT_EQ(At(view->GetPage(), 110, 110), BLUE) << "the first layer's windowless object is gone";
    EXPECT_EQ(view->GetActiveLayerNumber(), 1);

    layers.SelectLayer(0, false);
    view->ShowActiveLayer();
    EXPECT_FALSE(a.isHidden());
    EXPECT_TRUE(b.isHidden());
    EXPECT_EQ(At(view->GetPage(), 110, 110), YELLOW);
    // Switching back to layer 0 must draw its windowless object again, so its draw counter is
    // above zero.
    EXPECT_GT(first.draws, 0);
}

TEST_F(ViewDrawing, PartialRebuildRedrawsOnlyObjectsInTheArea)
{
    TestDrawable& inside = AddDrawable("Bitmap1", RECT{10, 10, 50, 50}, 0, YELLOW);
    TestDrawable& outside = AddDrawable("Bitmap2", RECT{500, 500, 540, 540}, 0, YELLOW);
    view->OnInitialUpdate();
    // The counters are zeroed after the full build from OnInitialUpdate, so only the partial
    // rebuild below is counted.
    inside.draws = outside.draws = 0;

    // The area (0, 0)-(60, 60) overlaps the object at 10..50 and lies far from the one at
    // 500..540.
    RECT area{0, 0, 60, 60};
    view->RebuildBackground(&area);
    EXPECT_EQ(inside.draws, 1);
    EXPECT_EQ(outside.draws, 0);
}

TEST_F(ViewDrawing, LaterTableEntriesPaintOverEarlierOnes)
{
    AddDrawable("Lower", RECT{10, 10, 50, 50}, 0, YELLOW);
    AddDrawable("Upper", RECT{30, 30, 70, 70}, 0, GREEN);
    view->OnInitialUpdate();
    // The objects overlap on 30..50. (40, 40) lies in both and must show the later entry, while
    // (20, 20) lies only in the earlier one.
    EXPECT_EQ(At(view->GetPage(), 40, 40), GREEN);
    EXPECT_EQ(At(view->GetPage(), 20, 20), YELLOW);
}

TEST_F(ViewDrawing, BackgroundPictureIsTiledFromThePageOriginAlsoWhenPartlyRebuilt)
{
    // The modulo arithmetic below expects a 30 x 20 tile. (2047, 2047) is the last pixel of a
    // 2048-square page.
    const QImage tile = SavePattern("tile.bmp");
    layers.ApplyLine("1,Main,\\Bitmaps\\tile.bmp,0x0000ff,,");
    layers.SelectLayer(0, false);
    view->OnInitialUpdate();

    const QImage& page = view->GetPage();
    for (QPoint p : {QPoint(0, 0), QPoint(29, 19), QPoint(31, 21), QPoint(1000, 777), QPoint(2047, 2047)})
        EXPECT_EQ(At(page, p.x(), p.y()), tile.pixel(p.x() % 30, p.y() % 20)) << p.x() << "," << p.y();

    // The area's corner (45, 35) is not on a tile boundary: 45 % 30 = 15 and 35 % 20 = 15. The
    // rebuilt pixels must therefore still match tiling counted from (0, 0), not from the area's
    // corner.
    RECT area{45, 35, 100, 100};
    view->RebuildBackground(&area);
    for (QPoint p : {QPoint(45, 35), QPoint(47, 37), QPoint(99, 99)})
        EXPECT_EQ(At(page, p.x(), p.y()), tile.pixel(p.x() % 30, p.y() % 20)) << p.x() << "," << p.y();
}

TEST_F(ViewDrawing, SelectedWindowlessObjectGetsARedFrame)
{
    TestDrawable& object = AddDrawable("Bitmap1", RECT{100, 100, 140, 140}, 0, YELLOW);
    layers.ApplyLine("1,Main,\\Bitmaps\\none.bmp,0x00ff00,,");  // green page, so red stands out
    layers.SelectLayer(0, false);
    view->OnInitialUpdate();
    // The selection is filled directly, and update() repaints the screen so that the frame is
    // drawn.
    view->GetSelection().push_back(&object);
    view->update();
    const QImage screen = Screen();
    EXPECT_EQ(At(screen, 100, 120), RED);
    EXPECT_EQ(At(screen, 139, 120), RED) << "right edge is exclusive: the frame's last column is 139";
    EXPECT_EQ(At(screen, 120, 120), YELLOW);
    EXPECT_EQ(At(view->GetPage(), 100, 120), YELLOW) << "the frame is not part of the page";
}

TEST_F(ViewDrawing, DrawObjectsInRectShiftsToTheAreaAndNeedsALayer)
{
    AddDrawable("Bitmap1", RECT{300, 200, 340, 240}, 0, YELLOW);
    view->OnInitialUpdate();
    // White fill marks every pixel DrawObjectsInRect leaves untouched.
    QImage out(100, 100, QImage::Format_RGB32);
    out.fill(Qt::white);
    // The area starts at (290, 190), so the object at (300, 200) is drawn at (10, 10) in the
    // image. (12, 12) is inside it, (5, 5) is not, and the return value counts one object drawn.
    RECT area{290, 190, 390, 290};
    {
        QPainter dc(&out);
        EXPECT_EQ(view->DrawObjectsInRect(dc, &area), 1);
    }
    EXPECT_EQ(At(out, 12, 12), YELLOW);
    EXPECT_EQ(At(out, 5, 5), 0xFFFFFFFF);

    // With layer -1 no layer is selected, and no object is drawn into the same area.
    layers.SelectLayer(-1, false);
    QPainter dc(&out);
    EXPECT_EQ(view->DrawObjectsInRect(dc, &area), 0);
}

// ---- the empty workspace ----

class EmptyWorkspaceView : public ViewFixture {
protected:
    // The client area: the scroller less its scroll bars.
    QSize Client() const { return scroller->viewport()->size(); }
    // Puts back the application name and the EmptyWorkspace state that the tests change, before
    // the base fixture's teardown.
    void TearDown() override
    {
        QCoreApplication::setApplicationName(m_name);
        EmptyWorkspace::Reset();
        ViewFixture::TearDown();
    }
    // Taken when the fixture is constructed, before a test renames the application.
    QString m_name = QCoreApplication::applicationName();
};

TEST_F(EmptyWorkspaceView, NoLayerHidesEveryWindowAndShowsGradientAndCentredLogo)
{
    struct Case {
        const char* appName;
        const char* logoFile;
        QRgb corner;
    };
    // The corner colour of the gradient and the logo file looked up both depend on the application
    // name.
    const Case cases[] = {
        {"Kelonet", "Bitmaps/Kelonet.bmp", qRgb(50, 52, 201)},
        {"OtherName", "Bitmaps/setup.bmp", qRgb(0, 0, 64)},
    };
    TestControl& control = AddControl("Ctl1", RECT{10, 10, 50, 50}, 0, GREEN);
    // A 20 x 20 logo: magenta (transparent) with a green middle.
    QImage logo(20, 20, QImage::Format_RGB32);
    // The border is magenta and only the 10 x 10 middle is green. 8 pixels up and left of the
    // centre is logo pixel (2, 2), in the magenta border.
    logo.fill(qRgb(255, 0, 255));
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            logo.setPixel(x, y, qRgb(0, 255, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appName);
        // Each case starts from EmptyWorkspace's reset state under its own application name.
        EmptyWorkspace::Reset();
        QCoreApplication::setApplicationName(c.appName);
        // The logo is written before the view is first drawn for this case.
        ASSERT_TRUE(logo.save(QString::fromStdString(folder.file(c.logoFile)), "BMP"));
        layers.SelectLayer(-1, false);
        view->OnInitialUpdate();
        EXPECT_TRUE(control.isHidden());
        const QImage screen = Screen();
        EXPECT_EQ(At(screen, 0, 0), c.corner);
        EXPECT_EQ(At(screen, Client().width() / 2, Client().height() / 2), GREEN) << "the logo's middle";
        EXPECT_NE(At(screen, Client().width() / 2 - 8, Client().height() / 2 - 8), qRgb(255, 0, 255)) << "magenta is transparent";
        // The logo stays centred in the client area, not at a page position, so scrolling by (300,
        // 200) must not move it.
        view->ScrollToPosition(QPoint(300, 200));
        EXPECT_EQ(At(Screen(), Client().width() / 2, Client().height() / 2), GREEN) << "still centred after scrolling";
        view->ScrollToPosition(QPoint(0, 0));
        // Removing this case's logo keeps it from being found in a later case.
        QFile::remove(QString::fromStdString(folder.file(c.logoFile)));
    }
}

TEST_F(EmptyWorkspaceView, MissingLogoLeavesTheGradientAndIsTriedAgain)
{
    QCoreApplication::setApplicationName("Kelonet");
    EmptyWorkspace::Reset();
    layers.SelectLayer(-1, false);
    view->OnInitialUpdate();
    // No logo file exists yet, so the middle of the client area shows the gradient alone.
    const QRgb middle = At(Screen(), Client().width() / 2, Client().height() / 2);
    EXPECT_NEAR(qBlue(middle), 238, 3) << "the bands meet in the middle";
    EXPECT_NEAR(qGreen(middle), 176, 3);

    QImage logo(10, 10, QImage::Format_RGB32);
    logo.fill(qRgb(0, 255, 0));
    // The logo is written only after the first paint, so the next update finding it shows that a
    // missing logo is looked up again.
    ASSERT_TRUE(logo.save(QString::fromStdString(folder.file("Bitmaps/Kelonet.bmp")), "BMP"));
    view->update();
    EXPECT_EQ(At(Screen(), Client().width() / 2, Client().height() / 2), GREEN);
}

// ---- modes ----

TEST_F(ViewDrawing, FullScreenAndCursorModesOnAnOrdinarySystem)
{
    struct Case {
        int mode;
        bool fullScreen;
        bool cursorHidden;
    };
    // Mode 1 after mode 2 shows the cursor again: it hides only on the embedded system.
    const Case cases[] = {{0, false, false}, {1, false, false}, {2, true, true}, {1, false, false}, {0, false, false}};
    view->OnInitialUpdate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The view is scrolled away from the origin before each mode, so the reset to (0, 0) in
        // full screen can be seen.
        view->ScrollToPosition(QPoint(100, 100));
        view->SetFullScreenMode(c.mode);
        view->SetHideCursor(c.mode);
        EXPECT_EQ(view->GetFullScreen(), c.mode);
        EXPECT_EQ(view->IsFullScreen(), c.fullScreen);
        EXPECT_EQ(view->GetHideCursor(), c.mode);
        EXPECT_EQ(view->IsCursorHidden(), c.cursorHidden);
        const Qt::ScrollBarPolicy policy = scroller->horizontalScrollBarPolicy();
        EXPECT_EQ(policy == Qt::ScrollBarAlwaysOff, c.fullScreen);
        if (c.fullScreen) {
            EXPECT_EQ(view->GetScrollPosition(), QPoint(0, 0)) << "nothing to scroll in full screen";
        }
    }
    // After mode 2 turns the scroll bars off, a conversion of a logical rectangle is followed by
    // the as-needed policy.
    view->SetFullScreenMode(2);
    RECT rect{10, 10, 20, 20};
    view->LogicalRectToClient(&rect);
    EXPECT_EQ(scroller->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded) << "the page scrolls again";
}

TEST(ViewPageSize, OrdinarySystemHasAtLeast2048Square)
{
    // Without full screen, each side is at least 2048; with it, the page is the primary screen's
    // size.
    const QSize size = CPNView::ComputePageSize(false);
    EXPECT_GE(size.width(), 2048);
    EXPECT_GE(size.height(), 2048);
    EXPECT_EQ(CPNView::ComputePageSize(true), QGuiApplication::primaryScreen()->size());
}
