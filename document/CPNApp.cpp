/*
 * Runs start-up in order: command line, program folder, single-instance check, settings file,
 * plug-in modules, the document, then the first project, reporting progress through the hook. Run
 * starts a timer that drives the document's idle processing, shows the root window with a filter
 * that asks to save on close, and enters the event loop. ExitInstance stops the timer, closes and
 * frees the document and cleans the framework up; the destructor calls it when modules were loaded
 * and it was not called. The document is owned here, and every open request goes through
 * OpenDocumentFile.
 */
#include "CPNApp.h"

#include "CMessageBox.h"
#include "CPNDoc.h"
#include "CSettingsProfile.h"
#include "CSingleInstance.h"
#include "basalt.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

bool g_bXPEmbedded = false;
bool g_bVista = false;

namespace fs = std::filesystem;

namespace {

constexpr const char* SETTINGS = "Settings";

// The plug-in folders below the program folder, in loading order, with the start-up progress
// reached after each.
struct ModuleFolder {
    const char* name;
    int progress;
};
// Progress reaches 30, 50 and 70 after the three folders.
constexpr ModuleFolder kModuleFolders[] = {{"Controls", 30}, {"Devices", 50}, {"Interfaces", 70}};

// The path is returned unchanged when it cannot be made absolute; lexically_normal drops "." and
// ".." segments.
std::string Absolute(const std::string& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// An absolute, link-free, lower-case form for comparing file names without regard to case.
std::string ComparableName(const std::string& path)
{
    std::error_code ec;
    // weakly_canonical resolves links in the part that exists; on error the merely absolute form
    // is used. Letters are then lowered byte by byte, so "DEFAULT.PN" and "Default.pn" in the same
    // folder compare equal.
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    std::string text = ec ? Absolute(path) : resolved.string();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Closing the root window by hand asks to save first; Cancel keeps the program running.
class SaveOnClose : public QObject {
public:
    SaveOnClose(QObject* parent, CPNDoc* document) : QObject(parent), m_document(document) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // SaveModified false means the user cancelled: the close is ignored and consumed;
        // otherwise it passes on.
        if (event->type() == QEvent::Close && !m_document->SaveModified()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CPNDoc* m_document;
};

}  // namespace

CPNApp::CPNApp() = default;

CPNApp::~CPNApp()
{
    // m_started is set just before modules load, so a start-up that ended earlier leaves nothing
    // to exit.
    if (m_started)
        ExitInstance();
}

bool CPNApp::IsDefaultProject(const std::string& path)
{
    return ComparableName(path) == ComparableName(a_MakeFullPathName(nullptr, "Default.pn"));
}

bool CPNApp::IsHeadless() const
{
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

void CPNApp::Progress(int percent)
{
    if (m_progress)
        m_progress(percent);
}

BOOL CPNApp::InitInstance(int argc, char** argv)
{
    CommandLine commandLine = ParseCommandLine(argc, argv);
    if (!commandLine.error.empty()) {
        // A parse error goes to standard error together with the usage text.
        fprintf(stderr, "Kelonet: %s\n%s\n", commandLine.error.c_str(), CommandLineUsage());
        return FALSE;
    }
    return InitInstance(commandLine);
}

BOOL CPNApp::InitInstance(const CommandLine& commandLine)
{
    Progress(0);  // the splash window comes with the main frame
    g_bXPEmbedded = commandLine.embedded;
    g_bVista = false;

    // The folder is set before the lock, whose file is derived from the program folder.
    if (!commandLine.programFolder.empty()) {
        std::error_code ec;
        if (!fs::is_directory(commandLine.programFolder, ec)) {
            fprintf(stderr, "Kelonet: no program folder %s\n", commandLine.programFolder.c_str());
            return FALSE;
        }
        a_SetProgramFolder(Absolute(commandLine.programFolder));
    }

    // One instance per program folder; a second one ends before any module is loaded.
    m_instance = std::make_unique<CSingleInstance>(CSingleInstance::LockFileFor(a_GetProgramFolder()));
    if (m_instance->IsAlreadyRunning()) {
        a_MessageBox(ALREADY_RUNNING, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
        m_instance.reset();
        return FALSE;
    }

    // The settings file is set before anything reads the profile.
    if (!commandLine.settingsFile.empty())
        CSettingsProfile::SetFile(Absolute(commandLine.settingsFile));
    WarnWithoutAdministratorPassword();
    Progress(10);

    // Set before LoadModules so that ExitInstance still cleans up when a later step returns FALSE.
    m_started = true;
    LoadModules();

    CPNDoc::SetProgramVersion(GetProgramVersion());
    m_document = std::make_unique<CPNDoc>();
    // Until the main frame keeps this option: remember projects when the start found one.
    const bool startWithLastProject = !CSettingsProfile::ReadString(SETTINGS, "LastProject").empty();
    m_document->SetStartWithLastProject([startWithLastProject] { return startWithLastProject; });
    Progress(100);

    // A project on the command line wins over "LastProject"; with neither, a new project starts.
    const std::string file = StartupProject(commandLine);
    Progress(60);
    if (!OpenStartupProject(file))
        return FALSE;
    Progress(90);
    return TRUE;
}

void CPNApp::WarnWithoutAdministratorPassword() const
{
    if (!CSettingsProfile::Contains(SETTINGS, "AdministratorPassword"))
        TRACE("warning: no AdministratorPassword in the settings %s\n", CSettingsProfile::GetFile().c_str());
}

void CPNApp::LoadModules()
{
    for (const ModuleFolder& folder : kModuleFolders) {
        m_moduleCount += a_LoadLibrarys(folder.name);  // a missing folder loads nothing
        Progress(folder.progress);
    }
}

std::string CPNApp::StartupProject(const CommandLine& commandLine) const
{
    if (!commandLine.projectFile.empty())
        return commandLine.projectFile;
    return CSettingsProfile::ReadString(SETTINGS, "LastProject");
}

BOOL CPNApp::OpenStartupProject(const std::string& file)
{
    if (file.empty())
        return OnFileNew();
    if (OpenDocumentFile(file.c_str()))
        return TRUE;
    // A project that cannot be opened is reported, and a new project starts instead.
    a_MessageBox("Can't open \"" + file + "\"\nStarting new project ..." + std::string(12, ' '),
                 MB_OK | MB_SYSTEMMODAL);
    return OnFileNew();
}

CPNDoc* CPNApp::OpenDocumentFile(const char* path)
{
    if (!m_document || !path || !*path)
        return nullptr;
    // The template is refused before SaveModified, so no save question is asked for it.
    if (IsDefaultProject(path)) {
        TRACE("Default.pn is the new-project template and is not opened\n");
        return nullptr;
    }
    if (!m_document->SaveModified())
        return nullptr;
    // The full path, so "LastProject" names the file from any working folder.
    return m_document->OnOpenDocument(Absolute(path).c_str()) ? m_document.get() : nullptr;
}

BOOL CPNApp::OnFileNew()
{
    if (!m_document || !m_document->SaveModified())
        return FALSE;
    return m_document->OnNewDocument();
}

void CPNApp::StartIdleTick()
{
    m_idleTimer = std::make_unique<QTimer>();
    // m_document is checked because ExitInstance frees it.
    QObject::connect(m_idleTimer.get(), &QTimer::timeout, [this] {
        if (m_document)
            m_document->ProcessIdle();
    });
    m_idleTimer->start(IDLE_INTERVAL_MS);
}

void CPNApp::ShowRootWindow()
{
    QWidget* window = m_document ? m_document->m_hWnd : nullptr;
    // Headless platforms get no window; the event loop runs without one.
    if (!window || IsHeadless())
        return;
    // The filter is a child of the window, so Qt deletes it with the window.
    window->installEventFilter(new SaveOnClose(window, m_document.get()));
    window->show();
}

int CPNApp::Run()
{
    // Without a document there is nothing to run, and -1 is returned.
    if (!m_document)
        return -1;
    StartIdleTick();
    ShowRootWindow();
    return QCoreApplication::exec();
}

int CPNApp::ExitInstance()
{
    // The timer goes first so no idle tick reaches a document being closed.
    m_idleTimer.reset();
    if (m_document) {
        m_document->OnCloseDocument();
        m_document.reset();
    }
    m_started = false;
    a_CleanUp();  // no framework call may follow
    return 0;
}
