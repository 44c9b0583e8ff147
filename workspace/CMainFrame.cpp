/*
 * Builds and runs the station's main window: the menu, the two tool bars in one bar, the layer
 * tabs, the status panes, the object bar and the tray icon. It also starts and stops the network
 * services: the telnet and SSH consoles, the web door, UDP and FTP. OnCreate does all setup once,
 * and OnDestroy, reached from closeEvent or the destructor, tears it down once in a fixed order,
 * reporting each step to the shutdown observer. Commands go first to the frame's own handlers and
 * otherwise to m_commandHandler, and every command, idle tick and popup refreshes the enabled and
 * checked states of actions. Full screen saves and restores which bars were visible, along with
 * the window's geometry.
 */
#include "CMainFrame.h"

#include "CErrorsWindow.h"
#include "CObjectBar.h"
#include "COutlookBar.h"
#include "CSplitterWndEx.h"

#include "CConsoleAccounts.h"
#include "CDocumentHost.h"
#include "CLayerTabBar.h"
#include "CMessageBox.h"
#include "CSettingsDlg.h"
#include "CSettingsProfile.h"
#include "FtpPassivePorts.h"
#include "CIdleLogout.h"
#include "DoorKeys.h"
#include "WebApiRoutes.h"
#include "FtpTlsSettings.h"
#include "CTraceWindowText.h"
#include "ListenSettings.h"
#include "CommandIds.h"
#include "ConsoleLoginSetting.h"
#include "ProjectLoginChecker.h"
#include "MainFrameMenu.h"
#include "ViewCommandRules.h"
#include "PanelStage.h"
#include "CPNView.h"
#include "CPNViewPanelPage.h"
#include "WebTokenStore.h"
#include "basalt.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimerEvent>
#include <QToolBar>
#include <QUrl>

#include <cstdio>
#include <ctime>
#include <algorithm>
#include <filesystem>

// Set by the constructor and cleared by the destructor only while it still names this frame.
CMainFrame* g_pMainFrame = nullptr;

namespace {

constexpr const char* PROFILE_SECTION = CSettingsProfile::SECTION;
constexpr const char* PROFILE_LAST_PROJECT = "LastProject";
constexpr const char* PROFILE_OBJECT_BAR_WIDTH = "ObjectBarWidth";
constexpr const char* HELP_GERMAN = "Help\\Kelo-Net_d.chm";
constexpr const char* HELP_ENGLISH = "Help\\Kelo-Net_e.chm";
constexpr const char* HELP_QUICK_START = "Help\\Kelo Quick Start.chm";
constexpr const char* USER_PANE_TEXT = "Administrator (\"Unknown User\")";
// Compared with the low ten bits of a language id, which hold the primary language: 0x0407 & 0x3FF
// gives 0x07.
constexpr uint16_t LANG_GERMAN = 0x07;

// Watchdog on the panel board: the device at 0x50 of the board's bus.
constexpr int WATCHDOG_ADDRESS = 0x50;

struct LanguageId {
    QLocale::Language language;
    uint16_t id;
};

// Language ids of the user's language (primary language, default sub-language).
constexpr LanguageId kLanguageIds[] = {
    {QLocale::German, 0x0407},  {QLocale::English, 0x0409}, {QLocale::French, 0x040C},
    {QLocale::Italian, 0x0410}, {QLocale::Spanish, 0x0C0A}, {QLocale::Dutch, 0x0413},
};

// A language missing from the table gives 0x0409, the same id as English.
uint16_t UserDefaultLanguage()
{
    QLocale::Language language = QLocale::system().language();
    for (const LanguageId& entry : kLanguageIds)
        if (entry.language == language)
            return entry.id;
    return 0x0409;
}

bool FileExists(const std::string& fsPath)
{
    std::error_code error;
    // The empty path is refused before the filesystem is asked, and the error_code overload turns
    // a failing query into false instead of an exception.
    return !fsPath.empty() && std::filesystem::is_regular_file(fsPath, error);
}

// Puts the address and ports of the settings into the console's and the FTP server's contexts.
void ApplyListenSettings(const ListenSettings& listen, TelnetContext& console, FtpServerContext& ftp)
{
    // An empty address makes the console listen on every IPv4 interface, while the FTP server is
    // given the address as read, empty included.
    console.address = listen.address.empty() ? "0.0.0.0" : listen.address;
    console.port = listen.consolePort;
    ftp.settings.address = listen.address;
    ftp.settings.port = listen.ftpPort;
}

std::string ExistingFile(const char* relative)
{
    // Returns an empty string when no regular file is there, which the help commands read as "no
    // help", disabling their entries.
    std::string path = a_MakeFullPathName(nullptr, relative);
    return FileExists(path) ? path : std::string();
}

}  // namespace

