// The picture of a selection as the screen shows it: a rubber band over a textbox and a control
// leaves the red edit mark around the textbox, on its own fill. With KELONET_SCREENSHOT_DIR set
// (the e2e run under a virtual X display) the grab is kept there as selection.png.
#include "../document/DocumentTestFixture.h"
#include "CPNView.h"
#include "CViewScroller.h"
#include "basalt.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <cstdlib>

namespace {

class SelectionPicture : public doctest::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Load("password=Administrator,,1");
        ASSERT_TRUE(Doc().GetUserTable().SetCurrentUser("Administrator"));
        Load("layer=1,Main,,0x00c0c0c0,,");
        Doc().GetLayerList().SelectLayer(0, false);
        m_view = new CPNView(&Doc(), &Doc().GetLayerList());
        m_scroller = std::make_unique<CViewScroller>(m_view);
        m_scroller->resize(400, 300);
        m_scroller->show();
        m_scroller->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_scroller.get()));
        Load("textbox=60,40,120x40,Title");
        Load("Title*textbackgroundcolor=0x00806000");
        Load(doctest::Control("Knob", "220,50,40x40"));
        for (const char* name : {"Title", "Knob"})
            a_FindHostinfo(&Doc(), name)->m_dwLayers = 1u << 0;
        m_view->OnInitialUpdate();
    }
    void TearDown() override
    {
        m_scroller.reset();
        DocumentTest::TearDown();
    }

    CPNView* m_view = nullptr;  // owned by the scroller
    std::unique_ptr<CViewScroller> m_scroller;
};

QRgb Rgb(const QImage& image, QPoint at) { return image.pixel(at) & 0xFFFFFF; }

TEST_F(SelectionPicture, RubberBandLeavesTheEditMarkAroundTheTextbox)
{
    const QImage before = m_view->grab().toImage();
    EXPECT_EQ(Rgb(before, QPoint(60, 60)), 0x006080u) << "no mark before the selection";

    QTest::mousePress(m_view, Qt::LeftButton, {}, QPoint(30, 20));
    for (const QPoint at : {QPoint(31, 21), QPoint(150, 80), QPoint(300, 120)})
        QTest::mouseMove(m_view, at);
    QTest::mouseRelease(m_view, Qt::LeftButton, {}, QPoint(300, 120));
    ASSERT_EQ(m_view->GetSelection().size(), 2u);

    const QImage shown = m_scroller->grab().toImage();
    if (const char* folder = std::getenv("KELONET_SCREENSHOT_DIR")) {
        QDir().mkpath(folder);
        EXPECT_TRUE(shown.save(QDir(folder).filePath("selection.png")));
    }
    const QImage page = m_view->grab().toImage();
    const QRgb mark = SELECTION_FRAME_COLOR & 0xFFFFFF;
    for (const QPoint edge : {QPoint(60, 60), QPoint(179, 60), QPoint(120, 40), QPoint(120, 79)})
        EXPECT_EQ(Rgb(page, edge), mark) << edge.x() << "," << edge.y();
    EXPECT_EQ(Rgb(page, QPoint(62, 42)), 0x006080u) << "the fill stays inside the mark";
    EXPECT_EQ(Rgb(page, QPoint(58, 60)), 0xc0c0c0u) << "the page stays outside it";
    EXPECT_EQ(a_FindHostinfo(&Doc(), "Knob")->m_nEditMark, 1);
}

}  // namespace
