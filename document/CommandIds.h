#pragma once
// Command, control and resource numbers of the main window, its bars, its menus and the view.

#include "wintypes.h"

constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
constexpr UINT ID_FILE_RELOAD = 32826;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_CLEAR = 57638;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_HELP_INDEX = 57666;
constexpr UINT ID_HELP_FINDER = 57667;
constexpr UINT ID_VIEW_TOOLBAR = 59392;
constexpr UINT ID_WORKING_ONLINE = 32780;
constexpr UINT ID_WORKING_OFFLINE = 32781;
constexpr UINT ID_SHOW_ERRORS = 32783;
constexpr UINT ID_PROJECT_INFORMATION = 32788;
constexpr UINT ID_PASSWORDS = 32794;
constexpr UINT ID_ADD_USER_CONTROLS = 32797;
constexpr UINT ID_DELETE_LAYER = 32799;
constexpr UINT ID_ADD_LAYER = 32801;
constexpr UINT ID_ADD_BITMAP = 32804;
constexpr UINT ID_ADD_TEXTBOX = 32806;
constexpr UINT ID_QUICK_START_GUIDE = 32808;
constexpr UINT ID_LOGOUT = 32839;
constexpr UINT ID_ADD_DEVICE = 32840;
constexpr UINT ID_ADD_CONTROL = 32841;
constexpr UINT ID_SPL_CALCULATOR = 32844;
constexpr UINT ID_ASSIGN_RESOURCE_FILE = 32848;
constexpr UINT ID_EVENT_SCHEDULER = 32849;
constexpr UINT ID_ADD_INTERFACE = 32853;
constexpr UINT ID_OBJECT_BAR = 32854;
constexpr UINT ID_LIMITER_THRESHOLD = 32857;
constexpr UINT ID_SETTINGS = 32859;
constexpr UINT ID_UPDATE_TOUCH_PANEL = 32860;
constexpr UINT ID_MODIFY_PROPERTIES = 40001;

// Commands that only the view's context menus have. ID_ALIGN_TOP shares its number with
// ID_FILE_RELOAD: the context menu runs its commands itself, so the two never meet.
constexpr UINT ID_MOVE_TO_FOREGROUND = 32818;
constexpr UINT ID_MOVE_TO_BACKGROUND = 32819;
constexpr UINT ID_ADMINISTRATE_CONNECTIONS = 32820;
constexpr UINT ID_ALIGN_TOP = 32826;
constexpr UINT ID_ALIGN_RIGHT = 32827;
constexpr UINT ID_ALIGN_LEFT = 32828;
constexpr UINT ID_ALIGN_BOTTOM = 32829;
constexpr UINT ID_SPACE_ACROSS = 32830;
constexpr UINT ID_SPACE_DOWN = 32831;
constexpr UINT ID_MODIFY_FUNCTIONS = 32855;
constexpr UINT ID_EDIT_OBJECT_VISIBILITY = 32856;
constexpr UINT ID_SAVE_USER_CONTROL = 32796;
constexpr UINT ID_NOTIFY_OBJECT_WINDOWS = 32791;  // WM_APP+0x15 (2, 3) to every object window

// Commands that change the project's design: administrators only.
constexpr UINT DESIGN_COMMANDS[] = {ID_ADD_DEVICE,  ID_ADD_INTERFACE, ID_ADD_CONTROL,
                                    ID_ADD_USER_CONTROLS, ID_ADD_BITMAP, ID_ADD_TEXTBOX,
                                    ID_ADD_LAYER,   ID_DELETE_LAYER,  ID_PASSWORDS,
                                    ID_ASSIGN_RESOURCE_FILE, ID_MODIFY_PROPERTIES};
constexpr bool IsDesignCommand(UINT id)
{
    for (UINT design : DESIGN_COMMANDS)
        if (design == id)
            return true;
    return false;
}

// Main-menu entries that keyword lines insert; the document answers the whole range.
constexpr UINT ID_INSERTED_MENU_FIRST = 16384;
constexpr UINT ID_INSERTED_MENU_LAST = 20478;
constexpr UINT ID_INSERTED_MENU_RANGE_END = 20479;
constexpr bool IsInsertedMenuCommand(UINT id) { return id >= ID_INSERTED_MENU_FIRST && id <= ID_INSERTED_MENU_RANGE_END; }

// Status-bar pane of the current user.
constexpr UINT ID_INDICATOR_USER = 6020;
// The tray icon and the object bar's control id.
constexpr UINT IDR_TRAYICON = 129;
constexpr UINT IDC_OBJECT_BAR = 123;

// Drawn artwork, named by its resource number.
constexpr int IDB_SPLASH = 108;
constexpr int IDB_TOOLBAR1 = 156;
constexpr int IDB_TOOLBAR1_HOT = 157;
constexpr int IDB_TOOLBAR2 = 177;
constexpr int IDB_TOOLBAR2_HOT = 178;
constexpr int IDI_TRAY = 129;
constexpr int IDI_ERRORS = 222;

// The frame's idle timer.
constexpr int IDLE_TIMER_ID = 11;
constexpr int IDLE_TIMER_PERIOD_MS = 20;
