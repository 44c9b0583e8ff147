// The picture of a selection as the screen shows it: a rubber band over a textbox and a control
// leaves the red edit mark around the textbox, on its own fill. With KELONET_SCREENSHOT_DIR set
// (the e2e run under a virtual X display) the grab is kept there as selection.png.
#include "ProjectViewFixture.h"
#include "basalt.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <cstdlib>

namespace {

// The project's page with a textbox beside its two controls.
class SelectionPicture : public ProjectViewTest {
protected:
    void SetUp() override
    {
        ProjectViewTest::SetUp();
        Doc().GetLayerList().GetActiveLayer()->colour = 0x00c0c0c0;  // a grey page shows the red mark
        Load("textbox=60,40,120x40,Title");
        Load("Title*textbackgroundcolor=0x00806000");
        a_FindHostinfo(&Doc(), "Title")->m_dwLayers = 1u << 0;
        m_view->OnInitialUpdate();
    }
};

QRgb Rgb(const QImage& image, QPoint at) { return image.pixel(at) & 0xFFFFFF; }

TEST_F(SelectionPicture, RubberBandLeavesTheEditMarkAroundTheTextbox)
{
    const QImage before = m_view->grab().toImage();
    EXPECT_EQ(Rgb(before, QPoint(60, 60)), 0x006080u) << "no mark before the selection";

    QTest::mousePress(m_view, Qt::LeftButton, {}, QPoint(30, 20));
    for (const QPoint at : {QPoint(31, 21), QPoint(100, 80), QPoint(150, 130)})
        QTest::mouseMove(m_view, at);
    QTest::mouseRelease(m_view, Qt::LeftButton, {}, QPoint(150, 130));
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
    EXPECT_EQ(a_FindHostinfo(&Doc(), "A")->m_nEditMark, 1);
}

}  // namespace