CMainFrame::CMainFrame(bool embedded, std::chrono::milliseconds logWriteInterval)
    : CObjectWindow(this), m_embedded(embedded), m_eventLogger(logWriteInterval)
{
    // The last project is reopened at start only when the profile holds a non-empty LastProject
    // entry.
    m_bStartWithLastProject = !CSettingsProfile::ReadString(PROFILE_SECTION, PROFILE_LAST_PROJECT).empty();
    m_eventLogger.SetEmbedded(embedded);
    // The listen address is stored before any service starts, because StartSshConsole and
    // StartWebDoor later copy m_telnet.address.
    ApplyListenSettings(ListenSettings::ReadOrThisHost(), m_telnet, m_ftp);
    g_pMainFrame = this;
    setWindowTitle("Kelo-Net");
}

CMainFrame::~CMainFrame()
{
    // OnDestroy returns at once when closeEvent has already run it or OnCreate never ran.
    OnDestroy();
    SetRootObject(nullptr);
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

void CMainFrame::SetRootObject(CDocumentHost* root)
{
    // The old root is detached only if its frame is still this one, so a root already handed to
    // another frame keeps it.
    if (m_root && m_root->GetFrame() == this)
        m_root->SetFrame(nullptr);
    m_root = root;
    if (m_root)
        m_root->SetFrame(this);
}

KeloMenu CMainFrame::GetMainMenu() { return menuBar(); }

void CMainFrame::SetStatusText(const char* text)
{
    const QString message = a_AnsiToQString(text ? text : "");
    // While the progress bar shows, the text is held back and HideProgress puts it up afterwards;
    // a null text becomes an empty message.
    if (m_progressBar && !m_progressBar->isHidden())
        m_messageUnderProgress = message;  // shown when the progress display goes
    else
        statusBar()->showMessage(message);
}

// A label over the first eighth of the pane and the bar over the rest. The document works on
// this thread without returning to the event loop, so the bar is painted at once; the document
// calls this at most once per percent.
void CMainFrame::SetProgress(const char* label, int percent)
{
    QStatusBar* bar = statusBar();
    // Label and bar are created once, hidden, on the first call, and are then only shown and
    // hidden again.
    if (!m_progressBar) {
        m_progressLabel = new QLabel(bar);
        m_progressBar = new QProgressBar(bar);
        m_progressBar->setRange(0, 100);
        m_progressBar->setTextVisible(false);
        bar->addWidget(m_progressLabel);
        bar->addWidget(m_progressBar, 1);
        m_progressLabel->hide();
        m_progressBar->hide();
    }
    // On the first call after the bar was hidden, the current message is saved and cleared, and
    // the label is sized to an eighth of the status bar: 800 pixels give 100, and a bar narrower
    // than 8 pixels gives 1.
    if (m_progressBar->isHidden()) {
        m_messageUnderProgress = bar->currentMessage();
        bar->clearMessage();
        m_progressLabel->setFixedWidth(std::max(1, bar->width() / 8));
        m_progressLabel->show();
        m_progressBar->show();
    }
    m_progressLabel->setText(a_AnsiToQString(label ? label : ""));
    // Out-of-range values are clamped, so 130 shows as 100 and -5 as 0.
    m_progressBar->setValue(std::clamp(percent, 0, 100));
    bar->repaint();
}

void CMainFrame::HideProgress()
{
    if (!m_progressBar || m_progressBar->isHidden())
        return;
    m_progressLabel->hide();
    m_progressBar->hide();
    statusBar()->showMessage(m_messageUnderProgress);
}

// The tool bars' visibility is that of the bar holding both of them.
bool CMainFrame::IsToolBarVisible() const { return m_wndReBar1 && !m_wndReBar1->isHidden(); }

void CMainFrame::ShowToolBar(bool visible)
{
    if (!m_wndReBar1)
        return;
    m_wndReBar1->setVisible(visible);
    if (m_wndReBar2)
        m_wndReBar2->update();
    statusBar()->update();
}

std::unique_ptr<CTextFileWindow> CMainFrame::CreateTextFileWindow(FILE* file) { return CErrorsWindow::Create(file); }

// ---- creation and destruction -----------------------------------------------------------------

int CMainFrame::OnCreate()
{
    // A second call does nothing, so the bars, timer and services are never made twice.
    if (m_created)
        return 0;
    // The menu is built first because the later steps connect to its popups and search it for the
    // "&?" menu.
    BuildMainMenu(*menuBar(), [this](UINT id) { OnCommand(id); });
    setCentralWidget(new QWidget(this));  // the view's place
    centralWidget()->setObjectName("ClientArea");

    m_wLanguage = UserDefaultLanguage();
    ReadSettings();
    // Without a host rectangle the window starts maximised.
    if (!m_hostRectGiven)
        PlaceMaximised();
    if (GetLogOption(LOG_APPLICATIONSTART))
        CEventLogger::Log(long(time(nullptr)), 2, "Application", "Start", 0, m_programVersion.c_str(), 0, 0, "");
    // The board and its watchdog are set up before any bars exist, and only for an embedded
    // station.
    if (m_embedded)
        EmbeddedStartUp();
    CreateBars();
    m_trayIcon = AddTrayIcon(this, IDR_TRAYICON, [this](UINT id, UINT message) { OnTrayNotify(id, message); });
    setDockNestingEnabled(true);

    // Entries that keyword lines add later carry only their command id.
    connect(menuBar(), &QMenuBar::triggered, this, [this](QAction* action) {
        const UINT id = action->data().toUInt();
        if (IsInsertedMenuCommand(id))
            OnCommand(id);
    });
    // Each top-level popup refreshes the states of its items just before it is shown, since idle
    // ticks refresh only the tool bars.
    for (QAction* top : menuBar()->actions())
        if (QMenu* popup = top->menu())
            connect(popup, &QMenu::aboutToShow, this, [this, popup] { OnInitMenuPopup(popup); });
    if (QMenu* help = FindSubMenu(*menuBar(), "&?"))
        AppendMenuItem(*help, ID_QUICK_START_GUIDE, "Quick Start Guide ...", [this](UINT id) { OnCommand(id); });
    CreateObjectBar();
    m_idleTimer.start(IDLE_TIMER_PERIOD_MS, this);
    // Services start after the bars and the object bar exist. m_created is set afterwards, so only
    // the final UpdateCommandStates sees a completed frame.
    StartServices();
    m_created = true;
    UpdateCommandStates();
    return 0;
}

void CMainFrame::CreateBars()
{
    COMMANDSINK sink = [this](UINT id) { OnCommand(id); };
    m_wndToolBar1 = new QToolBar("Standard", this);
    m_wndToolBar1->setObjectName("ToolBar1");
    CreateToolBar1(*m_wndToolBar1, sink);
    m_wndToolBar2 = new QToolBar("Online", this);
    m_wndToolBar2->setObjectName("ToolBar2");
    CreateToolBar2(*m_wndToolBar2, sink);

    m_wndReBar1 = addToolBar("Tool Bars");
    m_wndReBar1->setObjectName("ReBar1");
    // Both tool bars are widgets inside one outer tool bar, and the break puts the layer bar on
    // the row below it.
    m_wndReBar1->addWidget(m_wndToolBar1);
    m_wndReBar1->addWidget(m_wndToolBar2);
    addToolBarBreak();
    m_wndReBar2 = addToolBar("Layers");
    m_wndReBar2->setObjectName("ReBar2");
    CreateLayerTabBar();

    m_userPane = new QLabel(USER_PANE_TEXT, this);
    m_userPane->setObjectName(QString::number(ID_INDICATOR_USER));
    // The minimum width is fixed from the placeholder text, so a shorter user name later does not
    // shrink the pane.
    m_userPane->setMinimumWidth(m_userPane->sizeHint().width());
    statusBar()->addPermanentWidget(m_userPane);
}

void CMainFrame::CreateLayerTabBar()
{
    m_wndLayerTabs = new CLayerTabBar(m_wndReBar2);
    m_wndLayerTabs->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    m_wndLayerTabs->SetSelChangeHandler([this] { OnLayerTabChange(); });
    m_wndReBar2->addWidget(m_wndLayerTabs);
}

void CMainFrame::OnLayerTabChange()
{
    // Tabs without a layer number (-1) and a missing callback are both ignored.
    const int number = m_wndLayerTabs->GetItemLayerNumber(m_wndLayerTabs->currentIndex());
    if (number >= 0 && m_layerSelected)
        m_layerSelected(number);
}

BOOL CMainFrame::SelectLayerTab(int number)
{
    return m_wndLayerTabs && m_wndLayerTabs->SelectLayerTab(number) ? TRUE : FALSE;
}

void CMainFrame::HideDesignBars(bool menuToo)
{
    // Only bars this call hid itself are recorded, so RestoreDesignBars never shows a bar the user
    // had already hidden.
    if (m_wndObjectBar && !m_wndObjectBar->isHidden()) {
        m_wndObjectBar->hide();
        m_loginHidObjectBar = true;
    }
    if (menuToo && !menuBar()->isHidden()) {
        menuBar()->hide();
        m_loginHidMenu = true;
    }
}

void CMainFrame::RestoreDesignBars(bool administrator)
{
    // In full screen the menu stays hidden and its flag stays set. A non-administrator also leaves
    // both flags set, so a later administrator login still restores the bars.
    if (m_loginHidMenu && administrator && !m_bFullScreen) {
        menuBar()->show();
        m_loginHidMenu = false;
    }
    if (m_loginHidObjectBar && administrator) {
        m_wndObjectBar->show();
        m_loginHidObjectBar = false;
    }
}

void CMainFrame::CreateObjectBar()
{
    m_wndObjectBar = new CObjectBar("Object List", IDC_OBJECT_BAR, this, CObjectBar::Placement::DockedLeft);
    COutlookBar* content = m_wndObjectBar->GetOutlookBar();
    // Each loader is a member function pointer on the outlook model, called in the order
    // FrameObjectBarSources gives them.
    for (viewcommands::ObjectBarLoader load : viewcommands::FrameObjectBarSources())
        (content->GetModel().*load)();
    content->RecalcLayout();
    // 0 is read when no width was saved.
    m_wndObjectBar->SetUserWidth(CSettingsProfile::ReadInt(PROFILE_SECTION, PROFILE_OBJECT_BAR_WIDTH, 0));
}

// Only a width the user set is kept: otherwise the bar follows its texts at the next start.
void CMainFrame::SaveObjectBarWidth() const
{
    if (m_wndObjectBar && m_wndObjectBar->GetUserWidth() > 0)
        CSettingsProfile::WriteInt(PROFILE_SECTION, PROFILE_OBJECT_BAR_WIDTH, m_wndObjectBar->GetUserWidth());
}

void CMainFrame::ReadSettings()
{
    std::string path = a_MakeFullPathName(nullptr, SETTINGS_FILE);
    // Without a settings file, the frame keeps its defaults.
    if (!FileExists(path))
        return;
    a_LoadFile(nullptr, this, path.c_str());
}

void CMainFrame::StartServices()
{
    m_telnet.root = GetDocHostinfo();
    m_telnet.project = &m_consoleProject;
    m_telnet.login.required = consolelogin::Required();
    m_telnet.login.accounts = ConsoleAccountsOf(m_root);
    m_telnet.login.guard = m_doorGuard;
    // Without a login the guard bounds no console session: the two consoles share their places.
    if (!m_telnet.login.required)
        m_telnet.login.places = std::make_shared<ConsoleSessionPlaces>(TelnetContext::MAX_SESSIONS);
    m_ftp.settings.guard = m_doorGuard;
    // A version already set is kept, and only an empty one takes the program's version.
    if (m_udp.version.empty())
        m_udp.version = m_programVersion;
    // The start has checked the keys; should they fail to read now, both consoles stay closed.
    SshSettings closed;
    closed.telnetConsole = false;
    // A failed read gives settings with the telnet console off, and the SSH console is started
    // with the same settings.
    const SshSettings consoles = SshSettings::Read().value_or(closed);
    if (consoles.telnetConsole)
        TelnetServerStart(&m_telnet);
    StartSshConsole(consoles);
    StartWebDoor();
    UdpServerStart(&m_udp);
    // A passive port range, TLS or login settings that do not read keep the server closed.
    if (m_bFtp && ReadFtpPassivePorts(m_ftp.settings.passivePorts).empty() && ReadFtpTls(m_ftp.settings.tls).empty()
        && ReadFtpLogin(m_ftp.settings.login).empty()) {
        if (m_ftp.settings.login.mode == FtpLoginMode::Project)
            m_ftp.settings.loginChecker = std::make_shared<CProjectLoginChecker>(m_telnet.login.accounts);
        FtpServerStart(&m_ftp);
    }
}

// The SSH console shares the telnet console's users, project and guard (and so the bounds of the
// console's sessions). Its start is named on the standard error with its host key's fingerprint,
// as in the log pane's service report.
void CMainFrame::StartSshConsole(const SshSettings& settings)
{
    // Every field comes from m_telnet, so this must run after StartServices has filled the telnet
    // context.
    m_ssh.settings = settings;
    m_ssh.root = m_telnet.root;
    m_ssh.project = m_telnet.project;
    m_ssh.address = m_telnet.address;
    m_ssh.idleTimeout = m_telnet.idleTimeout;
    m_ssh.login.accounts = m_telnet.login.accounts;
    m_ssh.login.guard = m_telnet.login.guard;
    m_ssh.login.places = m_telnet.login.places;
    SshServerStart(&m_ssh);
    const std::string report = SshServerReport(&m_ssh);
    if (report.empty())
        return;
    fprintf(stderr, "Kelonet: %s\n", report.c_str());
}

// The web door listens where the consoles do. Its start is named on the standard error with its
// certificate's fingerprint, as in the log pane's service report, so that a client can pin it.
void CMainFrame::StartWebDoor()
{
    // The start has checked the keys; should they fail to read now, the door stays closed.
    m_web.settings = WebSettings::Read().value_or(WebSettings{});
    m_web.address = m_telnet.address;
    m_web.programFolder = a_GetProgramFolder();
    // A web session ends after IdleLogoutMinutes without a request of its own, 30 when that is 0.
    const int minutes = CIdleLogout::ReadMinutes();
    // Made here, on the window thread, where the stage's tick runs: the routes are made on the door's.
    PanelStage* const panels = PanelStageForWeb();
    // Minutes of 0 or below become 30, and 45 stays 45. Each call of makeRoutes builds a fresh
    // context and route set, sharing the one panel stage made here.
    m_web.makeRoutes = [this, panels, idle = std::chrono::minutes(minutes > 0 ? minutes : 30)](
                           std::shared_ptr<WebDoorPost> post) {
        WebApiContext api;
        api.root = GetDocHostinfo();
        api.accounts = m_telnet.login.accounts.get();
        api.project = &m_consoleProject;
        api.panelSettings = m_web.settings.panel;
        // The frame outlives the door: the stop joins the door's thread before the frame goes.
        api.runOnWindow = [this](WebApiContext::Task task) {
            QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
        };
        // The post is captured by shared pointer, so these tasks queue onto the door's thread for
        // as long as the routes hold it.
        api.runOnDoor = [post](WebApiContext::Task task) { post->Run(std::move(task)); };
        api.runOnDoorAfter = [post](std::chrono::milliseconds delay, WebApiContext::Task task) {
            post->RunAfter(delay, std::move(task));
        };
        api.panel = panels;
        api.guard = m_doorGuard;
        api.idleLogout = idle;
        // The machines' tokens, read again at each request when the file changed; the store goes
        // with the door, writing the last uses it holds.
        api.tokens = std::make_shared<WebTokenStore>(
            WebTokenFilePath(), [](const std::string& line) { TRACE("web: %s\n", line.c_str()); });
        return std::make_shared<WebApiRoutes>(std::move(api));
    };
    std::string certificate, key;
    // The FTP certificate pair is handed to the web door only when both the certificate and the
    // key read without error.
    if (ReadDoorKey(FtpTlsSettings::CERTIFICATE, certificate).empty() &&
        ReadDoorKey(FtpTlsSettings::PRIVATE_KEY, key).empty())
        m_web.ftpPair = {certificate, key};
    WebServerStart(&m_web);
    const std::string report = WebServerReport(&m_web);
    if (!report.empty())
        fprintf(stderr, "Kelonet: %s\n", report.c_str());
}

// The browser panels draw the view the station shows now, whichever project it holds.
PanelStage* CMainFrame::PanelStageForWeb()
{
    // Page and stage are made once. The page asks the root for its view at each call, giving null
    // without a root or when the view is not a CPNView.
    if (!m_panelStage) {
        m_panelPage = std::make_unique<CPNViewPanelPage>(
            [this] { return m_root ? dynamic_cast<CPNView*>(m_root->GetView()) : nullptr; });
        m_panelStage = std::make_unique<PanelStage>(*m_panelPage, m_telnet.login.accounts.get(), &m_consoleProject);
    }
    return m_panelStage.get();
}

void CMainFrame::StopServices()
{
    // Web and SSH stop before telnet, whose login data they share. The observer hears about
    // telnet, UDP and FTP, each after its stop.
    WebServerStop(&m_web);
    SshServerStop(&m_ssh);
    TelnetServerStop(&m_telnet);
    Notify(ShutdownStep::TelnetStopped);
    UdpServerStop(&m_udp);
    Notify(ShutdownStep::UdpStopped);
    FtpServerStop(&m_ftp);
    Notify(ShutdownStep::FtpStopped);
}

void CMainFrame::OnDestroy()
{
    // Runs once and only after OnCreate, so the destructor's call after closeEvent does nothing.
    if (!m_created || m_destroyed)
        return;
    m_destroyed = true;
    // The timer stops first, so no idle tick runs while services and settings are torn down;
    // settings are written only after every service has stopped, and the board closes last.
    m_idleTimer.stop();
    RemoveTrayIcon(m_trayIcon);
    StopServices();
    SaveSettings();
    SaveObjectBarWidth();
    Notify(ShutdownStep::SettingsWritten);
    CloseBoard();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A close rejected by the base handler leaves everything running, and m_closed is called only
    // after a completed teardown.
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    OnDestroy();
    if (m_closed)
        m_closed();
}

void CMainFrame::Notify(ShutdownStep step)
{
    if (m_shutdownObserver)
        m_shutdownObserver(step);
}

// ---- the panel board ----------------------------------------------------------------------------

void CMainFrame::EmbeddedStartUp()
{
    if (!m_board)
        m_board = CreateBoardLibrary();
    // After a failed initialisation the driver is installed and initialisation is tried once more.
    // A second failure, or a failed open, leaves g_hBoard unset, and CloseBoard then does nothing.
    if (!m_board->Initialize()) {
        a_MessageBox("Can not initialize Jida DLL, trying to load driver", MB_OK | MB_SYSTEMMODAL);
        m_board->InstallDriver(1);
    }
    if (!m_board->Initialize())
        return;
    BOARDHANDLE board = 0;
    if (!m_board->BoardOpen("CPU", 0, 0, &board) || !board)
        return;
    g_hBoard = board;
    // Two register writes to the watchdog device at WATCHDOG_ADDRESS.
    m_board->WriteRegister(g_hBoard, 0, WATCHDOG_ADDRESS, 0, 0x00);
    m_board->WriteRegister(g_hBoard, 0, WATCHDOG_ADDRESS, 1, 0xF0);
}

void CMainFrame::CloseBoard()
{
    if (!g_hBoard || !m_board)
        return;
    // Both watchdog registers are written before the handle closes. Zeroing g_hBoard makes a
    // second call return early, so BoardClosed is reported only for a board that was open.
    m_board->WriteRegister(g_hBoard, 0, WATCHDOG_ADDRESS, 0, 0xFF);
    m_board->WriteRegister(g_hBoard, 0, WATCHDOG_ADDRESS, 1, 0xFF);
    m_board->BoardClose(g_hBoard);
    g_hBoard = 0;
    Notify(ShutdownStep::BoardClosed);
}

// ---- idle timer and tray ----------------------------------------------------------------------

void CMainFrame::timerEvent(QTimerEvent* event)
{
    // Only the idle timer is handled here; any other timer goes to the base class.
    if (event->timerId() == m_idleTimer.timerId())
        OnTimer(IDLE_TIMER_ID);
    else
        QMainWindow::timerEvent(event);
}

void CMainFrame::showEvent(QShowEvent* event)
{
    m_everShown = true;
    UpdateToolBarStates();  // the first paint shows the states of now, not those of the creation
    QMainWindow::showEvent(event);
}

void CMainFrame::OnTimer(int id)
{
    if (id != IDLE_TIMER_ID)
        return;
    // Each tick runs the idle handler and refreshes only the tool-bar states, since menus refresh
    // as they open. The user pane is set only when its text differs, which avoids a repaint every
    // tick.
    if (m_idleHandler)
        m_idleHandler();
    UpdateToolBarStates();
    if (m_userPaneSource && m_userPane) {
        const QString text = QString::fromStdString(m_userPaneSource());
        if (text != m_userPane->text())
            m_userPane->setText(text);
    }
}

void CMainFrame::OnTrayNotify(UINT id, UINT mouseMessage)
{
    // A left click counts only on this icon, while a right click opens the tray menu whatever the
    // id.
    if (mouseMessage == WM_LBUTTONDOWN && id == IDR_TRAYICON) {
        if (m_showErrors)
            m_showErrors();
    } else if (mouseMessage == WM_RBUTTONDOWN) {
        BuildTrayMenu()->popup(QCursor::pos());
    }
}

QMenu* CMainFrame::BuildTrayMenu()
{
    // The menu is rebuilt at each right click, and assigning the new one frees the previous menu.
    m_trayMenu = std::make_unique<QMenu>("Taskbar");
    AppendMenuItem(*m_trayMenu, ID_APP_EXIT, "Close Application", [this](UINT id) { OnCommand(id); });
    return m_trayMenu.get();
}

// ---- commands ---------------------------------------------------------------------------------

bool CMainFrame::IsFrameCommand(UINT id) const
{
    switch (id) {
    case ID_QUICK_START_GUIDE:
    case ID_HELP_INDEX:
    case ID_HELP_FINDER:
    case ID_OBJECT_BAR:
    case ID_SETTINGS:
    case ID_APP_EXIT:
        return true;
    default:
        return false;
    }
}

// ID_HELP_INDEX is accepted with no action. Any id the frame does not own goes to
// m_commandHandler, and every command, handled or not, ends with a refresh of all action states.
void CMainFrame::OnCommand(UINT id)
{
    switch (id) {
    case ID_QUICK_START_GUIDE:
        OnQuickStartGuide();
        break;
    case ID_HELP_FINDER:
        OnHelpFinder();
        break;
    case ID_HELP_INDEX:
        break;
    case ID_OBJECT_BAR:
        OnObjectBar();
        break;
    case ID_SETTINGS:
        OnSettings();
        break;
    case ID_APP_EXIT:
        close();
        break;
    default:
        if (!m_commandHandler || !m_commandHandler(id))
            TRACE("MainFrame: no handler for command %u\n", id);
        break;
    }
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandUI(CCmdUI& ui)
{
    // The state is reset to enabled, unchecked and check not set before each case decides.
    ui.enabled = TRUE;
    ui.checked = FALSE;
    ui.checkSet = false;
    switch (ui.id) {
    case ID_QUICK_START_GUIDE:
        ui.Enable(!QuickStartFilePath().empty());
        return;
    case ID_HELP_INDEX:
    case ID_HELP_FINDER:
        ui.Enable(!HelpFilePath().empty());
        return;
    case ID_OBJECT_BAR:
        ui.SetCheck(m_wndObjectBar && !m_wndObjectBar->isHidden());
        return;
    case ID_SETTINGS:
    case ID_APP_EXIT:
        return;
    default:
        // A command nobody handles is disabled; without update rules every command the
        // handler may run is enabled.
        if (!m_updateHandler)
            ui.Enable(m_commandHandler != nullptr);
        else if (!m_updateHandler(ui))
            ui.Enable(FALSE);
        if (IsDesignCommand(ui.id) && m_isAdministrator && !m_isAdministrator())
            ui.Enable(FALSE);
        return;
    }
}

QList<QAction*> CMainFrame::ToolBarActions() const
{
    QList<QAction*> actions;
    // Separators are skipped, and both tool bars are taken in order, when they exist.
    for (QToolBar* bar : {m_wndToolBar1, m_wndToolBar2})
        if (bar)
            for (QAction* action : bar->actions())
                if (!action->isSeparator())
                    actions.append(action);
    return actions;
}

QList<QAction*> CMainFrame::AllCommandActions() const
{
    QList<QAction*> actions;
    for (QAction* top : menuBar()->actions())
        if (QMenu* popup = top->menu())
            CollectMenuActions(*popup, actions);
    // Menu actions come first, then tool-bar actions, so an action on both is updated twice.
    return actions + ToolBarActions();
}

void CMainFrame::UpdateCommandStates()
{
    for (QAction* action : AllCommandActions())
        UpdateAction(action);
}

void CMainFrame::UpdateToolBarStates()
{
    for (QAction* action : ToolBarActions())
        UpdateAction(action);
}

// Items inserted at run time carry item data and stay enabled.
void CMainFrame::UpdateAction(QAction* action)
{
    CCmdUI ui;
    ui.id = action->data().toUInt();
    UpdateCommandUI(ui);
    // An action with an "itemData" property counts as inserted at run time.
    ApplyCommandState(action, ui, action->property("itemData").isValid());
}

// An action is touched only where its state changed: a tool-bar button is repainted then only.
void CMainFrame::ApplyCommandState(QAction* action, const CCmdUI& ui, bool inserted)
{
    // An inserted action stays enabled whatever the rules say. The checked state is touched only
    // when a rule set it, and the action becomes checkable at its first check.
    const bool enabled = ui.enabled || inserted;
    if (action->isEnabled() != enabled)
        action->setEnabled(enabled);
    if (!ui.checkSet)
        return;
    if (!action->isCheckable())
        action->setCheckable(true);
    if (action->isChecked() != bool(ui.checked))
        action->setChecked(ui.checked);
}

void CMainFrame::OnInitMenuPopup(QMenu* popup)
{
    if (!popup)
        return;
    QList<QAction*> actions;
    CollectMenuActions(*popup, actions);
    for (QAction* action : actions)
        UpdateAction(action);
}

void CMainFrame::OnObjectBar()
{
    // The object bar is created on demand, then its visibility is toggled.
    if (!m_wndObjectBar)
        CreateObjectBar();
    m_wndObjectBar->setHidden(!m_wndObjectBar->isHidden());
}

void CMainFrame::OnSettings()
{
    CSettingsDlg dialog(this);
    dialog.exec();
}

std::string CMainFrame::HelpFilePath() const
{
    // Language 0x0407 gives 0x07 and the German help, while 0x0409 or any other gives the English
    // one; the path is empty when that file is missing.
    return ExistingFile((m_wLanguage & 0x3FF) == LANG_GERMAN ? HELP_GERMAN : HELP_ENGLISH);
}

std::string CMainFrame::QuickStartFilePath() const
{
    return ExistingFile(HELP_QUICK_START);
}

void CMainFrame::OnHelpFinder()
{
    OpenHelp(HelpFilePath(), 1);
}

void CMainFrame::OnQuickStartGuide()
{
    OpenHelp(QuickStartFilePath(), 5);
}

void CMainFrame::OpenHelp(const std::string& fsPath, int showMode)
{
    if (fsPath.empty())
        return;
    // Without m_helpOpener the system opens the file, and the show mode is then unused.
    bool opened = m_helpOpener ? m_helpOpener(fsPath, showMode)
                               : QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(fsPath)));
    if (!opened)
        TRACE("MainFrame: help file %s not opened\n", fsPath.c_str());
}

