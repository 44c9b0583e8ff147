// The wall station's live panel opened from a station of the loaded module.
#include "VexoLivePanelFakes.h"
#include "WallStationPage.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// A station on a page as the program makes it: its double click opens the panel, a second one
// finds it open, and after it closed the next one opens it again.
class VexoLivePanelFromStation : public WallStationPage {
protected:
    void DoubleClick(HWND station)
    {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), station->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(station, &click);
    }
    HWND Panel()
    {
        HWND panel = Window("Vexo_1 - Wall Station");
        return panel && a_IsWindow(panel) ? panel : nullptr;
    }

    FakePanelClasses classes;
};

TEST_F(VexoLivePanelFromStation, DoubleClickOpensThePanelOfTheStationsFrontUnits)
{
    AddStation("Vexo_1", 5, "");
    ASSERT_EQ(Line("Vexo_1*slots=Vexo-4,,Vexo-6"), 1);
    HWND station = Window("Vexo_1");
    ASSERT_NE(station, nullptr);
    rootWindow->show();
    station->show();

    // Without its picture.
    DoubleClick(station);
    HWND panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), rootWindow.get());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), "Vexo_1 - Wall Station");
    auto* notConfigured = panel->findChild<QLabel*>("6001");
    ASSERT_NE(notConfigured, nullptr);
    EXPECT_TRUE(notConfigured->isVisibleTo(panel));
    EXPECT_EQ(panel->size(), DIALOG_SIZE);
    EXPECT_EQ(g_events, SLOTS_ONE_AND_THREE);
    for (auto [id, x] : {std::pair{"6154", 39}, std::pair{"6156", 267}}) {
        auto* control = panel->findChild<QWidget*>(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_EQ(control->pos(), QPoint(x, 45));
    }
    EXPECT_EQ(panel->findChild<QWidget*>("6155"), nullptr);

    // Open: the double click finds it instead of making a second.
    g_events.clear();
    DoubleClick(station);
    EXPECT_EQ(Panel(), panel);
    EXPECT_TRUE(g_events.empty());

    // Closed, and opened again with the picture for two front units.
    ASSERT_TRUE(ClosePanel(panel));
    WritePicture(folder, 2, QColor(10, 120, 200));
    DoubleClick(station);
    panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), QSize(300, 200));
    EXPECT_FALSE(panel->findChild<QLabel*>("6001")->isVisibleTo(panel));
    EXPECT_EQ(panel->grab().toImage().pixelColor(150, 150), QColor(10, 120, 200));
}

}  // namespace
