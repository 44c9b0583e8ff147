#pragma once
// The project document: the root object together with what a project holds besides its objects
// (users, layers, the automation lists, the calendar scheduler and the lock of the macro queue),
// the project's lifecycle (new, open, save, close) and the idle tick. A project's working state
// is the folder "Temp" below the program folder; on disk a project is an archive of it.

#include "CBoundedRead.h"
#include "CDocumentHost.h"
#include "CIdleTick.h"
#include "CLayerList.h"
#include "CUserTable.h"
#include "CSettingsProfile.h"
#include "FileHelpers.h"

#include "CLayerTabs.h"

#include "Condition.h"
#include "FileStamp.h"
#include "MacroRecord.h"
#include "ObjectWindow.h"
#include "SchedulerContext.h"
#include "TempFileStamp.h"
#include "TextFileLines.h"
#include "Trigger.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class CEventLogger;
class CInterpreter;
class CProjectReader;
class CTextFileWindow;
class QObject;

class CPNDoc : public CDocumentHost {
public:
    static constexpr const char* MACRO_FILE = "macro.asc";
    static constexpr const char* CONDITION_FILE = "condition.asc";
    static constexpr const char* TRIGGER_FILE = "trigger.asc";
    static constexpr const char* MAIN_FILE = "main.pn";
    static constexpr const char* USER_FILE = "mainp.pn";
    static constexpr const char* ARCHIVE_COMMENT = "ARCHIV";
    static constexpr const char* DEFAULT_PROJECT = "Default.pn";
    static constexpr const char* SPOOL_FOLDER = "Spool";
    static constexpr const char* SETTINGS = CSettingsProfile::SECTION;
    // The settings value that names the recovery copy until the next start has reported it.
    static constexpr const char* RECOVERY_COPY = "RecoveryCopy";
    // The settings value that tells when the newest recovery copy a start named was written
    // (nanoseconds since the epoch): copies found on the disk are named when they are newer.
    static constexpr const char* RECOVERY_COPY_NAMED = "RecoveryCopyNamed";

    CPNDoc();
    ~CPNDoc();  // stops the scheduler before the lists and the lock go
    CPNDoc(const CPNDoc&) = delete;
    CPNDoc& operator=(const CPNDoc&) = delete;

    // An object that leaves the tree: the document stops owning it (the interpreter deletes
    // itself when a destroy line reaches it).
    long OnSystem(UINT code, long param) override;

    // ---- lifecycle ----
    BOOL OnNewDocument();
    BOOL OnOpenDocument(const char* path);
    BOOL OnSaveDocument(const char* path);
    // Saves under the current path (SaveAs when there is none).
    BOOL DoFileSave();
    BOOL SaveAs(const char* name);
    // The save prompt; FALSE = cancelled.
    BOOL SaveModified();
    void OnCloseDocument();
    void DeleteContents();
    // The path name, except that a project keeps the file it was last saved to.
    void SetPathName(const std::string& path);
    const std::string& GetPathName() const { return m_pathName; }
    const std::string& GetSavedPath() const { return m_savedPath; }
    // The keyword projectfile: a path whose folder does not exist here is refused.
    bool SetSavedPath(const std::string& path);
    BOOL IsModified() const { return m_bModifiedDoc; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModifiedDoc = modified; }
    // Writes "LastProject": the path name when `store`, else empty.
    void StoreLastProject(bool store);
    bool IsLoading() const { return m_bLoading; }

    // ---- the recovery copy a stop signal writes ----
    // Beside the project as "<title>.recovery.pn"; in "Projects" for a project without a folder
    // of its own (never saved, or in Temp). Never the project's own file.
    std::string GetRecoveryCopyPath() const;
    // Writes unsaved changes to the recovery copy without asking; the project keeps its file,
    // path name, "LastProject" and modified state. When the copy's name can not be written
    // (something else stands there, or its folder takes no file), the copy goes under a name of
    // its own beside it, and failing that in the program folder. The settings remember the copy
    // for the next start. The copy's path; empty when nothing was unsaved or no copy could be
    // written.
    std::string SaveRecoveryCopy();
    // Names in the trace window, once each, the recovery copies of earlier runs: the one the
    // settings remember, and those the settings may have missed, found beside the project, in
    // "Projects" and in the program folder.
    void ReportRecoveryCopy();

    // ---- readers (1 read to the end, -1 not this kind, -2 damaged) ----
    int LoadTextFile(const std::string& path);
    int LoadTextFrom(int fd, const std::string& path, const CBoundedRead::Source& source = {});
    int LoadZipStream(const std::string& path);
    int LoadBz2Stream(const std::string& path);
    // Hands the "password=" lines of the user archive to the root.
    void ReadUsers();
    // At each project open: a console that asks for a login while an administrator has no password.
    void WarnOfOpenConsole();
    // Empties the selection of the view that shows the project.
    void ClearViewSelection();

