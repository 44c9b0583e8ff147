// Window calls made on window handles.
#include "WindowFunctions.h"

#include "ObjectWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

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

// Windows come in the order they stand among their parents' children: each parent's where its
// first window was given, those without a parent where they were given, each once. A handle is
// read only while it is a window.
TEST(WindowFunctions, InChildOrderFollowsEachParentsChildren)
{
    QWidget first;
    QWidget second;
    std::map<std::string, QWidget*> windows;
    std::vector<std::unique_ptr<QWidget>> alone;  // windows without a parent
    for (const char* name : {"a0", "a1", "a2"})
        windows[name] = new QWidget(&first);  // owned by its parent
    new QWidget(&first);                      // a child that is not given
    for (const char* name : {"b0", "b1"})
        windows[name] = new QWidget(&second);
    for (const char* name : {"t0", "t1", "plain"})
        windows[name] = alone.emplace_back(std::make_unique<QWidget>()).get();
    for (auto& [name, window] : windows) {
        window->setObjectName(QString::fromStdString(name));
        if (name != "plain")
            a_SetWindowStyle(window, 0);  // a window of the framework's
    }
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> ordered;
    };
    const Case cases[] = {
        {{"a0", "a2"}, {"a0", "a2"}},
        {{"a2", "a1", "a0"}, {"a0", "a1", "a2"}},
        {{"b1", "a2", "b0", "a0"}, {"b0", "b1", "a0", "a2"}},
        {{"t1", "a1", "t0"}, {"t1", "a1", "t0"}},
        {{"a1", "a1", "b1", "a0", "b1"}, {"a0", "a1", "b1"}},
        {{"plain", "a0"}, {"a0"}},
    };
    for (const Case& c : cases) {
        std::vector<HWND> given;
        for (const std::string& name : c.given)
            given.push_back(windows.at(name));
        std::vector<std::string> ordered;
        for (HWND window : a_InChildOrder(given))
            ordered.push_back(window->objectName().toStdString());
        EXPECT_EQ(ordered, c.ordered);
    }
}
