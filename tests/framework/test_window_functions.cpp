// Window calls made on window handles.
#include "WindowFunctions.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

// A window stays near where it was put but wholly on the screen; one larger than the screen
// shows its top left corner.
TEST(WindowFunctions, CheckWindowPosKeepsTheWindowOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    enum class Lands { WhereItWas, InTheBottomRightCorner, InTheTopLeftCorner };
    struct Case {
        QPoint at;
        QSize size;
        Lands lands;
    };
    const Case cases[] = {
        {area.topLeft() + QPoint(10, 20), {100, 50}, Lands::WhereItWas},
        {area.bottomRight() - QPoint(20, 10), {100, 50}, Lands::InTheBottomRightCorner},
        {area.topLeft() - QPoint(30, 40), {100, 50}, Lands::InTheTopLeftCorner},
        {area.topLeft() + QPoint(5, 5), area.size() + QSize(50, 50), Lands::InTheTopLeftCorner},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(c.size);
        window.move(c.at);
        window.show();
        const QSize frame = window.frameGeometry().size();
        const QPoint expected = c.lands == Lands::WhereItWas ? c.at
                                : c.lands == Lands::InTheTopLeftCorner
                                    ? area.topLeft()
                                    : QPoint(area.right() - frame.width() + 1, area.bottom() - frame.height() + 1);
        const QPoint cursor = area.center();
        EXPECT_TRUE(a_CheckWindowPos(&window, POINT{cursor.x(), cursor.y()}));
        EXPECT_EQ(window.frameGeometry().topLeft(), expected) << c.at.x() << "," << c.at.y();
    }
    EXPECT_FALSE(a_CheckWindowPos(nullptr, POINT{}));
}
