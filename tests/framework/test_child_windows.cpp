// Destroying the object windows below a window.

#include "basalt.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class ObjectChild : public QWidget, public CObjectWindow {
public:
    // The widget registers itself as an object window. WindowProc answers 1 to every message, so
    // SendMessage returning 1 shows that the window is still alive.
    explicit ObjectChild(QWidget* parent) : QWidget(parent), CObjectWindow(this) {}
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 1; }
};

}  // namespace

TEST(ChildWindows, DestroysTheDirectObjectWindowChildrenOnly)
{
    QWidget page;
    QPointer<QWidget> first = new ObjectChild(&page);
    QPointer<QWidget> second = new ObjectChild(&page);
    QPointer<QWidget> plain = new QLabel(&page);
    // This one is a grandchild of the page, below a plain label.
    QPointer<QWidget> nested = new ObjectChild(plain);
    EXPECT_EQ(SendMessage(first, WM_APP, 0, 0), 1);

    // Returns how many it destroyed: the two direct object-window children. QPointer turns null
    // once a widget has been deleted.
    EXPECT_EQ(a_DestroyChildWindows(&page), 2);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(plain.isNull()) << "a plain widget is no object window";
    EXPECT_FALSE(nested.isNull()) << "only direct children go";
    EXPECT_EQ(SendMessage(first, WM_APP, 0, 0), 0) << "messages to a destroyed window answer 0";
    EXPECT_EQ(a_DestroyChildWindows(&page), 0);
    EXPECT_EQ(a_DestroyChildWindows(nullptr), 0);
}
