// Who may use the view's design commands, and which layer a user sees after logging in again.
#include "CommandIds.h"
#include "TestSupport.h"
#include "ViewCommandRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace viewcommands;

namespace {

// Checks the view's command rules without any widget: which commands the view enables for a given
// role and selection count, which object bar each Add command opens and what that bar loads, and
// which layer a user gets after logging in again. ADD_COMMANDS lists the six Add commands so the
// first test can expect the same answer from each of them.
constexpr UINT ADD_COMMANDS[] = {ID_ADD_DEVICE,        ID_ADD_INTERFACE, ID_ADD_CONTROL,
                                 ID_ADD_USER_CONTROLS, ID_ADD_BITMAP,    ID_ADD_TEXTBOX};

} // namespace

TEST(ViewCommandRules, EnabledByAdministratorAndSelection)
{
    struct Case {
        UINT command;
        bool administrator;
        size_t selected;
        // An empty value means ViewCommandEnabled gives no answer and leaves the command to the
        // document or the frame. True or false is the view's own decision.
        std::optional<bool> enabled;
    };
    std::vector<Case> cases;
    // Each command is tried with zero, one and two selected objects under both roles, which gives
    // six combinations per command.
    for (size_t selected : {0, 1, 2}) {
        for (bool administrator : {false, true}) {
            for (UINT command : ADD_COMMANDS)
                cases.push_back({command, administrator, selected, administrator});
            for (UINT command : {ID_ADD_LAYER, ID_DELETE_LAYER, ID_ASSIGN_RESOURCE_FILE})
                cases.push_back({command, administrator, selected, administrator});
            // Modify Properties also needs at most one selected object. For example, administrator
            // true with two selected gives false, while one selected gives true.
            cases.push_back({ID_MODIFY_PROPERTIES, administrator, selected, administrator && selected < 2});
            // Logout and the two working-mode commands stay enabled for every role and selection.
            for (UINT command : {ID_LOGOUT, ID_WORKING_ONLINE, ID_WORKING_OFFLINE})
                cases.push_back({command, administrator, selected, true});
            // Not the view's: the document and the frame decide.
            for (UINT command : {ID_PASSWORDS, ID_FILE_OPEN, ID_EDIT_COPY})
                cases.push_back({command, administrator, selected, std::nullopt});
        }
    }
    // The streamed command, role and count identify the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(ViewCommandEnabled(c.command, c.administrator, c.selected), c.enabled)
            << c.command << " administrator " << c.administrator << " selected " << c.selected;
}

TEST(ViewCommandRules, EachAddCommandHasItsBar)
{
    struct Case {
        UINT command;
        std::string title;
        UINT controlId;
    };
    // Only the device and control bars carry their own command as control id; the other four
    // expect ID_ADD_BITMAP.
    const Case cases[] = {
        {ID_ADD_DEVICE, "Devices", ID_ADD_DEVICE},         {ID_ADD_INTERFACE, "Interfaces", ID_ADD_BITMAP},
        {ID_ADD_CONTROL, "Controls", ID_ADD_CONTROL},      {ID_ADD_USER_CONTROLS, "UserControls", ID_ADD_BITMAP},
        {ID_ADD_BITMAP, "Bitmaps", ID_ADD_BITMAP},         {ID_ADD_TEXTBOX, "Textboxes", ID_ADD_BITMAP},
    };
    for (const Case& c : cases) {
        const ObjectBarEntry* entry = FindObjectBar(c.command);
        ASSERT_NE(entry, nullptr) << c.command;
        EXPECT_EQ(entry->title, c.title);
        EXPECT_EQ(entry->controlId, c.controlId) << c.title;
    }
    // Add Layer has no object bar, so the lookup returns null.
    EXPECT_EQ(FindObjectBar(ID_ADD_LAYER), nullptr);
}

TEST(ViewCommandRules, LayerAfterLoginPrefersTheRememberedLayer)
{
    struct Case {
        const char* what;
        // Bit n set means layer n is open to the user; a remembered value of -1 means none is
        // remembered.
        uint32_t accessible;
        int remembered;
        int expected;
    };
    // A remembered layer wins only if its bit is set, otherwise the lowest set bit is taken. For
    // example, 0b1010 with 2 remembered gives 1. With no bit set the answer is -1, and 40, beyond
    // the 32 bits, falls back to the lowest bit, which is 2 for 0b100.
    const Case cases[] = {
        {"remembered and accessible", 0b1110, 2, 2},
        {"remembered not accessible: the lowest", 0b1010, 2, 1},
        {"nothing remembered", 0b1100, -1, 2},
        {"only the last of 32", 0x80000000u, 0, 31},
        {"remembered is the last of 32", 0x80000001u, 31, 31},
        {"none accessible", 0, 3, -1},
        {"remembered out of range", 0b100, 40, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerAfterLogin(c.accessible, c.remembered), c.expected) << c.what;
}

// Each Add command's bar gets the tab of its one source; the frame's bar gets them all, in order,
// the textbox file's tab last and current.
TEST(ViewCommandRules, ObjectBarsLoadTheirSources)
{
    TempProgramFolder folder;
    // Writes one Menu file holding a single object type with one group; the expected tabs carry
    // that type's name.
    const auto menu = [&](const char* file, const char* type) {
        folder.write(std::string("Menu/") + file, std::string("<?xml version=\"1.0\"?>\n<objectbar><objecttype name=\"") +
                                                      type + "\"><group name=\"G\"/></objecttype></objectbar>\n");
    };
    menu("device1.xml", "Dev");
    menu("interface1.xml", "Intf");
    menu("control1.xml", "Ctl");
    menu("textboxobjects.xml", "Text");
    // No file is written for user controls or bitmaps, yet tabs with these fixed names are still
    // expected.
    const std::pair<UINT, const char*> cases[] = {
        {ID_ADD_DEVICE, "Dev"},        {ID_ADD_INTERFACE, "Intf"}, {ID_ADD_CONTROL, "Ctl"},
        {ID_ADD_USER_CONTROLS, "User Controls"}, {ID_ADD_BITMAP, "Bitmaps"}, {ID_ADD_TEXTBOX, "Text"},
    };
    const auto names = [](const CObjectBarModel& model) {
        std::vector<std::string> tabs;
        for (const CObjectBarTab& tab : model.GetTabs())
            tabs.push_back(tab.name);
        return tabs;
    };
    for (const auto& [command, tab] : cases) {
        CObjectBarModel model;
        (model.*FindObjectBar(command)->load)();
        EXPECT_EQ(names(model), std::vector<std::string>{tab}) << command;
    }
    CObjectBarModel frame;
    // The frame's loaders run in turn on one model. The textbox source comes last, and its tab is
    // expected as the current one.
    for (ObjectBarLoader load : FrameObjectBarSources())
        (frame.*load)();
    EXPECT_EQ(names(frame), (std::vector<std::string>{"Dev", "Intf", "Ctl", "User Controls", "Bitmaps", "Text"}));
    ASSERT_NE(frame.GetCurrentTab(), nullptr);
    EXPECT_EQ(frame.GetCurrentTab()->name, "Text");
}