// ---- bars -------------------------------------------------------------------------------------

void CMainFrame::ShowOnlineState(BOOL online)
{
    if (!m_wndToolBar2)
        return;
    // Only the action for the current state is checked here; the other action is left as it is.
    UINT wanted = online ? ID_WORKING_ONLINE : ID_WORKING_OFFLINE;
    for (QAction* action : m_wndToolBar2->actions())
        if (action->data().toUInt() == wanted)
            action->setChecked(true);
}

void CMainFrame::SetUserPaneText(const QString& text)
{
    if (m_userPane)
        m_userPane->setText(text);
}

// ---- full screen ------------------------------------------------------------------------------

void CMainFrame::SetFullScreen(int mode)
{
    // Mode 1 is ignored unless the station is embedded. Any other non-zero mode enters full screen
    // and 0 leaves it, and repeating the current mode does nothing.
    if (!m_embedded && mode == 1)
        return;
    if (!m_bFullScreen && mode != 0)
        EnterFullScreen();
    else if (m_bFullScreen && mode == 0)
        LeaveFullScreen();
}

void CMainFrame::EnterFullScreen()
{
    statusBar()->hide();
    if (m_wndReBar2)
        m_wndReBar2->hide();
    // The visibility of the tool bars, the object bar and the log pane is recorded before they
    // hide, so leaving full screen shows only what was visible.
    m_reBar1WasVisible = m_wndReBar1 && !m_wndReBar1->isHidden();
    if (m_wndReBar1)
        m_wndReBar1->hide();
    m_objectBarWasVisible = m_wndObjectBar && !m_wndObjectBar->isHidden();
    if (m_wndObjectBar)
        m_wndObjectBar->hide();
    m_menuSaved = true;
    menuBar()->hide();
    QWidget* logPane = LogPane();
    m_logPaneWasVisible = logPane && !logPane->isHidden();
    if (logPane)
        logPane->hide();
    m_wpPrev = saveGeometry();
    m_prevState = windowState();
    m_bFullScreen = 1;
    // Maximised is cleared so that full screen alone is set; the saved state and geometry bring it
    // back.
    setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowFullScreen);
}