    // ---- users and layers ----
    CUserTable& GetUserTable() { return m_users; }
    CLayerList& GetLayerList() { return m_layers; }
    bool IsAdministrator() const { return m_users.IsAdministrator(); }
    // A layer with the lowest free number, active, with its tab selected; null when all 32 are
    // used.
    LAYERENTRY* NewLayer();
    // Deletes the layer of the current tab; refused with a message while only one tab is left.
    // Afterwards no layer is active.
    void DeleteLayer();
    // One tab per layer that the current user may see, in list order; the active layer's tab
    // is selected. Without a current user no tab is made and no layer stays active.
    void FillLayerTabs();
    void ClearLayerTabs();
    int GetLayerCount() const;
    // The main frame's tab bar (none in tests without a frame).
    // The tabs that show the layers; they unregister when they go.
    void SetLayerTabBar(CLayerTabs* tabs);
    CLayerTabs* GetLayerTabBar() const { return m_layerTabs; }

    // ---- commands ----
    // Open: the online question, then the open dialog in "Projects"; the chosen file, empty
    // when cancelled.
    std::string AskOpenFileName();
    // Save and Save As; a project without a path name, or one that lives in "Temp", is offered
    // "Projects" as its folder.
    BOOL OnFileSave();
    BOOL OnFileSaveAs();
    std::string GetSaveFolder() const;
    // Opens the path name again after the online question and the save prompt (Cancel at
    // either stops it); true when the project was read again.
    bool OnFileReload();
    bool CanReload() const { return !m_pathName.empty(); }
    // Shows the frame's main tool bar when hidden, else hides it.
    void OnViewToolbar();
    bool IsToolBarVisible() const;
    // Shows the tool window of a tool command; false for any other id.
    bool OnToolWindowCommand(UINT id);

    // ---- placement ----
    // Pushes `rect` of a moved object out of the objects it overlaps on the active layer and
    // keeps it on the page; with `shift` drawn objects push instead of controls. Always TRUE.
    BOOL AdjustObjectRect(HOSTINFO* moved, RECT& rect, bool shift);

    // ---- the "Errors" window ----
    // Opens it with the temporary log file unless it is open.
    void ShowTextFileWindow();
    bool HasTextFileWindow() const;
    FILE* GetLogFile() const { return m_logFile.get(); }

    // ---- menu entries inserted by keyword lines ----
    // Runs the command line of the entry with this id; false when no entry has it.
    bool OnInsertedMenuCommand(UINT id);

    // ---- idle tick ----
    // One tick; the application calls it every 20 ms.
    void ProcessIdle();
    // Reloads the macro list when "macro.asc" changed, then runs every queued macro.
    void ProcessMacros();
    // Reads conditions and triggers again when "condition.asc" changed.
    void ReloadConditions();
    // Reads the triggers again when "trigger.asc" changed (nothing evaluated in that tick);
    // otherwise queues the macro of every trigger whose condition changed.
    void EvaluateTriggers();
    // Empties the lists and forgets the file stamps, so the next tick reads all three files.
    void ResetAutomation();
    const CIdleTick& GetIdleTick() const { return m_idle; }

    // ---- what the application connects ----
    void SetEventLogger(CEventLogger* logger) { m_pLogger = logger; }
    // Bit 0 login/logout, 1 online, 2 project change, 3 start.
    void SetLoggingOptions(uint32_t bits) { m_loggingBits = bits; }
    // The current user logged in or out: an event-log entry when the login option (bit 0) is on.
    void LogUserChange(bool loggedIn);
    // The millisecond tick count of the idle tick (tests); an empty function restores the clock.
    static void SetTickSource(std::function<uint32_t()> source);
    // The process's CPU time in 100-ns units (tests); empty restores getrusage.
    static void SetCpuTimeSource(std::function<uint64_t()> source);
    // The program's version text ("V 1.0.0"), written first into every main file.
    static void SetProgramVersion(const std::string& version);
    static const std::string& GetProgramVersionText();
    // How a failed open asks for a new project; by default a queued OnNewDocument, which does
    // nothing when the document has users again by then.
    void SetNewProjectRequest(std::function<void()> request) { m_requestNewProject = std::move(request); }
    // How `load=` has a newly opened project shown (the frame's first update of the view).
    void SetShowProjectRequest(std::function<void()> request) { m_requestShowProject = std::move(request); }
    void ShowProject() const
    {
        if (m_requestShowProject)
            m_requestShowProject();
    }
    // How `update=start` opens the Update Mode dialog; the opener keeps at most one open.
    void SetUpdateModeOpener(std::function<void()> opener) { m_openUpdateMode = std::move(opener); }
    // False when the program has no Update Mode dialog.
    bool OpenUpdateMode() const
    {
        if (!m_openUpdateMode)
            return false;
        m_openUpdateMode();
        return true;
    }
    // How `showinterpreterdialog` opens a configuration dialog of the interpreter, a new one each
    // time; false when the program has none.
    void SetInterpreterDialogOpener(std::function<void(CInterpreter&)> opener)
    {
        m_openInterpreterDialog = std::move(opener);
    }
    bool OpenInterpreterDialog(CInterpreter& interpreter) const
    {
        if (!m_openInterpreterDialog)
            return false;
        m_openInterpreterDialog(interpreter);
        return true;
    }
    // How `parameterdlg` opens a functions-and-connections dialog (a new one every time), and how
    // the open ones are closed when the document's contents go.
    void SetParameterDialogOpener(std::function<void()> open, std::function<void()> closeAll)
    {
        m_openParameterDialog = std::move(open);
        m_closeParameterDialogs = std::move(closeAll);
    }
    // False when the program has no such dialog.
    bool OpenParameterDialog() const
    {
        if (!m_openParameterDialog)
            return false;
        m_openParameterDialog();
        return true;
    }
    // Called when a new or opened project is about to replace the current one (the log pane
    // is cleared for it).
    // Whether opening and saving remember the project as "LastProject" (the frame's option).
    void SetStartWithLastProject(std::function<bool()> option) { m_startWithLastProject = std::move(option); }
    // Refreshes the board's watchdog (every 2 minutes); none without a board.
    void SetWatchdogRefresh(std::function<void()> refresh) { m_watchdogRefresh = std::move(refresh); }
    // Tells that the window thread makes progress: on every idle tick and, while a project loads
    // (the idle tick waits then), on the reading's progress. Apart from the board's watchdog.
    void SetAliveSignal(std::function<void()> alive) { m_alive = std::move(alive); }

