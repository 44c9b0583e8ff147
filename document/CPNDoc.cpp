/*
 * Runs the project document: the constructor wires the root object, layers, a private log file and
 * the callbacks the application may replace. New and open first empty the document through
 * DeleteContents, reset it with InitEnvironment, then feed project lines to the root through Read,
 * which drives a CProjectReader under a LoadCodeScope. ReadProjectFile chooses the format: a main
 * file in Temp or unpacked from an archive, then bzip2, then plain text. ProcessIdle runs the
 * spool folder, the macro, condition and trigger files and the watchdog through CIdleTick, but
 * never while m_bLoading is set. NewLayer, DeleteLayer and FillLayerTabs keep the layer list and
 * its tabs in step.
 */
#include "CPNDoc.h"

#include "CDocumentFrame.h"
#include "CDocumentView.h"
#include "CProjectArchive.h"
#include "CProjectReader.h"
#include "CStatusProgress.h"
#include "CTextFileWindow.h"
#include "InsertedMenuItems.h"
#include "PictureReader.h"
#include "PlainFile.h"
#include "RootWindowProc.h"
#include "UniqueFd.h"
#include "basalt.h"

#include "CEventLogger.h"
#include "CInterpreter.h"
#include "CMessageBox.h"
#include "CSettingsProfile.h"
#include "CConsoleAccounts.h"
#include "ConsoleLoginSetting.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Prefix of the message FailOpen shows; the quoted path is appended to it.
constexpr const char* CANT_OPEN = "Can't open ";
constexpr const char* LAYER_NOT_DELETABLE = "This Layer can not be deleted!";
// Shown by OnOpenDocument when a file read to its end defined no user; the contents are then
// dropped and a new project is requested.
constexpr const char* NO_USER = "No User defined!\nContinuing with NEW project        ";
// Asked by ConfirmCloseWhileOnline; only an IDYES answer lets another project replace an online
// one.
constexpr const char* STILL_ONLINE = "Your System is still ONLINE!\nDo you want to close your document anyway?";
// Status-bar texts of opening, reading and emptying a project.
constexpr const char* READING = "Reading ...";
// Set once opening has finished, whether it succeeded or failed.
constexpr const char* READY = "Ready";
// Text of the progress bar that each Read shows.
constexpr const char* LOADING = "Loading...";
// Text of the progress bar DeleteContents shows while objects are destroyed.
constexpr const char* FINISHING = "Finishing ...";

// InitEnvironment loads each of these menu files that exists under its mapped path, in this order;
// missing ones are skipped without a message.
const std::array<const char*, 4> MENU_FILES = {"Menu\\main_ostraa.pn", "Menu\\main_ostrab.pn",
                                               "Menu\\main_corvix.pn", "Menu\\main_test.pn"};

// Replacement tick clock shared by all documents and built on first use, so it can be set before
// any document exists; while it is empty ProcessIdle uses the monotonic tick count.
std::function<uint32_t()>& TickSource()
{
    static std::function<uint32_t()> source;
    return source;
}

// Replacement CPU-time clock shared by all documents; while it is empty ProcessIdle passes
// CIdleTick::ProcessCpuTime instead.
std::function<uint64_t()>& CpuTimeSource()
{
    static std::function<uint64_t()> source;
    return source;
}

// Version text for the whole program; it stays empty until SetProgramVersion is called.
std::string& ProgramVersion()
{
    static std::string version;
    return version;
}

// Factory for each new document's own root window; the constructor makes no window while it is
// empty.
CPNDoc::RootWindowFactory& WindowFactory()
{
    static CPNDoc::RootWindowFactory factory;
    return factory;
}

// A changed stamp of an existing file; a file whose status cannot be read changes nothing.
bool Changed(TempFileStamp& file, FileStamp& known)
{
    // Reads the stamp once. A file removed after its last read gives exists false, so the lists
    // read earlier stay in use and the known stamp is kept.
    const FileStamp now = file.Read();
    if (!now.exists || now == known)
        return false;
    known = now;
    return true;
}

// What the first bytes of a project file say it is.
enum class FileKind { Missing, Zip, Binary, Other };

// Reads at most 65536 bytes of the file's head. A file that cannot be opened counts as Missing,
// and an empty file counts as Other.
FileKind Sniff(const std::string& fsPath)
{
    FilePtr file(OpenPlainFileStream(fsPath.c_str()));
    if (!file)
        return FileKind::Missing;
    std::array<char, 65536> head{};
    const size_t got = fread(head.data(), 1, head.size(), file.get());
    // Four bytes must be present before the two bytes after "PK" are compared with the two
    // signatures a zip stream can begin with.
    if (got >= 4 && memcmp(head.data(), "PK", 2) == 0 &&
        ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6)))
        return FileKind::Zip;
    // A zero byte anywhere in the bytes read marks the file as binary; bytes beyond the first
    // 65536 are never looked at.
    if (memchr(head.data(), '\0', got))
        return FileKind::Binary;
    return FileKind::Other;
}

