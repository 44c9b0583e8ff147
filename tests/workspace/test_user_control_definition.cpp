// The parts of a saved user control that need no window: the panel around the group, the lines
// of its children and the names a user control may have.
#include "UserControlDefinition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace usercontrol;

namespace {

// A RECT has no printer, so rectangles are compared as "left,top,right,bottom" strings that read
// plainly on failure.
std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace

TEST(UserControlDefinition, PanelReachesOnePixelBeyondTheControls)
{
    // The zero rectangle stands for "no objects of this kind" in the cases.
    const RECT none{};
    struct Case {
        const char* what;
        RECT windowed, drawn;
        RECT panel;
    } cases[] = {
        {"two controls at (100,100) and (200,150)", {100, 100, 240, 190}, none, {99, 99, 241, 191}},
        {"only drawn objects: their union grown by one", none, {10, 20, 50, 60}, {9, 19, 51, 61}},
        {"a picture larger than the controls stays as it is", {100, 100, 140, 140}, {50, 60, 300, 400},
         {50, 60, 300, 400}},
        {"a picture flush with the controls is pushed out", {100, 100, 140, 140}, {100, 100, 140, 140},
         {99, 99, 141, 141}},
        {"controls reaching out of the picture on two sides", {90, 100, 140, 200}, {100, 80, 160, 150},
         {89, 80, 160, 201}},
    };
    // In the last case, 89 and 201 are the controls grown by one, while 80 and 160 come from the
    // picture, which already reaches past the grown controls on those sides.
    for (const Case& c : cases)
        EXPECT_EQ(Text(PanelRect(c.windowed, c.drawn)), Text(c.panel)) << c.what;

    RECT united{};
    AddRect(united, RECT{100, 100, 140, 140});
    // A zero-width rectangle is skipped; united began empty, so the first call takes its rectangle
    // as it is.
    AddRect(united, RECT{5, 5, 5, 9});  // empty: adds nothing
    AddRect(united, RECT{200, 150, 240, 190});
    EXPECT_EQ(Text(united), "100,100,240,190");
}

TEST(UserControlDefinition, ChildLines)
{
    const std::set<std::string> group{"Knob1", "Fader1.gain"};
    const GROUPTEST inGroup = [&](const std::string& target) { return group.count(target) > 0; };
    // Positions become relative to this origin: 100,100 becomes 1,1 and 200,150 becomes 101,51.
    const POINT origin{99, 99};
    struct Case {
        const char* line;
        const char* child;
    } cases[] = {
        {"control=0x00000000 PAGEOBJ \"Knob1\" 0x50000000 100,100,40x40",
         "%n*control=0x00000000 PAGEOBJ \"Knob1\" 0x50000000 1,1,40x40"},
        {"control=0x00000200 PAGEOBJ \"Hidden\" 0x40000000 200,150,10x20",
         "%n*control=0x00000200 PAGEOBJ \"Hidden\" 0x50000000 101,51,10x20"},
        {"control=0x00000000 PAGEOBJ \"Odd\" 0x50000000 here", "%n*control=0x00000000 PAGEOBJ \"Odd\" 0x50000000 here"},
        {"Fader1*connection=Knob1,Outside,Fader1.gain", "%n*Fader1*connection=%n*Knob1,%c,%n*Fader1.gain"},
        {"Fader1*connection=Outside", "%n*Fader1*connection=%c"},
        {"Knob1*value=7", "%n*Knob1*value=7"},
    };
    // A hidden child's style gains 0x10000000, an unreadable position is copied unchanged, and
    // names in a connection are either prefixed with %n* or, when outside the group, replaced by
    // %c.
    for (const Case& c : cases)
        EXPECT_EQ(ChildLine(c.line, origin, inGroup), c.child) << c.line;
}

TEST(UserControlDefinition, DefinitionHoldsPanelPictureAndChildren)
{
    // The panel size is 241-99 = 142 by 191-99 = 92. The empty line is dropped, the lone \n
    // becomes \r\n, and "Gone" fails the group test, so it becomes %c.
    const std::string text = DefinitionText("Desk", RECT{99, 99, 241, 191},
                                            "control=0x00000000 PAGEOBJ \"A\" 0x50000000 100,100,40x40\r\n\r\n"
                                            "A*value=1\nA*connection=Gone",
                                            [](const std::string&) { return false; });
    EXPECT_EQ(text,
              "control=0x00000000 PANEL \"%n\" 0x84000000 0,0,142x92\r\n"
              "%n*bitmap=.\\User Controls\\Desk\\Deskbkgnd.png\r\n"
              "%n*control=0x00000000 PAGEOBJ \"A\" 0x50000000 1,1,40x40\r\n"
              "%n*A*value=1\r\n"
              "%n*A*connection=%c\r\n");
}

TEST(UserControlDefinition, NamesThatWouldLeaveTheLibraryAreRefused)
{
    // An empty string means the name is accepted.
    for (const char* name : {"Desk", "Stage Left 2", "Ostra-A", "a.b"})
        EXPECT_EQ(CheckName(name), "") << name;
    EXPECT_EQ(CheckName(""), "Please specify a filename!");
    // Names are refused for path parts, reserved characters, a tab, a trailing dot or blank, or a
    // lone dot.
    for (const char* name : {"..\\x", "..", "a\\b", "a/b", "c:", "*", "a?", "<a>", "a|b", "say \"x\"", "a=b", "50%",
                             "a,b", "tab\there", "dot.", "blank ", "."})
        EXPECT_NE(CheckName(name).find("can not name a User Control"), std::string::npos) << name;
}
