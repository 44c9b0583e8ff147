// Controls created by keyword lines through the root land on the view at their logical places.
#include "CDocumentHost.h"
#include "CLayerList.h"
#include "CPNView.h"
#include "CViewScroller.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Loads a test control module, sets up two layers and a view inside a scroller, then feeds control
// keyword lines to the root. It checks that each created window is a child of the view, visible
// only when it is on the active layer, and placed at its logical place minus the scroll. SetUp
// loads the module first, so that the lines naming TESTCTL can create that control. TearDown
// destroys the objects before the scroller that owns the view, and unloads the libraries last.
class ViewWithModuleControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.installTestModule("TestCtl", "Controls");
        // Exactly one library must load from the Controls folder.
        ASSERT_EQ(a_LoadLibrarys("Controls"), 1);
        m_layers.SetRoot(&m_root);
        m_layers.ApplyLine("1,Main,,0x0000ff,,");
        m_layers.ApplyLine("2,Other,,0xff0000,,");
        // The first layer, Main, becomes the active one.
        m_layers.SelectLayer(0, false);
        m_view = new CPNView(&m_root, &m_layers);
        a_InitializeHostinfo(m_view, &m_root, nullptr);
        m_scroller = std::make_unique<CViewScroller>(m_view);
        m_scroller->resize(400, 300);
        m_scroller->show();
    }

    void TearDown() override
    {
        m_root.DestroyObjects();
        m_scroller.reset();
        a_UnloadLibrarys();
    }

    TempProgramFolder m_folder;
    CDocumentHost m_root;
    CLayerList m_layers;
    CPNView* m_view = nullptr;  // owned by the scroller
    std::unique_ptr<CViewScroller> m_scroller;
};

TEST_F(ViewWithModuleControls, ControlLineMakesAChildOfTheViewShownOnItsLayer)
{
    m_root.LoadLine("control=0x00000000 TESTCTL \"Fader1\" 0x50000000 500,400,40x120");
    m_root.LoadLine("control=0x00000000 TESTCTL \"Fader2\" 0x50000000 20,20,40x120");
    HOSTINFO* first = a_FindHostinfo(&m_root, "Fader1");
    HOSTINFO* second = a_FindHostinfo(&m_root, "Fader2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->m_hWnd, nullptr);
    EXPECT_EQ(first->m_hWnd->parentWidget(), m_view);
    // Each layer mask is one bit per layer: Fader1 is on layer 0 and Fader2 on layer 1.
    first->m_dwLayers = 1u << 0;
    second->m_dwLayers = 1u << 1;

    // The initial update applies the active layer, so only Fader1 is shown.
    m_view->OnInitialUpdate();
    EXPECT_TRUE(first->m_hWnd->isVisible());
    EXPECT_TRUE(second->m_hWnd->isHidden());

    // With the view scrolled by 450,350, Fader1's logical place 500,400 appears at 50,50 in the
    // viewport.
    m_view->ScrollToPosition(QPoint(450, 350));
    const QPoint client = first->m_hWnd->mapTo(m_scroller->viewport(), QPoint(0, 0));
    EXPECT_EQ(client, QPoint(50, 50));
    RECT rect = first->m_rcPosition;
    // LogicalToClient must agree with where the widget actually sits.
    m_view->LogicalToClient(&rect);
    EXPECT_EQ(QPoint(rect.left, rect.top), client);
}

} // namespace
