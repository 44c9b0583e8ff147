#pragma once
// The view's design commands: the Add commands' object bars, the property dialogs, layers, the
// resource file, online and offline, and the logout with the login that follows it.

#include "CCmdUI.h"
#include "ViewCommandRules.h"

#include <QPoint>
#include <QPointer>

#include <cstddef>
#include <functional>
#include <map>

class CMainFrame;
class CObjectBar;
class CPNDoc;
class CPNView;
class HOSTINFO;
enum ModuleMessage : UINT;

class CViewCommands {
public:
    static constexpr const char* NO_ACCESS_LAYERS = "No Access Layers are configured!";
    static constexpr const char* RESOURCE_FILTER = "Resource Files (*.pnr)";
    static constexpr const char* RESOURCE_FOLDER = "Projects";

    explicit CViewCommands(CPNView& view);
    ~CViewCommands();  // the object bars go with the view
    CViewCommands(const CViewCommands&) = delete;
    CViewCommands& operator=(const CViewCommands&) = delete;

    // True when it ran the command.
    bool OnCommand(UINT id);
    // True when the view has the command (and its state is set).
    bool OnUpdateCommand(CCmdUI& ui, size_t selected) const;

    void OnAddObject(UINT command);
    void OnModifyProperties();
    void OnAddLayer();
    void OnDeleteLayer();
    void OnAssignResourceFile();
    void OnWorkingOnline();
    // Logs the user out and asks for the next login; the context menus run it with their variant.
    // `login` in place of the login dialog when given (the idle logout's autologin).
    void Logout(viewcommands::LogoutVariant variant, const std::function<bool()>& login = {});

    // Whether the module that registered the class of the object's window answers `message`
    // (root, object) with nonzero: it shows a dialog of its own.
    static bool ModuleShowsProperties(HOSTINFO* root, HOSTINFO* object, ModuleMessage message);

    // The bar of an Add command, null until the command ran.
    CObjectBar* GetObjectBar(UINT command) const;
    // Shows the login dialog modally for the document; true when a user logged in.
    void SetLoginDialog(std::function<bool()> dialog) { m_loginDialog = std::move(dialog); }
    const std::function<bool()>& GetLoginDialog() const { return m_loginDialog; }

private:
    struct HiddenParts {
        bool objectBar = false;
        bool reBar1 = false;
        bool reBar2 = false;
    };

    CPNDoc* Document() const;
    void ShowPropertyDialog(HOSTINFO* object) const;
    static HiddenParts HideParts(CMainFrame& frame, const viewcommands::LogoutParts& parts);
    static void RestoreParts(CMainFrame& frame, const viewcommands::LogoutParts& parts, const HiddenParts& hidden,
                             bool administrator, bool fullScreen);
    bool LoginAgain(CPNDoc& doc, int rememberedLayer, QPoint rememberedScroll,
                    const viewcommands::LogoutParts& parts);

    CPNView& m_view;
    std::map<UINT, QPointer<CObjectBar>> m_bars;  // by Add command
    std::function<bool()> m_loginDialog;
};