// The system's window colour as a COLORREF (0x00BBGGRR).
uint32_t WindowColour()
{
    // Without a Qt GUI application, as in tests, the colour is white.
    if (!qGuiApp)
        return 0xFFFFFF;
    const QColor colour = QGuiApplication::palette().color(QPalette::Base);
    // Example: a base colour with red 0x12, green 0x34 and blue 0x56 gives 0x563412.
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

bool PictureLoads(const std::string& path)
{
    // An empty path counts as not loading, and no read is tried for it.
    return !path.empty() && !a_ReadPicture(a_MapPath(path)).isNull();
}

// HOMEDRIVE and HOMEPATH, then "\Kelo\Bitmaps\Background.bmp"; empty when either is missing.
std::string GetDefaultBackgroundPath()
{
    const char* drive = getenv("HOMEDRIVE");
    const char* path = getenv("HOMEPATH");
    if (!drive || !path)
        return {};
    // The drive and the path are joined as they are, with no separator added between them.
    return std::string(drive) + path + "\\Kelo\\Bitmaps\\Background.bmp";
}

// Sets the root's load code while a project file is read.
class LoadCodeScope {
public:
    // The previous code is saved before the new one is set, so nested scopes restore in reverse
    // order, and an early return during the read still restores it.
    LoadCodeScope(CDocumentHost& root, UINT code) : m_root(root), m_previous(root.GetLoadCode())
    {
        root.SetLoadCode(code);
    }
    ~LoadCodeScope() { m_root.SetLoadCode(m_previous); }
    LoadCodeScope(const LoadCodeScope&) = delete;
    LoadCodeScope& operator=(const LoadCodeScope&) = delete;

private:
    CDocumentHost& m_root;
    UINT m_previous;
};

}  // namespace

// Used by m_interpreter: the interpreter is released through its own Delete and never through
// operator delete.
void CPNDoc::InterpreterDeleter::operator()(CInterpreter* interpreter) const
{
    if (interpreter)
        interpreter->Delete();  // leaves the tree and deletes itself
}

// ---- construction -------------------------------------------------------------------------------

CPNDoc::CPNDoc()
{
    // When the file cannot be made, the failure is shown in a message box and m_logFile stays
    // empty; construction goes on either way.
    CreateTempLogFile();
    // The catalogue files are rebuilt once per document, from the modules loaded at that moment.
    RebuildCatalogues();
    a_InitializeHostinfo(nullptr, this, nullptr);
    // Without a factory the document has no window of its own until SetRootWindow gives it one.
    if (WindowFactory())
        m_rootWindow = WindowFactory()(this, RootWindowProc(*this));
    // Queued new-project calls use this object as their context, so Qt drops any call still
    // pending when the document, and with it this object, is destroyed.
    m_queueContext = std::make_unique<QObject>();
    m_layers.SetRoot(this);
    // The tab of a layer that becomes active is selected, as if the user had picked it.
    m_layers.SetActivationListener([this](int number) {
        if (m_layerTabs)
            m_layerTabs->SelectLayerTab(number);
    });
    m_pfnLog = &CEventLogger::Log;
    // Bit numbers outside 0..31 count as off rather than shifting out of range; for example, bits
    // 0b101 turn options 0 and 2 on and option 1 off.
    m_loggingOption = [this](int bit) { return bit >= 0 && bit < 32 && ((m_loggingBits >> bit) & 1) != 0; };
    m_requestNewProject = [this] {
        // Skipped when somebody made a project in the meantime (the application at its start).
        QMetaObject::invokeMethod(
            m_queueContext.get(), [this] {
                if (m_users.Empty() && !m_bLoading)
                    OnNewDocument();
            },
            Qt::QueuedConnection);
    };
    // By default, opening a project records it as LastProject.
    m_startWithLastProject = [] { return true; };
    // CheckForMainPn is read only when no last project is stored; PrepareTempFolder uses it once
    // and then sets it back to 0.
    if (CSettingsProfile::ReadString(SETTINGS, "LastProject").empty())
        m_nCheckForMainPn = CSettingsProfile::ReadInt(SETTINGS, "CheckForMainPn", 0);
}

CPNDoc::~CPNDoc()
{
    // The scheduler stops first because it uses the macro-queue lock and lists, which are members
    // destroyed after this body.
    SchedulerStop(&m_scheduler);
    // The Errors window goes before the log file it shows.
    m_textFileWindow.reset();
    // Unregisters from the tab bar so the bar holds no pointer to a destroyed document.
    SetLayerTabBar(nullptr);
    m_interpreter.reset();
    DestroyObjects();
    m_rootWindow.reset();
    m_hLogFile = nullptr;
    a_CleanHostinfo(this);
}

