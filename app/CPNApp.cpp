#include "CPNApp.h"

#include "CAboutDlg.h"

#include "AppMainFrame.h"
#include "CInterpreterDialog.h"
#include "CMessageBox.h"
#include "CPNDoc.h"
#include "CPasswordAdministrationDlg.h"
#include "CRootWindow.h"
#include "CSettingsProfile.h"
#include "CSingleInstance.h"
#include "CUpdaterDlg.h"
#include "ProgressSignal.h"
#include "PropertyDialogs.h"
#include "StopSignals.h"
#include "basalt.h"

#include "CLogView.h"
#include "CMainFrame.h"
#include "CPNView.h"
#include "CParameterDialog.h"
#include "CSplashScreenEx.h"
#include "CSplitterWndEx.h"
#include "CViewScroller.h"
#include "CommandIds.h"
#include "DoorsCommand.h"
#include "ProgramFolderOption.h"
#include "ServiceReport.h"
#include "ServiceStatusLine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>


namespace fs = std::filesystem;

namespace {

constexpr const char* SETTINGS = CSettingsProfile::SECTION;

// The plug-in folders below the program folder, in loading order, with the start-up progress
// reached after each.
struct ModuleFolder {
    const char* name;
    int progress;
};
constexpr ModuleFolder kModuleFolders[] = {{"Controls", 30}, {"Devices", 50}, {"Interfaces", 70}};

// The splash window: no text, a short timeout, every style bit; magenta is transparent.
constexpr uint32_t SPLASH_TIMEOUT = 200;
constexpr uint32_t SPLASH_STYLE = 15;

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
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    std::string text = ec ? Absolute(path) : resolved.string();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Closing the main window by hand asks to save first; Cancel keeps the program running. After a
// stop signal the window closes without asking.
class SaveOnClose : public QObject {
public:
    SaveOnClose(QObject* parent, CPNDoc* document, const bool* stopSignalled)
        : QObject(parent), m_document(document), m_stopSignalled(stopSignalled)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && !*m_stopSignalled && !m_document->SaveModified()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CPNDoc* m_document;
    const bool* m_stopSignalled;
};

// Whoever sent the stop learns where the unsaved changes went, whatever the trace shows.
void ReportStopCopy(const std::string& copy, bool unsaved)
{
    if (!copy.empty())
        fprintf(stderr, "Kelonet: unsaved changes written to the recovery copy %s\n", copy.c_str());
    else if (unsaved)
        fprintf(stderr, "Kelonet: the unsaved changes could not be written to a recovery copy\n");
}

}  // namespace

CPNApp::CPNApp() = default;

