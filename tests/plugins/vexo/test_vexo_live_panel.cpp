// The wall station's live panel: the controls it creates through the class registry, the lines
// it sends them, its background picture and its life in the object tree. Opened from a station of
// the loaded module in test_vexo_live_panel_station.cpp.
#include "CVexoDlg.h"
#include "VexoControlType.h"
#include "VexoLivePanelFakes.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class VexoLivePanel : public ::testing::Test {
protected:
    VexoLivePanel()
    {
        root.SetName("doc");
        root.m_hWnd = &page;
    }

    void WritePicture(int number, QColor colour) const { ::WritePicture(folder, number, colour); }

    CVexoDlg* Open(const std::array<int, 3>& types)
    {
        return static_cast<CVexoDlg*>(CVexoDlg::Open(&root, "Vexo_1", types));
    }

    FakePanelClasses classes;
    TempProgramFolder folder;
    TestRoot root;
    QWidget page;
};

TEST_F(VexoLivePanel, UnitsInSlotsOneAndThreeMakeTwoControlsTheNameTheLampAndPictureTwo)
{
    WritePicture(2, QColor(10, 120, 200));
    CVexoDlg* panel = Open({VEXO_UNIT_4, 0, VEXO_UNIT_6});
    ASSERT_NE(panel, nullptr);

    EXPECT_EQ(g_events, SLOTS_ONE_AND_THREE);

    // The controls stand where the lines put them, visible, and are found by their ids.
    EXPECT_EQ(panel->GetSlotWindow(2), nullptr);
    for (auto [slot, x, id] : {std::tuple{1, 39, 6154}, std::tuple{3, 267, 6156}}) {
        HWND window = panel->GetSlotWindow(slot);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->pos(), QPoint(x, 45));
        EXPECT_TRUE(window->isVisibleTo(panel));
        EXPECT_EQ(panel->findChild<QWidget*>(QString::number(id)), window);
    }
    EXPECT_EQ(panel->GetNameWindow()->objectName(), "35");
    EXPECT_EQ(panel->GetOnlineWindow()->objectName(), "36");

    // The panel is an object beside the station, connected to it, and polled every 100 ms.
    EXPECT_EQ(a_FindHostinfo(&root, "Vexo_1 - Wall Station"), static_cast<HOSTINFO*>(panel));
    EXPECT_EQ(panel->m_pParent, &root);
    EXPECT_EQ(panel->m_connections, CStringList{"Vexo_1"});
    EXPECT_EQ(panel->m_dwTimer, 100u);
    EXPECT_EQ(panel->windowTitle(), "Vexo_1 - Wall Station");
    EXPECT_EQ(panel->parentWidget(), &page);

    // The picture gives the client area its size and is what the panel shows.
    EXPECT_TRUE(panel->HasBackground());
    EXPECT_EQ(panel->size(), QSize(300, 200));
    auto* notConfigured = panel->findChild<QLabel*>("6001");
    ASSERT_NE(notConfigured, nullptr);
    EXPECT_FALSE(notConfigured->isVisibleTo(panel));
    EXPECT_EQ(panel->grab().toImage().pixelColor(150, 150), QColor(10, 120, 200));
    panel->close();
}

TEST_F(VexoLivePanel, WithoutItsPictureThePanelKeepsItsSizeAndSaysNotConfigured)
{
    WritePicture(3, Qt::red);  // another number of units
    CVexoDlg* panel = Open({VEXO_UNIT_4, 0, VEXO_UNIT_6});
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->HasBackground());
    EXPECT_EQ(panel->size(), DIALOG_SIZE);
    auto* notConfigured = panel->findChild<QLabel*>("6001");
    ASSERT_NE(notConfigured, nullptr);
    EXPECT_TRUE(notConfigured->isVisibleTo(panel));
    EXPECT_EQ(notConfigured->text(), "Vexo NOT CONFIGURED");
    EXPECT_NE(panel->GetSlotWindow(1), nullptr);
    panel->close();
}

// A class that no module registered leaves its control out, traced; the rest of the panel is built.
TEST_F(VexoLivePanel, AMissingControlClassIsTracedAndLeftOut)
{
    TraceCollector trace;
    a_UnregisterWindowClass("LED");
    CVexoDlg* panel = Open({VEXO_UNIT_4, 0, 0});
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetOnlineWindow(), nullptr);
    EXPECT_NE(panel->GetNameWindow(), nullptr);
    EXPECT_NE(panel->GetSlotWindow(1), nullptr);
    EXPECT_TRUE(trace.contains("unknown window class LED"));
    EXPECT_EQ(g_events.back(), "Name: alignment=left");
    delete panel;
}

// The picture's number counts the slots that hold a Vexo-4 or a Vexo-6; other codes are empty.
TEST_F(VexoLivePanel, PictureNumberCountsTheFrontUnits)
{
    const struct {
        std::array<int, 3> types;
        int picture;
    } cases[] = {
        {{VEXO_UNIT_4, VEXO_UNIT_4, VEXO_UNIT_6}, 3},
        {{0, 0, 0}, 0},
        {{0, VEXO_UNIT_6, 0}, 1},
        {{7, VEXO_UNIT_4, -1}, 1},
    };
    for (const auto& c : cases) {
        TempProgramFolder own;
        ::WritePicture(own, c.picture, Qt::green, {50, 40});
        CVexoDlg* panel = Open(c.types);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->HasBackground()) << "picture " << c.picture;
        EXPECT_EQ(panel->size(), QSize(50, 40)) << "picture " << c.picture;
        delete panel;
    }
}

// Enter and Escape close the panel; with its window it leaves the tree, its controls first.
TEST_F(VexoLivePanel, EnterAndEscapeCloseThePanelAndItLeavesTheTree)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        CVexoDlg* panel = Open({VEXO_UNIT_4, VEXO_UNIT_4, 0});
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(a_FindHostinfo(&root, "VEXO4_1_2"), nullptr);
        g_events.clear();
        ASSERT_TRUE(ClosePanel(panel, key)) << key;
        EXPECT_EQ(a_FindHostinfo(&root, "Vexo_1 - Wall Station"), nullptr);
        EXPECT_EQ(a_FindHostinfo(&root, "VEXO4_1_1"), nullptr);
        EXPECT_EQ(g_events, (std::vector<std::string>{"gone VEXO4_1_1", "gone VEXO4_1_2", "gone Name", "gone Online"}));
        EXPECT_EQ(root.table.GetCount(), 0u) << key;
    }
}

}  // namespace
