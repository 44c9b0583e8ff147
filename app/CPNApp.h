#pragma once
// The application object: start-up (splash window, single instance, settings profile, plug-in
// modules, the document, the main frame with the workspace view, the first project) and
// shut-down.

#include "CServiceNotifier.h"
#include "CommandLine.h"
#include "ProgramVersion.h"
#include "SystemMode.h"
#include "wintypes.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct CCmdUI;
class AppMainFrame;
class CLogView;
class CPNDoc;
class CPNView;
class CSingleInstance;
class CSplashScreenEx;
class QWidget;

class CPNApp {
public:
    static constexpr const char* ALREADY_RUNNING = "One Instance of Kelo-Net already running!";

    CPNApp();
    ~CPNApp();  // runs ExitInstance when start-up ran and it was not called
    CPNApp(const CPNApp&) = delete;
    CPNApp& operator=(const CPNApp&) = delete;

    // The start-up sequence; FALSE ends the program (a second instance, no project at all).
    BOOL InitInstance(const CommandLine& commandLine);
    // Shows the main frame (not on a headless platform) and runs the event loop until it is
    // quit; returns its exit code. The frame's timer drives the document's idle tick.
    int Run();
    // Stops the frame's services, closes the project, destroys the frame and the document and
    // cleans the framework up (last framework call).
    int ExitInstance();
    // Ends the program at once, from any point of its life (a stop signal, the frame closed):
    // every modal dialog (the start-up login too) is rejected, a running event loop quits and
    // a Run not yet begun returns without running one. Harmless when repeated.
    void Quit();
    bool IsQuitRequested() const { return m_quitRequested; }
    // A stop signal (SIGTERM, SIGINT): nobody may be there to answer the save prompt, so unsaved
    // changes go to the document's recovery copy instead and the program quits without asking.
    void StopOnSignal();

    // Every open request passes here: the new-project template "Default.pn" is never opened.
    CPNDoc* OpenDocumentFile(const char* path);
    // A new project from "Default.pn"; FALSE when that fails.
    BOOL OnFileNew();

    CPNDoc* GetDocument() { return m_document.get(); }
    // The main window, and the visible part of the workspace (both null before start-up).
    QWidget* GetMainWindow() const;
    QWidget* GetViewArea() const;
    int GetModuleCount() const { return m_moduleCount; }
    // Where each remote service listens, or why it does not; one line each.
    std::vector<std::string> GetServiceReport() const;
    // The same lines in the log pane, which a headless start (and KELONET_TRACE=1) also writes to
    // the standard error; then the table of the network doors (as `--doors` prints it) in the log
    // pane and on the standard error.
    void ReportServices() const;
    // The start is over: the service manager hears it, and the status line from then on.
    void ReportReady();
    bool IsHeadless() const;

    // Start-up progress (10 ... 100, 60, 90), also shown by the splash window.
    void SetProgressHook(std::function<void(int percent)> hook) { m_progress = std::move(hook); }

    // True when `path` names "Default.pn" of the program folder, in any letter case.
    static bool IsDefaultProject(const std::string& path);

private:
    void Progress(int percent);
    void LoadModules();
    std::string StartupProject(const CommandLine& commandLine) const;
    BOOL OpenStartupProject(const std::string& file);
    void ShowSplash();
    void HideSplash();
    void CreateMainFrame(bool embedded);
    QWidget* CreateClientArea(bool embedded);
    bool OnCommand(UINT id);
    bool OnUpdateCommand(CCmdUI& ui) const;
    void OnFileOpen();
    void OnPasswords();
    void InitialUpdate();
    void WarnWithoutAdministratorPassword() const;

    std::unique_ptr<CServiceNotifier> m_serviceNotifier = CServiceNotifier::FromEnvironment();
    std::unique_ptr<CSingleInstance> m_instance;
    std::unique_ptr<CPNDoc> m_document;
    std::unique_ptr<AppMainFrame> m_frame;
    CPNView* m_view = nullptr;     // owned by the frame's client area
    CLogView* m_logView = nullptr;  // likewise; none on the embedded system
    QWidget* m_clientArea = nullptr;  // owned by the frame once it is created
    QPointer<CSplashScreenEx> m_splash;  // deletes itself when hidden
    std::function<void(int)> m_progress;
    int m_moduleCount = 0;
    std::string m_commandLineDisplay;  // Qt's display options of the command line, for the doors' table
    bool m_started = false;  // modules were loaded: ExitInstance has work to do
    bool m_quitRequested = false;
    bool m_readyReported = false;  // READY=1 sent and the status timer running
    bool m_stopSignalled = false;  // the save prompt is skipped from then on
};
