#pragma once
// The login when a project is first shown: autologin of a user without password, else the login
// dialog, then the layer the user may see. The frame's parts come in as callbacks so the
// procedure runs without a main frame.

#include <functional>
#include <string>

class CPNDoc;
class CPNView;
class QWidget;

struct LoginFrame {
    // The frame's "showusername": the dialog asks for the user name too.
    std::function<bool()> showUserName;
    // Hides the object bar and, for the dialog login, the menu bar.
    std::function<void(bool menuToo)> hideBars;
    // Brings back what was hidden, as far as the logged-in user may have it.
    std::function<void(bool administrator)> restoreBars;
    // Ends the program (posts Exit to the main frame) after a cancelled login.
    std::function<void()> exitProgram;
    // The login dialog shows (called from within its event loop).
    std::function<void()> promptShown;
};

// Logs in the first user of the table with an empty password when the document's autologin is
// on; false when it is off or every user has a password.
bool AutoLogin(CPNDoc& doc, int notedLayer, const LoginFrame& frame);
// The user AutoLogin logs in; empty when there is none.
std::string AutologinUserName(CPNDoc& doc);
// A user is logged in whom an idle logout would change: the autologin user stays, since the logout
// would only log him in again (and write both to the event log every few minutes).
bool IdleLogoutApplies(CPNDoc& doc);
// The login after a logout the station made itself (no input for a while): the autologin user where
// the project has one, as at its start, else `dialog` (none: no login).
bool LoginAfterIdleLogout(CPNDoc& doc, const LoginFrame& frame, const std::function<bool()>& dialog);
// The dialog login; false when it was cancelled or the user may see no layer.
bool RunLoginDialog(CPNDoc& doc, QWidget* parent, int notedLayer, const LoginFrame& frame);
// Nothing to do unless the document requires a login; false ends the first update.
bool RunFirstLogin(CPNDoc& doc, QWidget* parent, int notedLayer, const LoginFrame& frame);
// The status bar's user pane: the current user's name; for the administrator "Administrator"
// followed by the system account the program runs for, quoted in parentheses.
std::string UserPaneText(const std::string& userName, const std::string& account);
// The view's login hook (CPNView::SetLoginHook).
std::function<bool(CPNView&)> MakeLoginHook(CPNDoc& doc, LoginFrame frame);
