#pragma once
// The program's main window: menus, the two tool bars, the status bar, the tray icon, the
// places of the layer tab bar and the object bar, the idle timer of the document, the remote
// services (telnet console, UDP service, FTP server), the event logger and the settings file
// "Kelo.INI". It can be built without a view and without a document.

#include "CDocumentFrame.h"
#include "CEventLogger.h"
#include "FtpServer.h"
#include "DocumentConsoleProject.h"
#include "SshContext.h"
#include "WebContext.h"
#include "TelnetContext.h"
#include "UdpServer.h"
#include "CBoardLibrary.h"
#include "CCmdUI.h"
#include "FrameHelpers.h"
#include "ObjectWindow.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDocumentHost;
class CLayerTabBar;
class CObjectBar;
class CPNViewPanelPage;
class HOSTINFO;
class PanelStage;
class QDockWidget;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSystemTrayIcon;
class QToolBar;

class CMainFrame : public QMainWindow, public CObjectWindow, public CDocumentFrame {
public:
    // Logging options, bits of the logging set.
    enum LogOption { LOG_USERCHANGE = 0, LOG_ONLINE = 1, LOG_PROJECTCHANGE = 2, LOG_APPLICATIONSTART = 3 };
    // What the shut-down has just done, in its order (for observers).
    enum class ShutdownStep { TelnetStopped, UdpStopped, FtpStopped, SettingsWritten, BoardClosed };

    using COMMANDHANDLER = std::function<bool(UINT id)>;    // true when it ran the command
    using UPDATEHANDLER = std::function<bool(CCmdUI& ui)>;  // true when it has the command
    using HELPOPENER = std::function<bool(const std::string& fsPath, int showMode)>;

    // The settings file, in the program folder.
    static constexpr const char* SETTINGS_FILE = "Kelo.INI";