    SchedulerContext& GetSchedulerContext() { return m_scheduler; }
    const MacroList& GetMacroList() const { return m_macroList; }
    const ConditionList& GetConditionList() const { return m_conditionList; }
    const TriggerList& GetTriggerList() const { return m_triggerList; }
    // Makes a document's own root window, its window until another (the workspace view) takes that
    // place: the layer above sets it at start. Without one a document has no window of its own.
    using RootWindowFactory = std::function<std::unique_ptr<CObjectWindow>(HOSTINFO* root, WINDOWPROC proc)>;
    static void SetRootWindowFactory(RootWindowFactory factory);
    CObjectWindow* GetRootWindow() const { return m_rootWindow.get(); }
    // Another window (the workspace view) becomes the root's window; the document's own stand-in
    // window goes. The caller keeps `window` alive while the document uses it.
    void SetRootWindow(HWND window);

private:
    struct InterpreterDeleter {
        void operator()(CInterpreter* interpreter) const;
    };

    void CreateTempLogFile();
    void RebuildCatalogues();
    void InitEnvironment();
    void AddModuleMenuItems();
    void CreateInterpreter();
    void RunInterpreter();
    bool WriteMainFile();
    bool WriteUsers();
    int Read(const std::function<int(const CProjectReader&)>& load);
    int ReadText(const std::function<int(const CProjectReader&)>& load);
    void SetStatus(const char* text) const;
    bool FailOpen(const std::string& path);
    bool ReadProjectFile(const std::string& path);
    void PrepareTempFolder();
    void ClearObjectModifiedFlags();
    bool FoldObjectModifiedFlags();
    void ProcessSpool();
    void RunMacro(const MacroQueueEntry& entry);
    void UpdateTextFileWindow();
    bool ConfirmCloseWhileOnline() const;
    bool IsSavedToProjects() const;

    MacroList m_macroList;
    ConditionList m_conditionList;
    TriggerList m_triggerList;  // points into m_conditionList
    TextFileLines m_automationText;  // the last condition or trigger file read; its memory is used again
    std::mutex m_macroQueueLock;
    SchedulerContext m_scheduler{m_macroQueueLock};
    // Stamps of the files when they were last read, and their current ones.
    FileStamp m_macroStamp;
    FileStamp m_conditionStamp;
    FileStamp m_triggerStamp;
    TempFileStamp m_macroFile{MACRO_FILE};
    TempFileStamp m_conditionFile{CONDITION_FILE};
    TempFileStamp m_triggerFile{TRIGGER_FILE};

    CUserTable m_users;
    CLayerList m_layers;
    CLayerTabs* m_layerTabs = nullptr;
    CIdleTick m_idle;
    std::set<std::string> m_failedSpool;  // spool files that could neither be deleted nor renamed

    std::string m_pathName;
    std::string m_savedPath;
    BOOL m_bModifiedDoc = FALSE;
    bool m_bLoading = false;
    int m_nCheckForMainPn = 0;

    FilePtr m_logFile;
    std::unique_ptr<CTextFileWindow> m_textFileWindow;  // the "Errors" window, goes before the log file
    std::unique_ptr<CObjectWindow> m_rootWindow;
    std::unique_ptr<QObject> m_queueContext;  // queued calls die with the document
    std::unique_ptr<CInterpreter, InterpreterDeleter> m_interpreter;

    CEventLogger* m_pLogger = nullptr;
    uint32_t m_loggingBits = 0;
    std::function<void()> m_requestNewProject;
    std::function<void()> m_requestShowProject;
    std::function<void()> m_openUpdateMode;
    std::function<void(CInterpreter&)> m_openInterpreterDialog;
    std::function<void()> m_openParameterDialog;
    std::function<void()> m_closeParameterDialogs;
    std::function<bool()> m_startWithLastProject;
    std::function<void()> m_watchdogRefresh;
    std::function<void()> m_alive;
};