CPNApp::~CPNApp()
{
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

BOOL CPNApp::InitInstance(const CommandLine& commandLine)
{
    ShowSplash();
    Progress(0);
    g_bXPEmbedded = commandLine.embedded;
    g_bVista = false;
    m_commandLineDisplay = commandLine.display;

    if (!UseProgramFolderOption(commandLine.programFolder))
        return FALSE;

    // One instance per program folder; a second one ends before any module is loaded.
    m_instance = std::make_unique<CSingleInstance>(CSingleInstance::LockFileFor(a_GetProgramFolder()));
    if (m_instance->IsAlreadyRunning()) {
        HideSplash();
        a_MessageBox(ALREADY_RUNNING, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
        m_instance.reset();
        return FALSE;
    }

    if (!commandLine.settingsFile.empty())
        CSettingsProfile::SetFile(Absolute(commandLine.settingsFile));
    WarnWithoutAdministratorPassword();
    Progress(10);

    m_started = true;
    LoadModules();

    CPNDoc::SetProgramVersion(GetProgramVersion());
    // The document's window until the view takes that place.
    CPNDoc::SetRootWindowFactory(&CRootWindow::Create);
    RegisterPropertyDialogs();
    m_document = std::make_unique<CPNDoc>();
    if (m_serviceNotifier->IsActive()) {
        m_document->SetAliveSignal([notifier = m_serviceNotifier.get()] { notifier->Tick(); });
        // The long steps that hold the event loop (a save, an unpack, a copy) ping as they go.
        SetProgressSignal([notifier = m_serviceNotifier.get()] { notifier->Tick(); });
    }
    CreateMainFrame(commandLine.embedded);
    if (!m_frame->Create(*m_document, m_clientArea)) {
        HideSplash();
        TRACE("the main window could not be created\n");
        return FALSE;
    }
    m_frame->ConnectView(*m_document, *m_view);
    m_frame->ConnectLogPane(m_logView);
    Progress(100);

    const std::string file = StartupProject(commandLine);
    Progress(60);
    if (!OpenStartupProject(file)) {
        HideSplash();
        return FALSE;
    }
    m_document->ReportRecoveryCopy();
    InitialUpdate();
    Progress(90);
    return TRUE;
}

void CPNApp::ShowSplash()
{
    if (IsHeadless())
        return;
    auto splash = std::make_unique<CSplashScreenEx>();
    splash->Create(nullptr, "", SPLASH_TIMEOUT, SPLASH_STYLE);
    splash->SetVersionText(GetProgramVersion());
    if (!splash->SetBitmap(IDB_SPLASH, 255, 0, 255))
        return;  // no picture: no splash window
    splash->Show();
    m_splash = splash.release();  // deletes itself when hidden
    SetProgressHook([this, previous = std::move(m_progress)](int percent) {
        if (previous)
            previous(percent);
        if (m_splash)
            m_splash->SetProgress(percent);
    });
}

void CPNApp::HideSplash()
{
    if (m_splash)
        m_splash->Hide();
}

// The frame, its client area (the view in its scroller, above the log pane except on the
// embedded system) and the document's links to both.
void CPNApp::CreateMainFrame(bool embedded)
{
    m_frame = std::make_unique<AppMainFrame>(embedded);
    m_clientArea = CreateClientArea(embedded);
    m_document->SetRootWindow(m_view);
    m_document->m_hTraceWnd = m_logView ? m_logView->GetTraceWindow() : nullptr;
    m_frame->Connect(
        *m_document, GetProgramVersion(), [this](UINT id) { return OnCommand(id); },
        [this](CCmdUI& ui) { return OnUpdateCommand(ui); });
    // Closed by its Exit (the menu, the console's "exit", a cancelled login) the frame ends the
    // program, whether it was ever shown or not.
    m_frame->SetClosedHandler([this] { Quit(); });
    // A login prompt at the start ends the start for the service manager: the prompt may wait long.
    m_frame->SetLoginPromptHandler([this] { ReportReady(); });
    QMainWindow* window = m_frame->GetWindow();
    window->installEventFilter(new SaveOnClose(window, m_document.get(), &m_stopSignalled));
    // A failed open asks for a new project later; it is shown like any other.
    m_document->SetShowProjectRequest([this] {
        QMetaObject::invokeMethod(m_frame->GetWindow(), [this] { InitialUpdate(); }, Qt::QueuedConnection);
    });
    // `update=start`: Update Mode over the main window, at most one.
    m_document->SetUpdateModeOpener(CUpdaterDlg::MakeOpener(*m_document, m_frame->GetWindow()));
    // `showinterpreterdialog`: a new interpreter dialog over the main window each time.
    m_document->SetInterpreterDialogOpener(CInterpreterDialog::MakeOpener(m_frame->GetWindow()));
    // `parameterdlg`: a new functions-and-connections dialog over the root every time.
    m_document->SetParameterDialogOpener([this] { CParameterDialog::Open(m_document.get()); },
                                         [this] { CParameterDialog::CloseAll(m_document.get()); });
    m_document->SetNewProjectRequest([this] {
        QMetaObject::invokeMethod(
            m_frame->GetWindow(), [this] {
                if (m_document->GetUserTable().Empty() && !m_document->IsLoading() && m_document->OnNewDocument())
                    InitialUpdate();
            },
            Qt::QueuedConnection);
    });
}

QWidget* CPNApp::CreateClientArea(bool embedded)
{
    m_view = new CPNView(m_document.get(), &m_document->GetLayerList());
    auto* scroller = new CViewScroller(m_view);
    if (embedded)
        return scroller;
    auto* splitter = new CSplitterWndEx;
    splitter->addWidget(scroller);
    m_logView = new CLogView;
    splitter->addWidget(m_logView);
    return splitter;
}

QWidget* CPNApp::GetMainWindow() const
{
    return m_frame ? m_frame->GetWindow() : nullptr;
}

std::vector<std::string> CPNApp::GetServiceReport() const
{
    return m_frame ? ServiceReport(*m_frame->GetFrame()) : std::vector<std::string>();
}

void CPNApp::ReportServices() const
{
    HWND pane = m_logView ? m_logView->GetTraceWindow() : nullptr;
    for (const std::string& line : GetServiceReport())
        EDITTRACE(pane, "%s", line.c_str());
    if (!m_frame)
        return;
    // Once on the standard error whatever the trace's switches, whether a window shows or not.
    for (const std::string& line : DoorTableLines(m_frame->GetFrame()->GetFtp(), m_commandLineDisplay)) {
        if (m_logView)
            m_logView->appendPlainText(QString::fromStdString(line));
        fprintf(stderr, "%s\n", line.c_str());
    }
}

void CPNApp::ReportReady()
{
    if (!m_serviceNotifier->IsActive() || m_readyReported)
        return;
    m_readyReported = true;
    m_serviceNotifier->Ready();
    auto* timer = new QTimer(m_frame->GetWindow());  // owned by the window
    const auto status = [this] {
        if (m_frame && m_frame->GetFrame() && m_document)
            m_serviceNotifier->Status(ServiceStatusLine(*m_frame->GetFrame(), m_document->GetPathName()));
    };
    QObject::connect(timer, &QTimer::timeout, timer, status);
    timer->start(int(CServiceNotifier::STATUS_PERIOD_MS));
    status();
}

QWidget* CPNApp::GetViewArea() const
{
    return m_view && m_view->GetScroller() ? m_view->GetScroller()->viewport() : nullptr;
}

// The view first, then the document's commands.
bool CPNApp::OnCommand(UINT id)
{
    if (m_view && m_view->OnCommand(id))
        return true;
    switch (id) {
    case ID_FILE_NEW:
        if (OnFileNew())
            InitialUpdate();
        return true;
    case ID_FILE_OPEN:
        OnFileOpen();
        return true;
    case ID_FILE_SAVE:
        m_document->OnFileSave();
        return true;
    case ID_FILE_SAVE_AS:
        m_document->OnFileSaveAs();
        return true;
    case ID_FILE_RELOAD:
        if (m_document->OnFileReload())
            InitialUpdate();
        return true;
    case ID_VIEW_TOOLBAR:
        m_document->OnViewToolbar();
        return true;
    case ID_PASSWORDS:
        OnPasswords();
        return true;
    case ID_APP_ABOUT: {
        CAboutDlg about(m_frame ? m_frame->GetWindow() : nullptr);
        about.exec();
        return true;
    }
    default:
        if (m_document->OnToolWindowCommand(id))
            return true;
        return IsInsertedMenuCommand(id) && m_document->OnInsertedMenuCommand(id);
    }
}

bool CPNApp::OnUpdateCommand(CCmdUI& ui) const
{
    if (m_view && m_view->OnUpdateCommand(ui))
        return true;
    switch (ui.id) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        ui.Enable(m_document != nullptr);
        return true;
    case ID_FILE_RELOAD:
        ui.Enable(m_document && m_document->CanReload());
        return true;
    case ID_VIEW_TOOLBAR:
        ui.SetCheck(m_document && m_document->IsToolBarVisible());
        return true;
    case ID_SHOW_ERRORS:  // nothing runs it; its state stays as it is
        return true;
    case ID_PROJECT_INFORMATION:
    case ID_SPL_CALCULATOR:
    case ID_LIMITER_THRESHOLD:
    case ID_EVENT_SCHEDULER:
        ui.Enable(m_document != nullptr);
        return true;
    case ID_APP_ABOUT:
        ui.Enable(true);
        return true;
    case ID_PASSWORDS:
        ui.Enable(m_document != nullptr);  // the frame keeps them for administrators
        return true;
    default:
        if (!IsInsertedMenuCommand(ui.id))
            return false;
        ui.Enable(true);
        return true;
    }
}

void CPNApp::OnPasswords()
{
    CPasswordAdministrationDlg dialog(nullptr, *m_document);
    if (dialog.exec() == QDialog::Accepted)
        m_document->SetModifiedFlag(TRUE);
}

void CPNApp::OnFileOpen()
{
    const std::string path = m_document->AskOpenFileName();
    if (!path.empty() && OpenDocumentFile(path.c_str()))
        InitialUpdate();
}

void CPNApp::InitialUpdate()
{
    if (m_view)
        m_view->OnInitialUpdate();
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
    a_MessageBox("Can't open \"" + file + "\"\nStarting new project ..." + std::string(12, ' '),
                 MB_OK | MB_SYSTEMMODAL);
    return OnFileNew();
}

CPNDoc* CPNApp::OpenDocumentFile(const char* path)
{
    if (!m_document || !path || !*path)
        return nullptr;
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

int CPNApp::Run()
{
    if (!m_document || !m_frame)
        return -1;
    if (m_quitRequested) {
        HideSplash();
        return 0;
    }
    if (!IsHeadless())
        m_frame->GetWindow()->show();
    HideSplash();
    return QCoreApplication::exec();
}

void CPNApp::Quit()
{
    m_quitRequested = true;
    // Modal loops run inside one another: each ended dialog leaves the modal stack. Ended with
    // done(): a dialog may refuse a plain reject (the login takes only "Close Application").
    for (QWidget* modal = QApplication::activeModalWidget(); modal;) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        QWidget* next = QApplication::activeModalWidget();
        if (next == modal)
            break;
        modal = next;
    }
    QCoreApplication::quit();
}

void CPNApp::StopOnSignal()
{
    if (!m_stopSignalled) {
        m_stopSignalled = true;
        if (m_document && !m_document->IsLoading())
            ReportStopCopy(m_document->SaveRecoveryCopy(), m_document->IsModified());
    }
    Quit();
}

int CPNApp::ExitInstance()
{
    m_serviceNotifier->Stopping();
    HideSplash();
    // The frame stops its services (they reach into the document) and writes "Kelo.INI" first;
    // the view goes before the document it belongs to.
    if (m_frame)
        m_frame->Destroy();
    if (m_document)
        m_document->OnCloseDocument();
    m_view = nullptr;
    m_logView = nullptr;
    m_clientArea = nullptr;
    m_frame.reset();
    m_document.reset();
    m_started = false;
    SetProgressSignal({});
    a_CleanUp();  // no framework call may follow
    return 0;
}