    // `embedded`: the panel mode (no splitter, board, full-screen mode 1).
    explicit CMainFrame(bool embedded = false,
                        std::chrono::milliseconds logWriteInterval = CEventLogger::DEFAULT_WRITE_INTERVAL);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Builds the window, reads "Kelo.INI", starts the timer and the services; 0, or -1 on failure.
    int OnCreate();
    // Stops the services, writes "Kelo.INI", closes the board; runs once (also from the
    // destructor and when the window is closed).
    void OnDestroy();
    bool IsCreated() const { return m_created; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // One line of "Kelo.INI": 1 handled (or not implemented), 0 refused.
    LRESULT OnLoadKeyword(WPARAM loadCode, const char* line);
    void SaveSettings() override;
    void OnTimer(int id);
    void OnTrayNotify(UINT id, UINT mouseMessage);
    // The tray's popup "Taskbar" with "Close Application"; owned by the frame.
    QMenu* BuildTrayMenu();

    // ---- commands ----
    void OnCommand(UINT id);
    // The one update function: the frame's own commands, then the handler's.
    void UpdateCommandUI(CCmdUI& ui);
    // Applies the update function to every menu and tool-bar action.
    void UpdateCommandStates();
    // Applies it to the tool-bar buttons, as every idle tick does: they follow states that change
    // without a command of the frame (a project opened by the console, a keyword's change).
    void UpdateToolBarStates();
    // Updates one popup; items with item data stay enabled.
    void OnInitMenuPopup(QMenu* popup);
    void OnObjectBar();
    void OnSettings();
    void OnHelpFinder();
    void OnQuickStartGuide();
    // The help files, as file-system paths; empty when missing.
    std::string HelpFilePath() const;
    std::string QuickStartFilePath() const;

    // ---- links to the document, set by its owner ----
    // The root learns of this frame through it (and forgets it when either goes).
    void SetRootObject(CDocumentHost* root);
    // Commands the frame does not run itself; without an update handler each of them is enabled
    // while a command handler is set.
    void SetCommandHandler(COMMANDHANDLER handler) { m_commandHandler = std::move(handler); }
    void SetUpdateHandler(UPDATEHANDLER handler) { m_updateHandler = std::move(handler); }
    void SetIdleHandler(std::function<void()> handler) { m_idleHandler = std::move(handler); }
    void SetStoreLastProjectHandler(std::function<void(BOOL)> handler) { m_storeLastProject = std::move(handler); }
    void SetShowErrorsHandler(std::function<void()> handler) { m_showErrors = std::move(handler); }
    void SetAdministratorCheck(std::function<bool()> check) { m_isAdministrator = std::move(check); }
    void SetHelpOpener(HELPOPENER opener) { m_helpOpener = std::move(opener); }
    void SetProgramVersion(const std::string& version) { m_programVersion = version; }
    void SetBoardLibrary(std::unique_ptr<CBoardLibrary> board) { m_board = std::move(board); }
    // Null until a library is set or the panel mode's start-up made one.
    CBoardLibrary* GetBoardLibrary() const override { return m_board.get(); }
    // Called when a close was accepted and the frame has stopped its services.
    void SetClosedHandler(std::function<void()> handler) { m_closed = std::move(handler); }
    void SetShutdownObserver(std::function<void(ShutdownStep)> observer) { m_shutdownObserver = std::move(observer); }
    // The size that window rectangles are clamped to; empty = all screens together.
    void SetVirtualScreenSize(QSize size) { m_virtualScreen = size; }
    QSize VirtualScreenSize() const;
    HOSTINFO* GetDocHostinfo() const;

    // ---- bars ----
    QStatusBar* GetStatusBar() const { return statusBar(); }
    QToolBar* GetToolBar() const { return m_wndReBar1; }
    QToolBar* GetReBar2() const { return m_wndReBar2; }
    QToolBar* GetToolBar1() const { return m_wndToolBar1; }
    QToolBar* GetToolBar2() const { return m_wndToolBar2; }
    CLayerTabBar* GetLayerTabBar() const { return m_wndLayerTabs; }
    // Selects the first tab whose layer has this number; FALSE when no tab has it.
    BOOL SelectLayerTab(int number);
    // The user picked a tab: the document selects that layer (running its lines) and the view
    // shows it.
    void SetLayerSelectHandler(std::function<void(int number)> handler) { m_layerSelected = std::move(handler); }
    // While nobody is logged in: the object bar and, for the login dialog, the menu bar go;
    // what was hidden is noted.
    void HideDesignBars(bool menuToo);
    // After a login: the noted menu bar comes back for an administrator only, the noted object
    // bar for an administrator.
    void RestoreDesignBars(bool administrator);
    CObjectBar* GetObjectBar() const { return m_wndObjectBar; }
    QSystemTrayIcon* GetTrayIcon() const { return m_trayIcon.get(); }
    void ShowOnlineState(BOOL online);
    void SetUserPaneText(const QString& text);
    // The text of the user pane, asked on every idle tick; without it the pane keeps its text.
    void SetUserPaneSource(std::function<std::string()> source) { m_userPaneSource = std::move(source); }

    // ---- full screen: 0 off, 1 only in the panel mode, 2 always ----
    void SetFullScreen(int mode);
    // Height of the log pane below the view; nothing to set without the splitter (embedded).
    void SetLogViewHeight(int height) override;
    int GetLogViewHeight() const override;
    bool IsFullScreen() const override { return m_bFullScreen; }

    // ---- services and logger ----
    TelnetContext& GetTelnetContext() { return m_telnet; }
    SshContext& GetSshContext() { return m_ssh; }
    WebContext& GetWebContext() { return m_web; }
    UdpServerContext& GetUdpContext() { return m_udp; }
    FtpServerContext& GetFtpContext() { return m_ftp; }
    CEventLogger* GetEventLogger() override { return &m_eventLogger; }

    // ---- what the document asks of the frame ----
    HWND GetFrameWindow() override { return this; }
    KeloMenu GetMainMenu() override;
    void SetStatusText(const char* text) override;
    void SetProgress(const char* label, int percent) override;
    void HideProgress() override;
    bool IsToolBarVisible() const override;
    void ShowToolBar(bool visible) override;
    std::unique_ptr<CTextFileWindow> CreateTextFileWindow(FILE* file) override;
    void OnRootDestroyed() override { m_root = nullptr; }
    void OnOnlineChanged(bool online) override { ShowOnlineState(online); }
    void OnProjectStarting() override;
    // The text of the log pane, emptied for each new or opened project.
    void SetLogPane(QPlainTextEdit* text);
    int GetEventLogFileSize() const { return m_eventLogger.GetFileSize(); }
    void SetEventLogFileSize(int bytes) { m_eventLogger.SetFileSize(bytes); }
    int GetEventLogPeriod() const { return m_eventLogger.GetPeriod(); }
    bool GetEventLogJournal() const { return m_eventLogger.GetJournal(); }
    void SetEventLogJournal(bool on) { m_eventLogger.SetJournal(on); }
    void SetEventLogPeriod(int days) { m_eventLogger.SetPeriod(days); }
    std::string GetEventLogFilter() const { return m_eventLogger.GetFilterText(); }
    void SetEventLogFilter(const char* text) { m_eventLogger.SetFilterText(text); }
    std::string GetEventLogFile() const { return m_eventLogger.GetRelativeFileName(); }
    void SetEventLogFile(const char* name) { m_eventLogger.SetFile(name); }

    // ---- settings ----
    BOOL GetLogOption(int n) const;
    uint32_t* GetLoggingFlags() { return &m_logging; }  // a bit set: bit n = logging option n
    // Changes the logging options while the program runs (the settings dialog) and hands them on.
    void SetLoggingFlags(uint32_t bits);
    void SetLoggingHandler(std::function<void(uint32_t bits)> handler) { m_loggingChanged = std::move(handler); }
    BOOL GetShowUserName() const { return m_bShowUserName; }
    void SetShowUserName(BOOL on) { m_bShowUserName = on ? TRUE : FALSE; }
    BOOL GetStartWithLastProject() const { return m_bStartWithLastProject; }
    void SetStartWithLastProject(BOOL on);
    BOOL GetFtp() const { return m_bFtp; }
    void SetFtp(BOOL on) { m_bFtp = on ? TRUE : FALSE; }
    uint16_t GetLanguage() const { return m_wLanguage; }
    void SetLanguage(uint16_t language) { m_wLanguage = language; }
    const std::string& GetLastLoadedProject() const { return m_strLastLoadedProject; }
    void SetLastLoadedProject(const std::string& path) { m_strLastLoadedProject = path; }
    // "x,y,wxh" of the window, empty while it is maximised. A window never shown (a headless
    // run) has no placement of its own: it gives back the text it was placed with.
    std::string GetHostRectText() const;
    // Places the window (clamped to the virtual screen), or maximises it when the text holds no
    // rectangle.
    void SetHostRect(const char* text);
    bool IsEmbedded() const { return m_embedded; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateBars();
    void CreateObjectBar();
    void CreateLayerTabBar();
    void OnLayerTabChange();
    void ReadSettings();
    void PlaceMaximised();
    void SaveObjectBarWidth() const;
    void EmbeddedStartUp();
    void CloseBoard();
    void StartServices();
    void StartSshConsole(const SshSettings& settings);
    void StartWebDoor();
    PanelStage* PanelStageForWeb();
    void StopServices();
    void Notify(ShutdownStep step);
    void OpenHelp(const std::string& fsPath, int showMode);
    QList<QAction*> AllCommandActions() const;
    QList<QAction*> ToolBarActions() const;
    void UpdateAction(QAction* action);
    static void ApplyCommandState(QAction* action, const CCmdUI& ui, bool inserted);
    bool IsFrameCommand(UINT id) const;
    void EnterFullScreen();
    // The pane below the view in the splitter; none on the embedded system.
    QWidget* LogPane() const;
    void LeaveFullScreen();

    const bool m_embedded;
    int m_bFullScreen = 0;
    QByteArray m_wpPrev;  // the placement before full screen
    Qt::WindowStates m_prevState;
    CDocumentHost* m_root = nullptr;
    uint16_t m_wLanguage = 0;
    BOOL m_bFtp = FALSE;
    DocumentConsoleProject m_consoleProject{m_root};  // outlives the console, declared before it
    // The one guess budget and session bounds of every password door.
    std::shared_ptr<PasswordDoorGuard> m_doorGuard = std::make_shared<PasswordDoorGuard>();
    TelnetContext m_telnet;
    SshContext m_ssh;
    // The browser panels of the web door: made with its first start, and kept (the door's tasks
    // reach them on this thread) until the frame goes, after the door stopped.
    std::unique_ptr<CPNViewPanelPage> m_panelPage;
    std::unique_ptr<PanelStage> m_panelStage;
    WebContext m_web;
    UdpServerContext m_udp;
    FtpServerContext m_ftp;
    BOOL m_bShowUserName = FALSE;
    std::string m_strLastLoadedProject;
    BOOL m_bStartWithLastProject = FALSE;
    uint32_t m_logging = 0;
    CLayerTabBar* m_wndLayerTabs = nullptr;
    QToolBar* m_wndToolBar1 = nullptr;
    QToolBar* m_wndToolBar2 = nullptr;
    QToolBar* m_wndReBar1 = nullptr;
    QToolBar* m_wndReBar2 = nullptr;
    QLabel* m_userPane = nullptr;
    // The progress display over the first pane, and the message it covers.
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QString m_messageUnderProgress;
    CObjectBar* m_wndObjectBar = nullptr;
    std::unique_ptr<QMenu> m_trayMenu;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    CEventLogger m_eventLogger;
    std::unique_ptr<CBoardLibrary> m_board;

    // Kept across a full-screen period.
    bool m_menuSaved = false;
    bool m_reBar1WasVisible = false;
    bool m_objectBarWasVisible = false;
    bool m_logPaneWasVisible = false;
    QPointer<QPlainTextEdit> m_logText;
    // Hidden for a login.
    bool m_loginHidMenu = false;
    bool m_loginHidObjectBar = false;

    QBasicTimer m_idleTimer;
    bool m_created = false;
    bool m_destroyed = false;
    QSize m_virtualScreen;
    bool m_everShown = false;
    std::string m_hostRectRead;  // the placement as "Kelo.INI" gave it
    bool m_hostRectGiven = false;  // "Kelo.INI" had a hostrect line
    std::string m_programVersion;
    COMMANDHANDLER m_commandHandler;
    UPDATEHANDLER m_updateHandler;
    std::function<void()> m_idleHandler;
    std::function<void(int)> m_layerSelected;
    std::function<void(BOOL)> m_storeLastProject;
    std::function<void()> m_showErrors;
    std::function<bool()> m_isAdministrator;
    HELPOPENER m_helpOpener;
    std::function<void(ShutdownStep)> m_shutdownObserver;
    std::function<void()> m_closed;
    std::function<void(uint32_t)> m_loggingChanged;
    std::function<std::string()> m_userPaneSource;
};

// The one main frame, set by its constructor.
extern CMainFrame* g_pMainFrame;