// The menu bar comes back for an administrator only, as after a login.
void CMainFrame::LeaveFullScreen()
{
    // The menu shows when there is no administrator check, or when the check passes.
    if (m_menuSaved)
        menuBar()->setVisible(!m_isAdministrator || m_isAdministrator());
    if (m_wndReBar2)
        m_wndReBar2->show();
    statusBar()->show();
    if (m_wndReBar1 && m_reBar1WasVisible)
        m_wndReBar1->show();
    if (m_wndObjectBar && m_objectBarWasVisible)
        m_wndObjectBar->show();
    if (QWidget* logPane = LogPane(); logPane && m_logPaneWasVisible)
        logPane->show();
    m_bFullScreen = 0;
    // The window state is restored before the geometry, so the saved size applies to the restored
    // state.
    setWindowState(m_prevState);
    restoreGeometry(m_wpPrev);
}

void CMainFrame::SetLogPane(QPlainTextEdit* text) { m_logText = text; }

void CMainFrame::OnProjectStarting()
{
    // A project start clears the log pane's trace text.
    if (m_logText)
        CTraceWindowText::Clear(m_logText);
}

QWidget* CMainFrame::LogPane() const
{
    auto* splitter = dynamic_cast<CSplitterWndEx*>(centralWidget());
    // The log pane is the splitter's second widget. It is null while the central widget is the
    // plain placeholder OnCreate sets, or a splitter with one pane.
    return splitter && splitter->count() > 1 ? splitter->widget(1) : nullptr;
}

void CMainFrame::SetLogViewHeight(int height)
{
    if (auto* splitter = dynamic_cast<CSplitterWndEx*>(centralWidget()))
        splitter->SetLowerPaneHeight(height);
}

int CMainFrame::GetLogViewHeight() const
{
    auto* splitter = dynamic_cast<CSplitterWndEx*>(centralWidget());
    // 0 without a splitter.
    return splitter ? splitter->GetLowerPaneHeight() : 0;
}
