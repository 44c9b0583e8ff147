// Window calls made on window handles.
#include "WindowFunctions.h"

#include "TestSupport.h"

#include <QApplication>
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

// SW_SHOW makes a top-level window the active one, also one already open under another;
// SW_SHOWNOACTIVATE leaves the active window as it is, and a child shown with SW_SHOW neither
// takes the activation nor moves among its siblings.
TEST(WindowFunctions, ShowActivatesTopLevelWindowsOnly)
{
    QWidget dialog;
    auto* control = new QWidget(&dialog);  // owned by the dialog
    auto* sibling = new QWidget(&dialog);  // above the control
    QWidget other;
    enum class Target { Dialog, Control };
    struct Case {
        const char* what;
        Target target;
        int command;
        bool dialogActive;
    };
    const Case cases[] = {
        {"SW_SHOW on an open dialog", Target::Dialog, SW_SHOW, true},
        {"SW_SHOWNOACTIVATE on an open dialog", Target::Dialog, SW_SHOWNOACTIVATE, false},
        {"SW_SHOW on a control", Target::Control, SW_SHOW, false},
    };
    for (const Case& c : cases) {
        control->hide();
        dialog.show();
        other.show();
        other.activateWindow();
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == &other; })) << c.what;
        EXPECT_TRUE(ShowWindow(c.target == Target::Dialog ? &dialog : control, c.command)) << c.what;
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow() == &dialog, c.dialogActive) << c.what;
        EXPECT_TRUE(control->isVisible() || c.target == Target::Dialog) << c.what;
        EXPECT_GT(dialog.children().indexOf(sibling), dialog.children().indexOf(control)) << c.what << ": stacking";
    }
    EXPECT_FALSE(ShowWindow(nullptr, SW_SHOW));
}
