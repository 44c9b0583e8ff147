#pragma once
// A project's page shown in a view: an administrator logged in, one active layer, and two page
// objects A (100,100) and B (200,100), 40 x 40, on it. The project starts unmodified.

#include "../document/DocumentTestFixture.h"
#include "CPNView.h"
#include "CViewScroller.h"

#include <QTest>

#include <memory>

class ProjectViewTest : public doctest::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Load("password=Administrator,,1");
        Load("password=guest,,1");
        Doc().GetUserTable().Find("guest")->notAdministrator = 1;
        ASSERT_TRUE(Doc().GetUserTable().SetCurrentUser("Administrator"));
        Load("layer=1,Main,,0x0000ff,,");
        Doc().GetLayerList().SelectLayer(0, false);
        m_view = new CPNView(&Doc(), &Doc().GetLayerList());
        m_scroller = std::make_unique<CViewScroller>(m_view);
        m_scroller->resize(400, 300);
        m_scroller->show();
        m_scroller->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_scroller.get()));
        for (const char* name : {"A", "B"}) {
            Load(doctest::Control(name, name[0] == 'A' ? "100,100,40x40" : "200,100,40x40"));
            a_FindHostinfo(&Doc(), name)->m_dwLayers = 1u << 0;  // the active layer
        }
        m_view->OnInitialUpdate();
        Doc().SetModifiedFlag(FALSE);
    }
    void TearDown() override
    {
        m_scroller.reset();
        DocumentTest::TearDown();
    }

    CPNView* m_view = nullptr;  // owned by the scroller
    std::unique_ptr<CViewScroller> m_scroller;
};