long CPNDoc::OnSystem(UINT code, long param)
{
    // When the interpreter itself leaves the tree, ownership is dropped without deleting it,
    // because it deletes itself; the deleter then never runs on it.
    if (code == SYSTEM_OBJECT_REMOVED && m_interpreter && a_SystemObject(param) == m_interpreter.get())
        (void)m_interpreter.release();  // it leaves the tree only on its way to deleting itself
    return CDocumentHost::OnSystem(code, param);
}

void CPNDoc::SetRootWindowFactory(RootWindowFactory factory)
{
    // Affects only documents constructed afterwards; existing documents keep their windows.
    WindowFactory() = std::move(factory);
}

void CPNDoc::SetRootWindow(HWND window)
{
    // The document's own window is destroyed before the handle is replaced.
    m_rootWindow.reset();
    m_hWnd = window;
}

// A private file that nobody else can open by name: created exclusively and unlinked at once.
void CPNDoc::CreateTempLogFile()
{
    // Falls back to /tmp when TMPDIR is unset or empty.
    const char* folder = getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/kelonet-log-XXXXXX";
    // mkostemp replaces the six X characters in place, so pattern holds the real name afterwards,
    // ready for unlink.
    UniqueFd fd(mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.IsOpen()) {
        // errno is saved before snprintf and the message box can change it.
        const int error = errno;
        char text[64];
        snprintf(text, sizeof text, "Can't create temporary log file (%d)", error);
        a_MessageBox(text, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
        return;
    }
    // The name is removed right after creation, so the file lives on only through the open
    // descriptor.
    unlink(pattern.c_str());
    m_logFile.reset(fdopen(fd.Get(), "w+b"));
    // Ownership leaves UniqueFd only when fdopen succeeded and the stream took over the
    // descriptor.
    if (m_logFile)
        fd.Release();  // the stream owns it now
    // m_hLogFile is a raw alias of the stream that m_logFile owns.
    m_hLogFile = m_logFile.get();
}

// Every loaded module writes its entries into freshly emptied catalogue files.
void CPNDoc::RebuildCatalogues()
{
    // Each catalogue file is paired with the broadcast message that asks the modules to write into
    // it.
    const std::array<std::pair<const char*, UINT>, 2> catalogues = {
        {{".\\Dialogs\\Add Controls.pn", MODULE_CATALOGUE_CONTROLS},
         {".\\Dialogs\\Add Devices & Interfaces.pn", MODULE_CATALOGUE_DEVICES}}};
    for (const auto& [name, message] : catalogues) {
        std::string path = name;
        a_MakeFullPathName2(path);
        // A file that is already missing is not an error. Any other unlink failure is only traced,
        // and the broadcast still goes out.
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            TRACE("can not delete %s: %s\n", path.c_str(), strerror(errno));
        a_BroadcastModulesText(message, this, path.c_str());
    }
}

// ---- environment --------------------------------------------------------------------------------

void CPNDoc::InitEnvironment()
{
    // When the logger has no database yet, it is given an empty file name and asked again; the
    // second result is taken as it comes.
    if (m_pLogger) {
        m_hDatabase = m_pLogger->GetDatabase();
        if (!m_hDatabase) {
            m_pLogger->SetFile("");
            m_hDatabase = m_pLogger->GetDatabase();
        }
    }
    // Resets the function-key texts, modes, insert point and online state that the previous
    // project may have left behind.
    for (size_t key = 0; key < FUNCTION_KEYS; ++key)
        SetFunctionKeyText(key, "");
    SetNeverShowAgain(0);
    SetGoingOnlineMode(0);
    ResetInsertPoint();
    m_bAutoOnline = 0;
    SetOnline(0);

    a_LoadLine(this, "toolbars=1");
    AddModuleMenuItems();
    for (const char* menu : MENU_FILES)
        if (fs::exists(a_MapPath(menu)))
            a_LoadFile(this, m_hWnd, menu);
    // The scheduler starts after the menus are loaded; DeleteContents stops it again.
    SchedulerStart(&m_scheduler);
    // The interpreter is made only when the settings enable it, so each InitEnvironment after a
    // DeleteContents makes a new one.
    if (CSettingsProfile::ReadInt(SETTINGS, "EnableInterpreter", 0) != 0)
        CreateInterpreter();
}

void CPNDoc::AddModuleMenuItems()
{
    struct ModuleItem {
        const char* module;
        const char* line;
    };
    // Each line is loaded only when its module is present, so no inserted menu item names a module
    // that is not there.
    static const std::array<ModuleItem, 5> items = {{
        {"Lorvane", "insertmenuitem=Ostra-A*Configuration via CAN Hardware=classdialog=Lorvane config ostraa"},
        {"Lorvane", "insertmenuitem=Ostra-B*Configuration via CAN Hardware=classdialog=Lorvane config ostrab"},
        {"Chronel", "insertmenuitem=Tools*Event Scheduler=template=chronel \"Event Scheduler\""},
        {"Scrivet", "insertmenuitem=Tools*Macro Editor=template=scrivet \"Macro Editor\""},
        {"Vistrel", "insertmenuitem=Tools*Scene Editor=template=vistrel \"Scene Editor\""},
    }};
    for (const ModuleItem& item : items)
        if (a_GetModuleByName(item.module))
            a_LoadLine(this, item.line);
}

void CPNDoc::CreateInterpreter()
{
    m_interpreter.reset(new CInterpreter);
    m_interpreter->SetName(CInterpreter::OBJECT_NAME);
    a_InitializeHostinfo(nullptr, m_interpreter.get(), this);
    // Entering fails when the name is already taken. The interpreter is then destroyed and no menu
    // item is added for it.
    if (!a_AddHostinfo(this, m_interpreter.get())) {
        TRACE("%s can not be entered: the name is taken\n", CInterpreter::OBJECT_NAME);
        m_interpreter.reset();
        return;
    }
    a_LoadLine(this, "insertmenuitem=Tools*Interpreter Configuration=doc*showinterpreterdialog=");
}

void CPNDoc::RunInterpreter()
{
    // The interpreter is looked up by name, so nothing happens when none was made or when entering
    // it failed.
    if (HOSTINFO* interpreter = a_FindHostinfo(this, CInterpreter::OBJECT_NAME)) {
        char line[] = "run=1";
        a_LoadLine(interpreter, line);
    }
}

bool CPNDoc::ConfirmCloseWhileOnline() const
{
    // Asks only while online; when offline it returns true without showing a dialog.
    return !IsOnline() || a_MessageBox(STILL_ONLINE, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) == IDYES;
}

// ---- new and open -------------------------------------------------------------------------------

BOOL CPNDoc::OnNewDocument()
{
    // A No answer leaves the current project untouched and returns FALSE.
    if (!ConfirmCloseWhileOnline())
        return FALSE;
    if (IsOnline())
        SetOnline(0);
    if (CDocumentFrame* frame = GetFrame())
        frame->OnProjectStarting();
    // The credentials are copied before DeleteContents empties the user table, and they are handed
    // to KeepStamps once the new users exist.
    const std::vector<CUserTable::Credential> before = m_users.Credentials();
    DeleteContents();
    m_pathName.clear();
    a_SetDocumentPath({});
    m_users.AddDefaultAdministrator();
    InitEnvironment();
    NewLayer();
    {
        // Load code 1 applies while the default project is read; the previous code comes back when
        // the scope ends.
        LoadCodeScope code(*this, 1);
        LoadTextFile(DEFAULT_PROJECT);
    }
    m_users.KeepStamps(before);
    WarnOfOpenConsole();
    // Objects created by the default project count as unmodified, and so does the document.
    ClearObjectModifiedFlags();
    RunInterpreter();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CPNDoc::OnOpenDocument(const char* path)
{
    const std::string file = path ? path : "";
    if (CDocumentFrame* frame = GetFrame())
        frame->OnProjectStarting();
    const std::vector<CUserTable::Credential> before = m_users.Credentials();
    // Modules must not stay online for objects that are about to go.
    SetOnline(0);
    DeleteContents();
    InitEnvironment();
    // No layer is active while the project's lines are read.
    m_layers.SelectLayer(-1, false);
    SetStatus(READING);
    SetPathName(file);

    // m_bLoading keeps ProcessIdle idle during the read, and it makes a queued new-project request
    // do nothing.
    m_bLoading = true;
    bool read = false;
    {
        LoadCodeScope code(*this, 1);
        read = ReadProjectFile(file);
    }
    // FailOpen clears m_bLoading, resets the status and requests a new project.
    if (!read)
        return FailOpen(file);
    // A project read to its end that defines no user is refused and replaced by a new one.
    if (m_users.Empty()) {
        a_MessageBox(NO_USER, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
        DeleteContents();
        m_bLoading = false;
        SetStatus(READY);
        if (m_requestNewProject)
            m_requestNewProject();
        return FALSE;
    }
    m_users.KeepStamps(before);
    WarnOfOpenConsole();
    // A main file from elsewhere may name a project file that does not exist here.
    if (m_savedPath.empty())
        m_savedPath = file;
    // The path name is set again now that m_savedPath is known.
    SetPathName(file);
    // LastProject is written only when the option function exists and returns true.
    StoreLastProject(m_startWithLastProject && m_startWithLastProject());
    m_bLoading = false;
    // The scheduler reloads only after loading is over.
    SchedulerReload(&m_scheduler);
    ClearObjectModifiedFlags();
    // Forgetting the stamps makes the next idle tick read all three automation files of the new
    // project.
    m_macroStamp = m_conditionStamp = m_triggerStamp = FileStamp{};
    SetStatus(READY);
    // Bit 2 is the project-change logging option.
    if (m_loggingBits & 4)
        CEventLogger::Log(long(time(nullptr)), 2, "Application", "Projectchange", 0, file.c_str(), 0, 0, "");
    RunInterpreter();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The cascade: the main file left in Temp or unpacked from the archive, else the file itself
// as a zip stream, a bzip2 stream or plain text. A zip archive that cannot be unpacked and a
// damaged bzip2 stream execute nothing further; binary data is never read as lines.
bool CPNDoc::ReadProjectFile(const std::string& path)
{
    const std::string mainFile = a_MakeFullTempPathName(MAIN_FILE);
    // A main file still in Temp wins over the file at path; the archive is unpacked only when no
    // such file exists.
    if (fs::exists(mainFile) || ExtractArchive(nullptr, path.c_str(), ARCHIVE_COMMENT)) {
        // Any result other than read-to-end fails the open, and the user file is then not read.
        if (LoadTextFile(mainFile) != CProjectReader::LoadedToEnd)
            return false;
        ReadUsers();
        return true;
    }
    std::string fsPath = path;
    a_MakeFullPathName2(fsPath);
    const FileKind kind = Sniff(fsPath);
    // A zip stream that ExtractArchive could not unpack fails here instead of being tried as bzip2
    // or text.
    if (kind == FileKind::Missing || kind == FileKind::Zip || IsZipArchive(fsPath))
        return false;
    TRACE("No ZIP File\n");
    // Result -1, not bzip2, falls through to text reading; -2, damaged, stops the open.
    const int bzip2 = LoadBz2Stream(fsPath);
    if (bzip2 == CProjectReader::LoadedToEnd)
        return true;
    if (bzip2 == CProjectReader::Damaged)
        return false;
    TRACE("No BZ2 File\n");
    // Text reading is refused only for files in which Sniff found a zero byte.
    if (kind == FileKind::Binary) {
        TRACE("%s holds binary data\n", fsPath.c_str());
        return false;
    }
    return LoadTextFile(fsPath) == CProjectReader::LoadedToEnd;
}

void CPNDoc::WarnOfOpenConsole()
{
    const std::string warning = OpenConsoleWarning(m_users, consolelogin::Required());
    if (warning.empty())
        return;
    // The warning goes both to stderr and to the trace window.
    fprintf(stderr, "Kelonet: %s\n", warning.c_str());
    EDITTRACE(m_hTraceWnd, "%s", warning.c_str());
}

bool CPNDoc::FailOpen(const std::string& path)
{
    // Example: for the path a.pn the message reads Can't open "a.pn".
    a_MessageBox(CANT_OPEN + ("\"" + path + "\""), MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
    DeleteContents();
    m_bLoading = false;
    SetStatus(READY);
    // The document must not stay without user, layer and scheduler.
    if (m_requestNewProject)
        m_requestNewProject();
    return false;
}

// ---- close and empty ----------------------------------------------------------------------------

void CPNDoc::OnCloseDocument()
{
    // Modules go offline before the objects they serve are destroyed.
    SetOnline(0);
    // As in the constructor, CheckForMainPn is read again only when no last project is stored,
    // ready for the PrepareTempFolder that DeleteContents calls.
    if (CSettingsProfile::ReadString(SETTINGS, "LastProject").empty())
        m_nCheckForMainPn = CSettingsProfile::ReadInt(SETTINGS, "CheckForMainPn", 0);
    DeleteContents();
    m_pathName.clear();
    SetModifiedFlag(FALSE);
}

bool CPNDoc::OnInsertedMenuCommand(UINT id)
{
    // An unknown id returns false so the caller can handle it; a known id returns true even when
    // its entry yields no command to load.
    const auto entry = MenuCommands().find(int(id));
    if (entry == MenuCommands().end())
        return false;
    std::string command;
    if (a_GetParameter(entry->second.c_str(), command))
        a_LoadLine(this, command.c_str());
    return true;
}

void CPNDoc::DeleteContents()
{
    // The bar lives for the whole function, so it goes only after Temp has been prepared.
    CStatusProgress progress(GetFrame(), FINISHING);  // removed when the contents are gone
    // The scheduler stops before the automation lists and the objects it works with are cleared.
    SchedulerStop(&m_scheduler);
    ResetAutomation();
    m_savedPath.clear();
    m_interpreter.reset();
    ClearViewSelection();
    if (m_closeParameterDialogs)
        m_closeParameterDialogs();  // their items name the objects that go now
    // Windows take their objects with them; an object that stays is removed (and traced). The
    // bar empties with the table.
    const size_t objects = GetHostinfoTable()->GetCount();
    // The bar starts full at the object count and falls as DestroyObjects reports the objects
    // left; for example, 50 left out of 200 shows 50 of 200.
    progress.SetPos(objects, objects);
    DestroyObjects([&](size_t left) { progress.SetPos(left, objects); });
    // The tabs are emptied before the layer list they show.
    ClearLayerTabs();
    m_layers.Clear();
    if (CDocumentView* view = GetView())
        view->OnContentsDeleted();
    m_users.Clear();
    // Removes every menu entry that the old project's lines inserted.
    RemoveAllMenuCommands(MenuCommands(), MainMenu(this));
    PrepareTempFolder();
}

// Creates "Temp" and empties it, but only when it really is the program folder's "Temp" and no
// link: a wrong folder or a link must never cost another tree.
void CPNDoc::PrepareTempFolder()
{
    // OwnTempFolder is empty for a folder that is not the program's own Temp, and nothing is then
    // touched.
    const std::string temp = OwnTempFolder();
    if (temp.empty()) {
        TRACE("%s is not the program's own Temp folder; it is left as it is\n", a_MakeFullTempPathName("").c_str());
        return;
    }
    // The check value counts only once: it is set to 0 right after this call, so later resets pass
    // true.
    ResetTempFolder(temp, m_nCheckForMainPn == 0);
    m_nCheckForMainPn = 0;
}

void CPNDoc::ClearObjectModifiedFlags()
{
    // Walks the table's linked entries and skips any entry without an object.
    for (auto* entry = GetHostinfoTable()->GetFirst(); entry; entry = entry->next)
        if (entry->value)
            entry->value->m_bModified = 0;
}

bool CPNDoc::FoldObjectModifiedFlags()
{
    bool any = false;
    // Clears each flag and tells whether any was set, so a caller learns of changes and resets
    // them in a single pass.
    for (HOSTINFO* object : GetHostinfoTable()->GetValueList()) {
        if (object && object->m_bModified) {
            object->m_bModified = 0;
            any = true;
        }
    }
    return any;
}

// ---- readers ------------------------------------------------------------------------------------

void CPNDoc::ClearViewSelection()
{
    // An empty rectangle selects nothing, which empties the selection.
    if (CDocumentView* view = GetView())
        view->SelectObjectsInRect(this, RECT{});
}

int CPNDoc::LoadTextFile(const std::string& path)
{
    // Text readers go through ReadText, which clears the selection and traces the object count;
    // the zip and bzip2 readers call Read directly.
    return ReadText([&path](const CProjectReader& reader) { return reader.LoadTextFile(path); });
}

int CPNDoc::LoadTextFrom(int fd, const std::string& path, const CBoundedRead::Source& source)
{
    return ReadText([&](const CProjectReader& reader) { return reader.LoadTextFrom(fd, path, source); });
}

int CPNDoc::LoadZipStream(const std::string& path)
{
    return Read([&path](const CProjectReader& reader) { return reader.LoadZipStream(path); });
}

int CPNDoc::LoadBz2Stream(const std::string& path)
{
    return Read([&path](const CProjectReader& reader) { return reader.LoadBz2Stream(path); });
}

int CPNDoc::ReadText(const std::function<int(const CProjectReader&)>& load)
{
    ClearViewSelection();
    const int result = Read(load);
    if (result == CProjectReader::LoadedToEnd)
        TRACE("Objects %zu\n", size_t(GetHostinfoTable()->GetCount()));
    return result;
}

// Every line goes to the root, with the reading's progress in the status bar.
int CPNDoc::Read(const std::function<int(const CProjectReader&)>& load)
{
    CStatusProgress progress(GetFrame(), LOADING);
    // Each line the reader yields goes to LoadLine. Each progress report moves the bar and signals
    // alive, which keeps that signal going while ProcessIdle waits on m_bLoading.
    const CProjectReader reader([this](const char* line) { LoadLine(line); },
                                [this, &progress](uint64_t position, uint64_t range) {
                                    progress.SetPos(position, range);
                                    if (m_alive)
                                        m_alive();
                                });
    return load(reader);
}

void CPNDoc::SetStatus(const char* text) const
{
    if (CDocumentFrame* frame = GetFrame())
        frame->SetStatusText(text);
}

// ---- layers -------------------------------------------------------------------------------------

LAYERENTRY* CPNDoc::NewLayer()
{
    // The background is the user's own picture if it loads, else the layer list's default if that
    // loads, else none.
    std::string background = GetDefaultBackgroundPath();
    if (!PictureLoads(background))
        background = PictureLoads(CLayerList::DEFAULT_BACKGROUND) ? CLayerList::DEFAULT_BACKGROUND : "";
    // AddLayer returns null when no layer number is free; no tab is then made and the modified
    // flag stays as it was.
    LAYERENTRY* layer = m_layers.AddLayer(background, WindowColour());
    if (!layer)
        return nullptr;
    // The new tab is appended and selected.
    if (m_layerTabs)
        m_layerTabs->SetCurSel(m_layerTabs->InsertLayerTab(-1, *layer));
    SetModifiedFlag(TRUE);
    return layer;
}

void CPNDoc::DeleteLayer()
{
    // Does nothing without a tab bar or without a selected tab.
    if (!m_layerTabs || m_layerTabs->GetCurSel() < 0)
        return;
    const int count = m_layerTabs->GetItemCount();
    if (count <= 1) {
        a_MessageBox(LAYER_NOT_DELETABLE, MB_OK);
        return;
    }
    // The layer the tab stands for, which need not be the active one.
    const int index = m_layerTabs->GetCurSel();
    // The layer is removed by the number stored on the tab, not by the tab's index.
    m_layers.RemoveLayer(m_layerTabs->GetItemLayerNumber(index));
    m_layers.SelectLayer(-1, false);
    m_layerTabs->DeleteItem(index);
    // Selects the tab in the same place, or the new last one; for example, deleting index 2 of 3
    // tabs selects index 1.
    m_layerTabs->SetCurSel(std::clamp(index, 0, count - 2));
    SetModifiedFlag(TRUE);
}

void CPNDoc::FillLayerTabs()
{
    if (!m_layerTabs)
        return;
    m_layerTabs->DeleteAllItems();
    const USERENTRY* user = m_users.GetCurrentUser();
    if (!user) {
        m_layers.SelectLayer(-1, false);
        return;
    }
    // position advances for every layer in the list, including the ones the user may not see.
    int current = 0;
    int position = 0;
    for (const auto& layer : m_layers.Layers()) {
        if (user->HasLayer(layer->number)) {
            const int index = m_layerTabs->InsertLayerTab(position, *layer);
            // current keeps the index of the last visible layer that is active; when there is
            // none, tab 0 is selected.
            if (layer->active)
                current = index;
        }
        ++position;
    }
    if (m_layerTabs->GetItemCount() > 0)
        m_layerTabs->SetCurSel(current);
}

void CPNDoc::ClearLayerTabs()
{
    if (m_layerTabs)
        m_layerTabs->DeleteAllItems();
}

int CPNDoc::GetLayerCount() const
{
    return m_layerTabs ? m_layerTabs->GetItemCount() : 0;
}

void CPNDoc::SetLayerTabBar(CLayerTabs* tabs)
{
    // The old bar is unregistered only when a different bar replaces it; passing the same bar
    // registers it again.
    if (m_layerTabs && m_layerTabs != tabs)
        m_layerTabs->SetDocument(nullptr);
    m_layerTabs = tabs;
    if (tabs)
        tabs->SetDocument(this);
}

// ---- idle tick ----------------------------------------------------------------------------------

void CPNDoc::SetTickSource(std::function<uint32_t()> source) { TickSource() = std::move(source); }

void CPNDoc::SetCpuTimeSource(std::function<uint64_t()> source) { CpuTimeSource() = std::move(source); }

void CPNDoc::SetProgramVersion(const std::string& version) { ProgramVersion() = version; }

const std::string& CPNDoc::GetProgramVersionText() { return ProgramVersion(); }

void CPNDoc::ProcessIdle()
{
    // Nothing runs while a project loads; the reader's progress keeps the alive signal going
    // instead.
    if (m_bLoading)
        return;
    if (m_alive)
        m_alive();
    // The test tick source, when set, wins over the monotonic clock.
    const uint32_t now = TickSource() ? TickSource()() : CIdleTick::MonotonicTicks();
    CIdleTick::Steps steps;
    // The steps go to CIdleTick, which decides from the tick count and the CPU time which of them
    // run in this tick.
    steps.spool = [this] {
        ProcessSpool();
        UpdateTextFileWindow();
    };
    steps.automation = [this] {
        ReloadConditions();
        EvaluateTriggers();
        ProcessMacros();
    };
    steps.watchdog = m_watchdogRefresh;
    steps.idleService = [this] { a_OnIdle(this, this, m_layers.GetActiveLayerNumber(), 0); };
    m_idle.Run(now, CpuTimeSource() ? CpuTimeSource() : std::function<uint64_t()>(&CIdleTick::ProcessCpuTime),
               steps);
}

// At most one file per period; a file that cannot be deleted is renamed, else remembered, so it
// never runs twice.
void CPNDoc::ProcessSpool()
{
    const std::string folder = std::string(SPOOL_FOLDER) + "\\";
    // At most one spool file runs per call, because the loop returns after the first file it
    // loads.
    for (const std::string& name : ListFolder(folder, "*.pn")) {
        const std::string fsPath = a_MapPath(folder + name);
        // Files remembered as failed are skipped so they never run again.
        if (m_failedSpool.count(fsPath))
            continue;
        LoadTextFile(fsPath);
        // After a successful delete, the next file waits for the next call.
        if (unlink(fsPath.c_str()) == 0)
            return;
        TRACE("spool file %s can not be deleted: %s\n", fsPath.c_str(), strerror(errno));
        // A file renamed to .failed no longer matches *.pn. Only when renaming also fails is the
        // file remembered in m_failedSpool.
        if (rename(fsPath.c_str(), (fsPath + ".failed").c_str()) != 0)
            m_failedSpool.insert(fsPath);
        return;
    }
}

void CPNDoc::ProcessMacros()
{
    // The macro list is read again only when macro.asc changed since its last read.
    if (Changed(m_macroFile, m_macroStamp))
        LoadMacroList(m_macroList, MACRO_FILE);
    // The queue is moved out under the lock and run outside it: a macro may queue macros (they
    // run at the next tick) or stop the scheduler without waiting for itself.
    const MacroQueue due = TakeMacroQueue(&m_scheduler);
    for (const MacroQueueEntry& entry : due)
        RunMacro(entry);
}

void CPNDoc::RunMacro(const MacroQueueEntry& entry)
{
    MacroRecord record;
    FindMacro(m_macroList, entry.number, record);
    TRACE("start macro %d\n", entry.number);
    // A record whose number is still 0 after the lookup is not run.
    if (record.number == 0)
        return;
    // The command is copied into a zeroed buffer of at most REQUEST_TEXT_SIZE-1 characters, so a
    // longer command is cut and the last byte stays a terminator.
    std::array<char, REQUEST_TEXT_SIZE> line{};
    record.command.copy(line.data(), line.size() - 1);
    a_LoadLine(this, line.data());
}

void CPNDoc::ReloadConditions()
{
    if (!Changed(m_conditionFile, m_conditionStamp))
        return;
    ReadConditionFile(this, m_conditionList, CONDITION_FILE, m_automationText);
    // The triggers point into the condition list just replaced. Their stamp is taken with them,
    // so the evaluation step does not read the same file again.
    m_triggerStamp = m_triggerFile.Read();
    // The triggers are read after the conditions because they refer into the list just replaced.
    ReadTriggerFile(m_triggerList, m_conditionList, TRIGGER_FILE, m_automationText);
}

void CPNDoc::EvaluateTriggers()
{
    const FileStamp stamp = m_triggerFile.Read();
    // A missing trigger file means nothing is evaluated.
    if (!stamp.exists)
        return;
    // A changed file is read in this tick and evaluated only in the next one.
    if (!(stamp == m_triggerStamp)) {
        m_triggerStamp = stamp;
        ReadTriggerFile(m_triggerList, m_conditionList, TRIGGER_FILE, m_automationText);
        return;
    }
    for (Trigger& trigger : m_triggerList) {
        if (!EvaluateCondition(trigger.condition))
            continue;
        // The condition's state picks the macro; for example, a true state takes macroWhenTrue,
        // and a number of 0 means no macro.
        const int macro = trigger.condition->state ? trigger.macroWhenTrue : trigger.macroWhenFalse;
        if (macro == 0)
            continue;
        // QueueMacro fails while the scheduler is stopped, and the macro is then dropped.
        if (QueueMacro(&m_scheduler, macro, MACRO_FROM_TRIGGER))
            TRACE("storing macro %d from trigger\n", macro);
        else
            TRACE("macro %d from trigger dropped: the scheduler does not run\n", macro);
    }
}

void CPNDoc::ResetAutomation()
{
    // The triggers are cleared first because they point into the condition list.
    m_triggerList.clear();
    m_conditionList.clear();
    m_macroList.clear();
    m_macroStamp = m_conditionStamp = m_triggerStamp = FileStamp{};
}

void CPNDoc::LogUserChange(bool loggedIn)
{
    constexpr int LOG_USER_CHANGE = 0;
    constexpr int USER_LOG_MESSAGE = 2;
    // Nothing is logged without a log function, an option test, or bit 0 being set.
    if (!m_pfnLog || !m_loggingOption || !m_loggingOption(LOG_USER_CHANGE))
        return;
    // Example: when the current user op logs in, the facility reads "User op logged in".
    const std::string facility = "User " + m_users.GetCurrentUserName() + (loggedIn ? " logged in" : " logged out");
    m_pfnLog(long(time(nullptr)), USER_LOG_MESSAGE, "Application", loggedIn ? "User logged in" : "User logged out", 0,
             facility.c_str(), 0, 0, "");
}
