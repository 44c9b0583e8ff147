#pragma once
// The application's hold on its main frame: links it to the document, builds it around the
// client area and takes it down in order, keeping the frame's many headers out of the
// application's own files.

#include "CCmdUI.h"
#include "wintypes.h"

#include <functional>
#include <memory>
#include <string>

class CIdleLogoutWatch;
class CMainFrame;
class CPNDoc;
class CPNView;
class QMainWindow;
class QPlainTextEdit;
class QWidget;
struct LoginFrame;

class AppMainFrame {
public:
    using COMMANDHANDLER = std::function<bool(UINT id)>;
    using UPDATEHANDLER = std::function<bool(CCmdUI& ui)>;

    explicit AppMainFrame(bool embedded);
    ~AppMainFrame();
    AppMainFrame(const AppMainFrame&) = delete;
    AppMainFrame& operator=(const AppMainFrame&) = delete;

    QMainWindow* GetWindow() const;
    CMainFrame* GetFrame() const { return m_frame.get(); }

    // The frame's links to the document (root object, idle tick, event logger, "LastProject")
    // and the commands it does not run itself.
    void Connect(CPNDoc& document, const std::string& version, COMMANDHANDLER command, UPDATEHANDLER update);
    // Builds the window (reads "Kelo.INI", starts the services) with `client` as its client
    // area (taken over, also on failure) and hands the logging options to the document; false
    // on failure.
    bool Create(CPNDoc& document, QWidget* client);
    // After Create: the layer tab bar, the login and the administrator rule between the frame,
    // the document and the view.
    void ConnectView(CPNDoc& document, CPNView& view);
    // Called once the frame has been closed and has stopped its services.
    void SetClosedHandler(std::function<void()> handler);
    // Called when the login dialog of a project shows.
    void SetLoginPromptHandler(std::function<void()> handler) { m_loginPrompt = std::move(handler); }
    // The log pane (none on the embedded system): it takes the status bar's font and is cleared
    // for each new or opened project.
    void ConnectLogPane(QPlainTextEdit* logPane) const;
    // Stops the services and writes "Kelo.INI"; once.
    void Destroy();

private:
    std::function<void()> m_loginPrompt;
    // With IdleLogoutMinutes: the view's idle logout.
    static std::unique_ptr<CIdleLogoutWatch> MakeIdleLogout(CPNDoc& document, CPNView& view, const LoginFrame& login,
                                                            std::shared_ptr<const bool> firstLoginDone);

    std::unique_ptr<CMainFrame> m_frame;
    // Held here, not by the view, and gone before the frame takes the view down: nothing but the
    // page's windows may stand in the view's list of children (see CPNView).
    std::unique_ptr<CIdleLogoutWatch> m_idleLogout;
};
