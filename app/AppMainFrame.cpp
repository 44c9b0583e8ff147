/*
 * Ties the main frame, the document and the view together through callbacks, so each reaches the
 * others only through lambdas set here. Connect comes first, then Create builds the frame and
 * installs the client area, and then ConnectView links the view. Destroy ends the idle logout
 * before the frame's own teardown. The lambdas hold raw pointers to the document, the view and the
 * frame, so these must stay alive while the handlers can run.
 */
#include "AppMainFrame.h"

#include "CLayerAdministrationDlg.h"
#include "CLayerSelectionDlg.h"
#include "CMachineInfo.h"
#include "CEnterPasswordDlg.h"
#include "CSaveUserControlDlg.h"
#include "CPNDoc.h"
#include "LoginProcedure.h"

#include "CIdleLogoutWatch.h"
#include "CLayerTabBar.h"
#include "CMainFrame.h"
#include "CPNView.h"
#include "CViewCommands.h"
#include "CViewContextMenu.h"

#include <QPlainTextEdit>
#include <QStatusBar>

AppMainFrame::AppMainFrame(bool embedded) : m_frame(std::make_unique<CMainFrame>(embedded)) {}

AppMainFrame::~AppMainFrame() = default;

QMainWindow* AppMainFrame::GetWindow() const
{
    return m_frame.get();
}

void AppMainFrame::Connect(CPNDoc& document, const std::string& version, COMMANDHANDLER command,
                           UPDATEHANDLER update)
{
    CMainFrame* frame = m_frame.get();
    CPNDoc* doc = &document;
    frame->SetRootObject(doc);
    frame->SetProgramVersion(version);
    frame->SetIdleHandler([doc] { doc->ProcessIdle(); });
    frame->SetShowErrorsHandler([doc] { doc->ShowTextFileWindow(); });
    frame->SetStoreLastProjectHandler([doc](BOOL store) { doc->StoreLastProject(store != FALSE); });
    frame->SetCommandHandler(std::move(command));
    frame->SetUpdateHandler(std::move(update));
    // The document asks the frame whether to reopen the last project.
    doc->SetStartWithLastProject([frame] { return frame->GetStartWithLastProject() != FALSE; });
    doc->SetEventLogger(frame->GetEventLogger());
    frame->SetLoggingHandler([doc](uint32_t bits) { doc->SetLoggingOptions(bits); });
    doc->m_hInvalidateWnd = frame;
}

bool AppMainFrame::Create(CPNDoc& document, QWidget* client)
{
    // Owned at once, so that the client area is deleted if OnCreate fails.
    std::unique_ptr<QWidget> area(client);
    // OnCreate answers 0 on success.
    if (m_frame->OnCreate() != 0)
        return false;
    // setCentralWidget gives the widget to the frame, which from then on owns it.
    m_frame->setCentralWidget(area.release());  // in place of the frame's empty client area
    // The options as "Kelo.INI" set them.
    document.SetLoggingOptions(*m_frame->GetLoggingFlags());
    return true;
}

void AppMainFrame::ConnectView(CPNDoc& document, CPNView& view)
{
    CMainFrame* frame = m_frame.get();
    CPNDoc* doc = &document;
    CPNView* shown = &view;
    frame->SetAdministratorCheck([doc] { return doc->IsAdministrator(); });
    doc->SetLayerTabBar(frame->GetLayerTabBar());
    frame->SetLayerSelectHandler([doc, shown](int number) {
        doc->GetLayerList().SelectLayer(number, true);
        // The view shows the layer the document has just selected.
        shown->ShowActiveLayer();
    });
    view.SetLayerTabsHook([doc] { doc->FillLayerTabs(); });
    view.SetLayerAdministrationHook([doc](CPNView& shown) {
        CLayerAdministrationDlg dialog(&shown, doc->GetHostinfoTable());
        dialog.exec();
    });

    view.GetContextMenu().SetLayerSelectionHook([doc](CPNView& shown) {
        CLayerSelectionDlg dialog(doc, &shown, &shown);
        return dialog.exec() == QDialog::Accepted;
    });

    view.SetSaveUserControlHook([](CPNView& shown, std::string& name, std::string& category) {
        CSaveUserControlDlg dialog(&shown);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        name = dialog.GetName();
        category = dialog.GetCategoryFolder();
        return true;
    });

    LoginFrame login;
    login.showUserName = [frame] { return frame->GetShowUserName() != FALSE; };
    login.hideBars = [frame](bool menuToo) { frame->HideDesignBars(menuToo); };
    login.restoreBars = [frame](bool administrator) { frame->RestoreDesignBars(administrator); };
    // Queued, like a posted Exit; the closed frame ends the program.
    login.exitProgram = [frame] { QMetaObject::invokeMethod(frame, [frame] { frame->close(); }, Qt::QueuedConnection); };
    // The handler is looked up at each call, so SetLoginPromptHandler may come after ConnectView.
    login.promptShown = [this] {
        if (m_loginPrompt)
            m_loginPrompt();
    };
    // Until a project's first login is over nobody is logged in, though its table names a user.
    auto firstLoginDone = std::make_shared<bool>(false);
    // Called before login is moved into the login hook below, so the idle logout gets its own
    // copy.
    m_idleLogout = MakeIdleLogout(document, view, login, firstLoginDone);
    view.SetLoginHook([hook = MakeLoginHook(document, std::move(login)), firstLoginDone](CPNView& shown) {
        *firstLoginDone = false;
        *firstLoginDone = hook(shown);
        return *firstLoginDone;
    });
    view.GetCommands().SetLoginDialog([doc, shown, frame] {
        CEnterPasswordDlg dialog(shown, *doc, frame->GetShowUserName() != FALSE);
        return dialog.exec() == QDialog::Accepted;
    });
    // The account name is read once, when the view is connected.
    frame->SetUserPaneSource([doc, account = CMachineInfo::Current().GetUserName()] {
        return UserPaneText(doc->GetUserTable().GetCurrentUserName(), account);
    });
}

std::unique_ptr<CIdleLogoutWatch> AppMainFrame::MakeIdleLogout(CPNDoc& document, CPNView& view,
                                                               const LoginFrame& login,
                                                               std::shared_ptr<const bool> firstLoginDone)
{
    const int minutes = CIdleLogout::ReadMinutes();
    CPNDoc* doc = &document;
    CPNView* shown = &view;
    // The idle logout applies only after a first login and when IdleLogoutApplies agrees.
    auto someoneToLogOut = [doc, firstLoginDone] { return *firstLoginDone && IdleLogoutApplies(*doc); };
    // As the Logout command.
    auto logout = [doc, shown, login] {
        CViewCommands& commands = shown->GetCommands();
        commands.Logout(viewcommands::LogoutVariant::Command, [doc, &commands, &login] {
            return LoginAfterIdleLogout(*doc, login, commands.GetLoginDialog());
        });
    };
    return std::make_unique<CIdleLogoutWatch>(minutes, std::move(someoneToLogOut), std::move(logout));
}

void AppMainFrame::SetClosedHandler(std::function<void()> handler)
{
    m_frame->SetClosedHandler(std::move(handler));
}

void AppMainFrame::ConnectLogPane(QPlainTextEdit* logPane) const
{
    if (!logPane)
        return;
    // The log pane takes the status bar's font.
    logPane->setFont(m_frame->statusBar()->font());
    m_frame->SetLogPane(logPane);
}

void AppMainFrame::Destroy()
{
    m_idleLogout.reset();  // no logout while the page is emptied
    m_frame->OnDestroy();
}
