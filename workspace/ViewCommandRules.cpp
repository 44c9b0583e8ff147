/*
 * Table-driven rules for the view's design commands. The tables give which object bar each Add
 * command opens and what loads it, and whether a user may use a command. They also give what each
 * logout variant touches and which layer is shown after a login. All tables are constexpr and the
 * functions only look them up, so nothing here holds state.
 */
#include "ViewCommandRules.h"

#include "CommandIds.h"


namespace viewcommands {

namespace {

using Model = CObjectBarModel;

// Four of the six Add commands give the bar ID_ADD_BITMAP as its control id; only Device and
// Control use their own command.
constexpr ObjectBarEntry OBJECT_BARS[] = {
    {ID_ADD_DEVICE, "Add Device ...", "Devices", ID_ADD_DEVICE, &Model::LoadDeviceMenus},
    {ID_ADD_INTERFACE, "Add Interface ...", "Interfaces", ID_ADD_BITMAP, &Model::LoadInterfaceMenus},
    {ID_ADD_CONTROL, "Add Control ...", "Controls", ID_ADD_CONTROL, &Model::LoadControlMenus},
    {ID_ADD_USER_CONTROLS, "Add User Controls ...", "UserControls", ID_ADD_BITMAP, &Model::LoadUserControls},
    {ID_ADD_BITMAP, "Add Bitmap ...", "Bitmaps", ID_ADD_BITMAP, &Model::LoadBitmaps},
    {ID_ADD_TEXTBOX, "Add Textbox ...", "Textboxes", ID_ADD_BITMAP, &Model::LoadTextboxMenu},
};

// Holds the six loaders of OBJECT_BARS, in the same order.
constexpr ObjectBarLoader FRAME_BAR_SOURCES[] = {
    &Model::LoadDeviceMenus, &Model::LoadInterfaceMenus, &Model::LoadControlMenus,
    &Model::LoadUserControls, &Model::LoadBitmaps, &Model::LoadTextboxMenu,
};

enum class Rule { Always, Administrator, AdministratorSingleObject };

struct CommandRule {
    UINT command;
    Rule rule;
};

constexpr CommandRule RULES[] = {
    {ID_MODIFY_PROPERTIES, Rule::AdministratorSingleObject},
    {ID_ADD_LAYER, Rule::Administrator},
    {ID_DELETE_LAYER, Rule::Administrator},
    {ID_ASSIGN_RESOURCE_FILE, Rule::Administrator},
    {ID_LOGOUT, Rule::Always},
    {ID_WORKING_ONLINE, Rule::Always},
    {ID_WORKING_OFFLINE, Rule::Always},
};

constexpr LogoutParts COMMAND_PARTS{true, false, false, false, false, false};
constexpr LogoutParts PAGE_MENU_PARTS{true, true, true, false, false, true};
constexpr LogoutParts USER_MENU_PARTS{false, false, true, true, true, true};

} // namespace

const ObjectBarEntry* FindObjectBar(UINT command)
{
    for (const ObjectBarEntry& entry : OBJECT_BARS)
        if (entry.command == command)
            return &entry;
    return nullptr;
}

std::span<const ObjectBarLoader> FrameObjectBarSources()
{
    return FRAME_BAR_SOURCES;
}

std::optional<bool> ViewCommandEnabled(UINT command, bool administrator, size_t selected)
{
    // Add commands are checked before RULES, so they are enabled exactly for administrators,
    // whatever is selected.
    if (FindObjectBar(command))
        return administrator;
    for (const CommandRule& entry : RULES) {
        if (entry.command != command)
            continue;
        switch (entry.rule) {
        case Rule::Always:
            return true;
        case Rule::Administrator:
            return administrator;
        case Rule::AdministratorSingleObject:
            // Zero or one selected object passes, so Modify Properties is also enabled when
            // nothing is selected.
            return administrator && selected <= 1;
        }
    }
    // Any command in neither table, such as ID_FILE_SAVE, gives nullopt.
    return std::nullopt;
}

LogoutParts PartsOf(LogoutVariant variant)
{
    switch (variant) {
    case LogoutVariant::PageMenu:
        return PAGE_MENU_PARTS;
    case LogoutVariant::UserMenu:
        return USER_MENU_PARTS;
    case LogoutVariant::Command:
        break;
    }
    // Command, and any value outside the enum, end here with COMMAND_PARTS, which touches only the
    // object bar.
    return COMMAND_PARTS;
}

int LayerAfterLogin(uint32_t accessible, int remembered)
{
    // The bounds test keeps the shift below 32. Example: accessible 0b1010 (layers 1 and 3) with
    // remembered 2 gives 1, the lowest accessible layer, while remembered 3 gives 3.
    if (remembered >= 0 && remembered < 32 && ((accessible >> remembered) & 1) != 0)
        return remembered;
    for (int number = 0; number < 32; ++number)
        if ((accessible >> number) & 1)
            return number;
    return -1;
}

} // namespace viewcommands
