#pragma once
// The application object: start-up (single instance, settings profile, plug-in modules, the
// document and its first project), the idle tick, and shut-down.

#include "CommandLine.h"
#include "ProgramVersion.h"
#include "wintypes.h"

#include <functional>
#include <memory>
#include <string>

class CPNDoc;
class CSingleInstance;
class QTimer;

// Set once at start: the embedded panel mode (touch-panel behaviour) and the legacy OS flag
// that the discovery service reads (never set on this platform).
extern bool g_bXPEmbedded;
extern bool g_bVista;

class CPNApp {
public:
    static constexpr const char* ALREADY_RUNNING = "One Instance of Kelo-Net already running!";
    static constexpr int IDLE_INTERVAL_MS = 20;

    CPNApp();
    ~CPNApp();  // runs ExitInstance when start-up ran and it was not called
    CPNApp(const CPNApp&) = delete;
    CPNApp& operator=(const CPNApp&) = delete;

    // The start-up sequence; FALSE ends the program (a second instance, no project at all).
    BOOL InitInstance(const CommandLine& commandLine);
    BOOL InitInstance(int argc, char** argv);
    // Starts the idle tick and runs the event loop until it is quit; returns its exit code.
    int Run();
    // Closes the project, frees the document and cleans the framework up (last framework call).
    int ExitInstance();

    // Every open request passes here: the new-project template "Default.pn" is never opened.
    CPNDoc* OpenDocumentFile(const char* path);
    // A new project from "Default.pn"; FALSE when that fails.
    BOOL OnFileNew();

    CPNDoc* GetDocument() { return m_document.get(); }
    int GetModuleCount() const { return m_moduleCount; }
    bool IsHeadless() const;

    // Start-up progress (10 ... 100, 60, 90) for the splash window the frame brings.
    void SetProgressHook(std::function<void(int percent)> hook) { m_progress = std::move(hook); }

    // True when `path` names "Default.pn" of the program folder, in any letter case.
    static bool IsDefaultProject(const std::string& path);

private:
    void Progress(int percent);
    void LoadModules();
    std::string StartupProject(const CommandLine& commandLine) const;
    BOOL OpenStartupProject(const std::string& file);
    void StartIdleTick();
    void ShowRootWindow();
    void WarnWithoutAdministratorPassword() const;

    std::unique_ptr<CSingleInstance> m_instance;
    std::unique_ptr<CPNDoc> m_document;
    std::unique_ptr<QTimer> m_idleTimer;
    std::function<void(int)> m_progress;
    int m_moduleCount = 0;
    bool m_started = false;  // modules were loaded: ExitInstance has work to do
};
