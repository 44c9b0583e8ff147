// Case-blind search, comma-list membership, inserting in front, and the framework's list drag.

#include "basalt.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <cstring>

// An empty part matches at 0, even in empty text. A part longer than the text never matches, and
// the first match wins: "BA" in "abab" is found at 1.
TEST(TextItems, StrStrIFindsThePartIgnoringCase)
{
    struct Case {
        const char* text;
        const char* part;
        int at;  // -1 = not found
    } cases[] = {
        {"eq.band1.GAIN", "gain", 9}, {"Gain", "GAIN", 0}, {"mute", "", 0},  {"", "", 0},
        {"mute", "mutex", -1},        {"", "a", -1},       {"abab", "BA", 1}, {"band1", "band10", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.part);
        const char* found = a_StrStrI(c.text, c.part);
        // The returned pointer is turned into an offset into the text, and null becomes -1.
        EXPECT_EQ(found ? int(found - c.text) : -1, c.at);
    }
    EXPECT_EQ(a_StrStrI(nullptr, "a"), nullptr);
    EXPECT_EQ(a_StrStrI("a", nullptr), nullptr);
}

// Only whole items between separators match. "gain" is not found in "gains,again", matching is
// case-sensitive, and '.' is not a separator, so "eq.gain,gain" matches at 8. An empty item is
// found between two commas, at 2.
TEST(TextItems, FindItemMatchesWholeItemsOnly)
{
    struct Case {
        const char* list;
        const char* item;
        int at;
    } cases[] = {
        {"gain", "gain", 0},        {"mute,gain", "gain", 5}, {"gain,mute", "gain", 0}, {"gains,again", "gain", -1},
        {"a,,b", "", 2},            {"", "", 0},              {"", "gain", -1},         {"Gain", "gain", -1},
        {"eq.gain,gain", "gain", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.item);
        const char* found = a_FindItem(c.list, ',', c.item);
        EXPECT_EQ(found ? int(found - c.list) : -1, c.at);
    }
    EXPECT_EQ(a_FindItem(nullptr, ',', "a"), nullptr);
}

TEST(TextItems, InsertTextPutsTextInFront)
{
    std::string buffer = "band1.gain";
    // The text goes in front of what the buffer already holds; inserting an empty text leaves the
    // buffer as it was.
    a_InsertText(buffer, "Amp1.eq.");
    EXPECT_EQ(buffer, "Amp1.eq.band1.gain");
    a_InsertText(buffer, "");
    EXPECT_EQ(buffer, "Amp1.eq.band1.gain");
}

TEST(ListDrag, TracksOneDragOfTheSelectedRowsPerList)
{
    QListWidget list, other;
    list.addItems({"Amp1.eq.band1", "Amp2.eq.band1", "Amp3"});
    other.addItem("x");
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);

    // No drag starts without a selected row or without a list. Moving or ending with no drag gives
    // null or false.
    EXPECT_FALSE(a_BeginDragList(&list)) << "nothing selected";
    EXPECT_FALSE(a_BeginDragList(nullptr));
    EXPECT_EQ(a_DragMoveList(&list), nullptr);
    EXPECT_FALSE(a_EndDragList(&list));

    list.item(0)->setSelected(true);
    list.item(2)->setSelected(true);
    ASSERT_TRUE(a_BeginDragList(&list));
    QWidget* image = a_DragMoveList(&list);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isVisible());
    // Calls for another list neither see nor end this list's drag.
    EXPECT_EQ(a_DragMoveList(&other), nullptr) << "the drag belongs to its list";
    EXPECT_FALSE(a_EndDragList(&other));
    EXPECT_TRUE(a_EndDragList(&list));
    EXPECT_EQ(a_DragMoveList(&list), nullptr);
    EXPECT_FALSE(a_EndDragList(&list)) << "ended once";

    // A drag from a list that goes away ends with it.
    {
        QListWidget gone;
        gone.addItem("y");
        gone.item(0)->setSelected(true);
        ASSERT_TRUE(a_BeginDragList(&gone));
    }
    // Destroying the list ended its drag, so there is no drag to move and a new drag may begin.
    EXPECT_EQ(a_DragMoveList(&list), nullptr);
    list.item(1)->setSelected(true);
    EXPECT_TRUE(a_BeginDragList(&list)) << "a new drag after a vanished list";
    EXPECT_TRUE(a_EndDragList(&list));
}
