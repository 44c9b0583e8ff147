/*
 * Runs the login steps of a document: autologin, the password dialog, and the layer to show
 * afterwards. The autologin user is the first user in the table with an empty password, used only
 * when the document enables autologin. RunFirstLogin does nothing unless login is required; it
 * tries autologin, then the dialog. MakeLoginHook wraps that call for a view. The optional
 * LoginFrame callbacks let the caller hide and restore bars, show the user name, exit the program,
 * and react once the prompt shows.
 */
#include "LoginProcedure.h"

#include "CEnterPasswordDlg.h"
#include "CMessageBox.h"
#include "CPNDoc.h"

#include "CPNView.h"
#include "ViewCommandRules.h"

#include <string>

namespace {

// The noted layer when the user may see it, else his lowest layer that exists; -1 for none.
int LayerToShow(CPNDoc& doc, const USERENTRY& user, int notedLayer)
{
    // The user's layer mask is ANDed with the layers that exist before LayerAfterLogin chooses, so
    // a user's bit for a missing layer is ignored.
    return viewcommands::LayerAfterLogin(uint32_t(user.layers) & doc.GetLayerList().NumberSet(), notedLayer);
}

bool HasAnyLayer(const USERENTRY& user)
{
    return uint32_t(user.layers) != 0;
}

void HideBars(const LoginFrame& frame, bool menuToo)
{
    if (frame.hideBars)
        frame.hideBars(menuToo);
}

void RestoreBars(const LoginFrame& frame, bool administrator)
{
    if (frame.restoreBars)
        frame.restoreBars(administrator);
}

}  // namespace

std::string AutologinUserName(CPNDoc& doc)
{
    if (!doc.GetAutologin())
        return {};
    // The table's iteration order decides which of several password-less users wins.
    for (const auto& [name, user] : doc.GetUserTable().Users())
        if (user->password.empty())
            return name;
    return {};
}

bool AutoLogin(CPNDoc& doc, int notedLayer, const LoginFrame& frame)
{
    const std::string name = AutologinUserName(doc);
    if (name.empty())
        return false;
    CUserTable& users = doc.GetUserTable();
    users.SetCurrentUser(name);
    // Non-administrators lose the bars but keep the menu, because menuToo is false.
    if (!doc.IsAdministrator())
        HideBars(frame, false);
    const USERENTRY* user = users.GetCurrentUser();
    // The noted layer stays selected only when the user has it; otherwise -1 is passed, so the
    // user's lowest existing layer is selected.
    if (user && (notedLayer < 0 || !user->HasLayer(notedLayer)))
        doc.GetLayerList().SelectLayer(LayerToShow(doc, *user, -1), false);
    return true;
}

bool IdleLogoutApplies(CPNDoc& doc)
{
    // A logged-in autologin user is exempt, since LoginAfterIdleLogout would log it straight back
    // in.
    return doc.GetUserTable().GetCurrentUser() && doc.GetUserTable().GetCurrentUserName() != AutologinUserName(doc);
}

bool LoginAfterIdleLogout(CPNDoc& doc, const LoginFrame& frame, const std::function<bool()>& dialog)
{
    // Autologin comes first, with no noted layer. The dialog callback runs only when autologin
    // fails; an empty callback counts as a failed login.
    return AutoLogin(doc, -1, frame) || (dialog && dialog());
}

bool RunLoginDialog(CPNDoc& doc, QWidget* parent, int notedLayer, const LoginFrame& frame)
{
    // Before the prompt, no layer is selected and both bars and menu are hidden. LogUserChange
    // gets false here and true once the dialog is accepted.
    doc.GetLayerList().SelectLayer(-1, false);
    HideBars(frame, true);
    doc.LogUserChange(false);

    CEnterPasswordDlg dialog(parent, doc, frame.showUserName && frame.showUserName());
    // Queued so that it runs after exec() has started its event loop with the prompt showing.
    if (frame.promptShown)
        QMetaObject::invokeMethod(&dialog, frame.promptShown, Qt::QueuedConnection);
    // A cancelled dialog asks the frame to exit the program and reports failure.
    if (dialog.exec() != QDialog::Accepted) {
        if (frame.exitProgram)
            frame.exitProgram();
        return false;
    }
    doc.LogUserChange(true);

    const USERENTRY* user = doc.GetUserTable().GetCurrentUser();
    // A user without any layer bit gets the warning and is left with no layer selected, bars
    // hidden, and login still required.
    if (!user || !HasAnyLayer(*user)) {
        a_MessageBox("No Access Layers are configured!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    doc.GetLayerList().SelectLayer(LayerToShow(doc, *user, notedLayer), false);
    // From now on RunFirstLogin returns true at once.
    doc.GetUserTable().SetLoginRequired(false);
    RestoreBars(frame, doc.IsAdministrator());
    return true;
}

bool RunFirstLogin(CPNDoc& doc, QWidget* parent, int notedLayer, const LoginFrame& frame)
{
    if (!doc.GetUserTable().IsLoginRequired())
        return true;
    if (AutoLogin(doc, notedLayer, frame))
        return true;
    return RunLoginDialog(doc, parent, notedLayer, frame);
}

std::string UserPaneText(const std::string& userName, const std::string& account)
{
    // Only the administrator also shows the account: for account ops the text is the administrator
    // name followed by ("ops").
    if (userName != CUserTable::ADMINISTRATOR)
        return userName;
    return userName + " (\"" + account + "\")";
}

std::function<bool(CPNView&)> MakeLoginHook(CPNDoc& doc, LoginFrame frame)
{
    // doc is captured by reference and must outlive the hook; frame is moved in. Each call uses
    // the view as the dialog's parent and passes its noted layer.
    return [&doc, frame = std::move(frame)](CPNView& view) {
        return RunFirstLogin(doc, &view, view.GetNotedLayer(), frame);
    };
}
