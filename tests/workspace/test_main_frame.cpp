// The main frame: its menus and bars, the one update function, the idle timer, the tray, the
// services it starts and the order in which it stops them, the panel board and full screen.
#include "CBoardLibrary.h"
#include "CMessageBox.h"
#include "CObjectBar.h"
#include "CPNDoc.h"
#include "CommandIds.h"
#include "MainFrameFixture.h"
#include "MainFrameMenu.h"
#include "TelnetCommand.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>

#include <sqlite3.h>

#include <map>
#include <set>

namespace {

// Collects the actions of every popup on the menu bar through CollectMenuActions. It returns the
// first one whose data holds the command id, or nullptr when none matches.
QAction* FindAction(CMainFrame& frame, UINT id)
{
    QList<QAction*> actions;
    for (QAction* top : frame.menuBar()->actions())
        if (top->menu())
            CollectMenuActions(*top->menu(), actions);
    for (QAction* action : actions)
        if (action->data().toUInt() == id)
            return action;
    return nullptr;
}

QAction* ToolBarButton(CMainFrame& frame, UINT id)
{
    // Searches the first tool bar before the second. An id present on both resolves to the first
    // bar's button.
    for (QToolBar* bar : {frame.GetToolBar1(), frame.GetToolBar2()})
        for (QAction* action : bar->actions())
            if (action->data().toUInt() == id)
                return action;
    return nullptr;
}

QStringList ButtonTexts(QToolBar* bar)
{
    QStringList texts;
    for (QAction* action : bar->actions())
        if (!action->isSeparator())
            texts << action->toolTip();
    return texts;
}

}  // namespace

using MainFrame = MainFrameFixture;

TEST_F(MainFrame, MenusCarryTheCommandIdsAndTexts)
{
    CMainFrame& made = CreateFrame();
    size_t count = 0;
    // MainMenuItems returns the table and sets count to its length. Entries with id 0 are skipped
    // below.
    const MENUITEMDEF* items = MainMenuItems(count);
    for (size_t i = 0; i < count; ++i) {
        if (!items[i].id)
            continue;
        QMenu* popup = FindSubMenu(*made.menuBar(), items[i].popup);
        ASSERT_NE(popup, nullptr) << items[i].popup;
        QAction* action = FindAction(made, items[i].id);
        ASSERT_NE(action, nullptr) << items[i].id;
        EXPECT_EQ(action->text(), items[i].text);
        EXPECT_TRUE(popup->actions().contains(action)) << items[i].text;
    }
    // The frame's own commands are among them.
    for (UINT id : {ID_OBJECT_BAR, ID_SETTINGS, ID_HELP_FINDER, ID_APP_EXIT})
        EXPECT_NE(FindAction(made, id), nullptr) << id;
    // "Quick Start Guide ..." is appended at the end of "&?".
    QMenu* help = FindSubMenu(*made.menuBar(), "&?");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->actions().last()->text(), "Quick Start Guide ...");
    EXPECT_EQ(help->actions().last()->data().toUInt(), ID_QUICK_START_GUIDE);
}

TEST_F(MainFrame, BarsHaveTheirButtonsPanesAndPlaces)
{
    CMainFrame& made = CreateFrame();
    EXPECT_EQ(ButtonTexts(made.GetToolBar1()), QStringList({"New", "Open", "Reload", "Save", "Print", "About"}));
    EXPECT_EQ(ButtonTexts(made.GetToolBar2()), QStringList({"Online", "Offline"}));

    // Returns false when no button on the second bar has the id. A missing button then fails the
    // checks the same way as an unchecked one.
    auto checked = [&](UINT id) {
        for (QAction* action : made.GetToolBar2()->actions())
            if (action->data().toUInt() == id)
                return action->isChecked();
        return false;
    };
    // The offline button starts checked. Each ShowOnlineState call checks exactly one of the two
    // buttons and clears the other.
    EXPECT_TRUE(checked(ID_WORKING_OFFLINE));
    made.ShowOnlineState(TRUE);
    EXPECT_TRUE(checked(ID_WORKING_ONLINE));
    EXPECT_FALSE(checked(ID_WORKING_OFFLINE));
    made.ShowOnlineState(FALSE);
    EXPECT_TRUE(checked(ID_WORKING_OFFLINE));
    EXPECT_FALSE(checked(ID_WORKING_ONLINE));

    EXPECT_NE(made.GetLayerTabBar(), nullptr);
    ASSERT_NE(made.GetObjectBar(), nullptr);
    EXPECT_EQ(made.dockWidgetArea(made.GetObjectBar()), Qt::LeftDockWidgetArea);
    // The status-bar pane is found by its object name, which is the decimal text of
    // ID_INDICATOR_USER.
    EXPECT_NE(made.statusBar()->findChild<QWidget*>(QString::number(ID_INDICATOR_USER)), nullptr);
}

TEST_F(MainFrame, UpdateFunctionSetsEnabledAndCheckedStates)
{
    CMainFrame& made = CreateFrame();
    // Nobody handles a document command yet: disabled.
    EXPECT_FALSE(FindAction(made, ID_FILE_SAVE)->isEnabled());

    bool saveEnabled = true;
    made.SetUpdateHandler([&](CCmdUI& ui) {
        if (ui.id == ID_FILE_SAVE) {
            ui.Enable(saveEnabled);
            return true;
        }
        if (ui.id == ID_VIEW_TOOLBAR) {
            ui.SetCheck(TRUE);
            return true;
        }
        return false;
    });
    struct Case {
        bool saveEnabled;
    };
    // Runs true, false, true so that the enabled state is shown to follow the handler in both
    // directions, not only once.
    for (Case c : {Case{true}, Case{false}, Case{true}}) {
        saveEnabled = c.saveEnabled;
        made.UpdateCommandStates();
        EXPECT_EQ(FindAction(made, ID_FILE_SAVE)->isEnabled(), c.saveEnabled);
    }
    EXPECT_TRUE(FindAction(made, ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_FALSE(FindAction(made, ID_FILE_OPEN)->isEnabled());

    // The object list's check follows the bar.
    QAction* objectList = FindAction(made, ID_OBJECT_BAR);
    EXPECT_TRUE(objectList->isChecked());
    // Each ID_OBJECT_BAR command toggles the bar. The menu check follows the bar's visibility
    // after each toggle.
    made.OnCommand(ID_OBJECT_BAR);
    EXPECT_TRUE(made.GetObjectBar()->isHidden());
    EXPECT_FALSE(objectList->isChecked());
    made.OnCommand(ID_OBJECT_BAR);
    EXPECT_TRUE(objectList->isChecked());

    // An item inserted at run time with item data stays enabled in its popup.
    QMenu* tools = FindSubMenu(*made.menuBar(), "&Tools");
    // An item added after the menu was built, with id 16384 and item data 1. OnInitMenuPopup must
    // leave it enabled. In the same pass ID_SPL_CALCULATOR stays disabled.
    QAction* inserted = AppendMenuItem(*tools, 16384, "Inserted", nullptr);
    inserted->setProperty("itemData", QVariant::fromValue<qulonglong>(1));
    made.OnInitMenuPopup(tools);
    EXPECT_TRUE(inserted->isEnabled());
    EXPECT_FALSE(FindAction(made, ID_SPL_CALCULATOR)->isEnabled());
}

// The tool-bar buttons show their commands' states from the first paint on and follow them at
// the frame's tick where a state changes without a command of the frame: the start opens its
// project once the frame is built, a console line opens one while the window is shown. A tick
// that finds no change touches no button.
TEST_F(MainFrame, ToolBarFollowsStatesChangedOutsideTheFrame)
{
    // A project file with an administrator password line and a grid line. Opening it is what makes
    // doc.CanReload() true.
    folder.write("Projects/Show.pn", "password=Administrator,,1\r\ngrid=8\r\n");
    enum class Opened { AtTheStart, ByTheConsole };
    for (Opened opened : {Opened::AtTheStart, Opened::ByTheConsole}) {
        SCOPED_TRACE(opened == Opened::AtTheStart ? "at the start" : "by the console");
        CPNDoc doc;
        CMainFrame& made = MakeFrame();
        made.SetRootObject(&doc);
        // Claims every command so that none falls through while the frame is created and shown.
        made.SetCommandHandler([](UINT) { return true; });
        made.SetUpdateHandler([&doc](CCmdUI& ui) {
            if (ui.id != ID_FILE_RELOAD)
                return false;
            ui.Enable(doc.CanReload());
            return true;
        });
        // OnCreate returns 0 on success. The reload button is read only after this, once the bars
        // exist.
        ASSERT_EQ(made.OnCreate(), 0);
        QAction* reload = ToolBarButton(made, ID_FILE_RELOAD);
        EXPECT_FALSE(reload->isEnabled()) << "no project yet";
        if (opened == Opened::AtTheStart) {
            ASSERT_TRUE(doc.OnOpenDocument(folder.file("Projects/Show.pn").c_str()));
            made.show();
        } else {
            made.show();
            TelnetSessionState session;
            TelnetCommand(&doc, "doc*load=Projects\\Show.pn", session);
            ASSERT_TRUE(doc.CanReload());
            // Loading through the console is no command of the frame. The button therefore changes
            // only at this explicit idle tick.
            made.OnTimer(IDLE_TIMER_ID);
        }
        EXPECT_TRUE(reload->isEnabled());

        QSignalSpy changed(reload, &QAction::changed);
        // A tick with nothing changed must not emit QAction::changed for the button.
        made.OnTimer(IDLE_TIMER_ID);
        EXPECT_EQ(changed.count(), 0);
        // Destroys the frame, which holds &doc as its root object, before doc goes out of scope at
        // the end of the pass.
        frame.reset();
    }
}

// The console the frame starts bounds a user by the open document's layers: he changes to a layer
// of his that the project has, not to one of his that it lacks; the document's other sets are the
// administrator's.
TEST_F(MainFrame, ConsoleBoundsAUserByTheDocumentsLayers)
{
    // The project defines layers 1 and 3 but no layer 2.
    folder.write("Projects/Layers.pn",
                 "password=Administrator,,1\r\nlayer=1,Ground,,0x0,,\r\nlayer=3,Roof,,0x0,,\r\n");
    CPNDoc doc;
    CMainFrame& made = MakeFrame();
    made.SetRootObject(&doc);
    ASSERT_EQ(made.OnCreate(), 0);
    ASSERT_TRUE(doc.OnOpenDocument(folder.file("Projects/Layers.pn").c_str()));
    doc.GetLayerList().SelectLayer(0, false);
    const ConsoleProject* project = made.GetTelnetContext().project;

    TelnetSessionState user;
    // Bit n of the mask stands for layer n + 1, so bits 1 and 2 give layers 2 and 3.
    user.user = ConsoleUser{"anna", (1u << 1) | (1u << 2), false};  // layers 2 and 3
    TelnetCommand(&doc, "doc*changelayer=2", user, project);
    EXPECT_EQ(doc.GetLayerList().GetActiveLayerNumber(), 0) << "the project has no layer 2";
    TelnetCommand(&doc, "doc*changelayer=3", user, project);
    // Layer 3 is both the user's and the project's. The active number counts from 0, so layer 3
    // reads as 2.
    EXPECT_EQ(doc.GetLayerList().GetActiveLayerNumber(), 2);
    TelnetCommand(&doc, "doc*password=mallory,x,0", user, project);
    EXPECT_EQ(doc.GetUserTable().Find("mallory"), nullptr);
    TelnetSessionState administrator;
    administrator.user = ConsoleUser{"Administrator", 0, true};
    TelnetCommand(&doc, "doc*password=mallory,x,0", administrator, project);
    EXPECT_NE(doc.GetUserTable().Find("mallory"), nullptr);
    frame.reset();
}

TEST_F(MainFrame, HelpItemsFollowTheirFilesAndLanguage)
{
    struct Case {
        const char* language;
        const char* file;
        bool topics;
    };
    // Each case is a language value, the help file placed in the folder and whether help topics
    // are enabled. "407" without the 0x prefix also counts as German when the German file is
    // there. With no file, topics are disabled.
    const Case cases[] = {
        {"0x409", "Help/Kelo-Net_e.chm", true},
        {"0x407", "Help/Kelo-Net_e.chm", false},  // German needs the German file
        {"407", "Help/Kelo-Net_d.chm", true},
        {"0x409", nullptr, false},
    };
    for (const Case& c : cases) {
        TempProgramFolder local;
        local.write("Kelo.INI", std::string("language=") + c.language + "\r\n");
        if (c.file)
            local.write(c.file, "help");
        CMainFrame made(false, std::chrono::milliseconds(50));
        ConfigureServices(made);
        ASSERT_EQ(made.OnCreate(), 0);
        std::vector<std::string> opened;
        made.SetHelpOpener([&](const std::string& path, int) {
            opened.push_back(path);
            return true;
        });
        made.UpdateCommandStates();
        EXPECT_EQ(FindAction(made, ID_HELP_FINDER)->isEnabled(), c.topics) << c.language << " " << (c.file ? c.file : "");
        made.OnCommand(ID_HELP_FINDER);
        EXPECT_EQ(opened.size(), c.topics ? 1u : 0u);
        // The quick start guide entry stays disabled in every case here.
        EXPECT_FALSE(FindAction(made, ID_QUICK_START_GUIDE)->isEnabled());
        made.OnDestroy();
    }
}

TEST_F(MainFrame, CommandsTheFrameDoesNotOwnGoToTheHandler)
{
    CMainFrame& made = CreateFrame();
    std::vector<UINT> ran;
    made.SetCommandHandler([&](UINT id) {
        ran.push_back(id);
        return true;
    });
    // The update pass must come first. A disabled QAction ignores trigger(), so the two recorded
    // ids also show that the pass enabled both commands.
    made.UpdateCommandStates();
    FindAction(made, ID_FILE_SAVE)->trigger();
    for (QAction* action : made.GetToolBar2()->actions())
        if (action->data().toUInt() == ID_WORKING_ONLINE)
            action->trigger();
    EXPECT_EQ(ran, (std::vector<UINT>{ID_FILE_SAVE, ID_WORKING_ONLINE}));
}

TEST_F(MainFrame, BuildsWithoutViewOrDocument)
{
    CMainFrame& made = CreateFrame();
    EXPECT_EQ(made.GetDocHostinfo(), nullptr);
    EXPECT_EQ(g_pMainFrame, &made);
    // Without a root object the console has nothing to serve; the UDP service runs.
    EXPECT_EQ(TelnetServerPort(&made.GetTelnetContext()), 0);
    EXPECT_TRUE(pumpUntil([&] { return made.GetUdpContext().boundPort != 0; }));
    EXPECT_EQ(made.GetFtpContext().listeningPort, 0);
    // No panel board is opened by a default frame, so the global board handle stays 0.
    EXPECT_EQ(g_hBoard, 0u);
    frame.reset();
    EXPECT_EQ(g_pMainFrame, nullptr);
}

// The doors' place as the frame reads it: a value that no longer reads (the start checked it
// before) keeps every door to this host, never on every address.
TEST_F(MainFrame, DoorsKeepToThisHostWhenTheirPlaceNoLongerReads)
{
    // Each case writes one setting into the profile. It gives the address both telnet and FTP must
    // use. A valid address is taken as written. An octet of 256, a port of 0 and a port with
    // trailing text all fall back to 127.0.0.1.
    const struct {
        const char* key;
        const char* value;
        const char* address;
    } cases[] = {
        {"ListenAddress", "10.9.0.1", "10.9.0.1"},
        {"ListenAddress", "10.9.0.256", "127.0.0.1"},
        {"ConsolePort", "0", "127.0.0.1"},
        {"FtpPort", "21x", "127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        folder.write("profile.ini", std::string("[Settings]\n") + c.key + "=" + c.value + "\n");
        CMainFrame made(false, std::chrono::milliseconds(50));
        EXPECT_EQ(made.GetTelnetContext().address, c.address);
        EXPECT_EQ(made.GetFtpContext().settings.address, c.address);
    }
}

TEST_F(MainFrame, IdleTimerCallsTheHandlerUntilDestroyed)
{
    CMainFrame& made = MakeFrame();
    int ticks = 0;
    made.SetIdleHandler([&] { ++ticks; });
    // Pumps 60 ms before OnCreate. No tick may come then, because the timer starts only with the
    // window.
    pumpUntil([] { return false; }, 60);
    EXPECT_EQ(ticks, 0);  // no timer before the window is created
    ASSERT_EQ(made.OnCreate(), 0);
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 3; }));
    made.OnDestroy();
    int after = ticks;
    // Pumps 80 ms after OnDestroy. The count must not move, showing the timer was stopped.
    pumpUntil([] { return false; }, 80);
    EXPECT_EQ(ticks, after);
}

TEST_F(MainFrame, ShutDownStopsServicesInOrderThenWritesSettings)
{
    CDocumentHost root;
    CRootWindow window(&root, RootWindowProc(root));
    WriteSettings("ftp=1\r\n");
    CMainFrame& made = MakeFrame();
    made.SetRootObject(&root);
    ASSERT_EQ(made.OnCreate(), 0);
    EXPECT_EQ(made.GetTelnetContext().root, &root);
    EXPECT_NE(TelnetServerPort(&made.GetTelnetContext()), 0);
    ASSERT_TRUE(pumpUntil([&] { return made.GetUdpContext().boundPort != 0; }));
    EXPECT_NE(made.GetFtpContext().listeningPort, 0);
    std::remove(folder.file("Kelo.INI").c_str());

    struct Seen {
        CMainFrame::ShutdownStep step;
        bool telnet, udp, ftp, settings;
    };
    std::vector<Seen> seen;
    // Records at each step which services still run and whether the settings file exists. The
    // expected table then pins the order telnet, UDP, FTP, settings.
    made.SetShutdownObserver([&](CMainFrame::ShutdownStep step) {
        seen.push_back({step, TelnetServerPort(&made.GetTelnetContext()) != 0,
                        made.GetUdpContext().running != 0, made.GetFtpContext().listeningPort != 0,
                        SettingsExist()});
    });
    made.close();
    using S = CMainFrame::ShutdownStep;
    ASSERT_EQ(seen.size(), 4u);
    // step, then which of telnet / UDP / FTP still run and whether the file exists
    const Seen expected[] = {
        {S::TelnetStopped, false, true, true, false},
        {S::UdpStopped, false, false, true, false},
        {S::FtpStopped, false, false, false, false},
        {S::SettingsWritten, false, false, false, true},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].step, expected[i].step) << i;
        EXPECT_EQ(seen[i].telnet, expected[i].telnet) << i;
        EXPECT_EQ(seen[i].udp, expected[i].udp) << i;
        EXPECT_EQ(seen[i].ftp, expected[i].ftp) << i;
        EXPECT_EQ(seen[i].settings, expected[i].settings) << i;
    }
    // The value written at shut-down is the one read at start, though the file was deleted in
    // between.
    EXPECT_EQ(SettingsValue("ftp"), "1");
    seen.clear();
    frame.reset();  // the destructor does not stop or write a second time
    EXPECT_TRUE(seen.empty());
}

TEST_F(MainFrame, ApplicationStartIsLoggedWhenAsked)
{
    // Points the event logger at Log/frame.db and asks for application starts to be logged.
    WriteSettings("eventlogger.file=Log\\frame.db\r\nlogging=applicationstart\r\n");
    CMainFrame& made = MakeFrame();
    made.SetProgramVersion("V 3.1.0");
    ASSERT_EQ(made.OnCreate(), 0);
    auto count = [&] {
        sqlite3* db = nullptr;
        // Stays -1 when the database cannot be opened or the query fails, so a missing database
        // never counts as the expected 1.
        int rows = -1;
        if (sqlite3_open_v2(folder.file("Log/frame.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            const char* sql = "SELECT COUNT(*) FROM log_messages WHERE detail='Start' AND facility='V 3.1.0'"
                              " AND device='Application'";
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                rows = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return rows;
    };
    // Waits because the row may appear after OnCreate returns. Exactly one matching row must show
    // up.
    EXPECT_TRUE(pumpUntil([&] { return count() == 1; }));
}

TEST_F(MainFrame, TrayClicksOpenErrorsOrOfferClose)
{
    CMainFrame& made = CreateFrame();
    int errors = 0;
    made.SetShowErrorsHandler([&] { ++errors; });
    // Only a left button press on IDR_TRAYICON counts. Another icon id and a mouse move are
    // ignored, which gives a count of 1.
    made.OnTrayNotify(IDR_TRAYICON, WM_LBUTTONDOWN);
    made.OnTrayNotify(IDR_TRAYICON + 1, WM_LBUTTONDOWN);
    made.OnTrayNotify(IDR_TRAYICON, WM_MOUSEMOVE);
    EXPECT_EQ(errors, 1);

    QMenu* menu = made.BuildTrayMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* close = menu->actions().first();
    EXPECT_EQ(close->text(), "Close Application");
    EXPECT_EQ(close->data().toUInt(), ID_APP_EXIT);
    // Triggering the menu's single close item runs the window's shut-down. The settings file it
    // writes shows that the shut-down ran.
    close->trigger();
    EXPECT_TRUE(SettingsExist());  // the window went through its shut-down
}

namespace {

// A panel board that records its calls.
class RecordingBoard : public CBoardLibrary {
public:
    // failInits is the number of Initialize calls, counted from the first, that return FALSE.
    explicit RecordingBoard(std::vector<std::string>& log, int failInits = 0) : m_log(log), m_failInits(failInits) {}
    BOOL Initialize() override
    {
        m_log.push_back("init");
        // Post-decrement: with failInits 1, the first call sees 1 > 0 and fails, and every later
        // call sees 0 or less and succeeds.
        return m_failInits-- > 0 ? FALSE : TRUE;
    }
    BOOL InstallDriver(int install) override
    {
        m_log.push_back("driver " + std::to_string(install));
        return TRUE;
    }
    BOOL BoardOpen(const char* boardClass, int, int, BOARDHANDLE* handle) override
    {
        m_log.push_back(std::string("open ") + boardClass);
        *handle = 77;
        return TRUE;
    }
    BOOL WriteRegister(BOARDHANDLE board, int, int address, int reg, int value) override
    {
        char text[64];
        // %#x prints nonzero values with a 0x prefix but prints 0 as plain "0". This is why the
        // expected lines mix "0x50", "0xf0" and "0".
        snprintf(text, sizeof text, "write %u %#x %d %#x", board, address, reg, value);
        m_log.push_back(text);
        return TRUE;
    }
    BOOL GetTemperature(BOARDHANDLE, int* temperature) override
    {
        *temperature = 40;
        return TRUE;
    }
    BOOL BoardClose(BOARDHANDLE board) override
    {
        m_log.push_back("close " + std::to_string(board));
        return TRUE;
    }

private:
    std::vector<std::string>& m_log;
    int m_failInits;
};

}  // namespace

TEST_F(MainFrame, PanelBoardArmsAndDisarmsTheWatchdog)
{
    std::vector<std::string> messages;
    a_SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    struct Case {
        int failedInits;
        bool opened;
        size_t boxes;
    };
    // Each case gives the failing Initialize calls, whether the board opens and the number of
    // boxes. No failure opens the board silently. One failure shows a box, loads the driver and
    // opens. Two failures show a box and leave the board closed.
    for (Case c : {Case{0, true, 0}, Case{1, true, 1}, Case{2, false, 1}}) {
        messages.clear();
        std::vector<std::string> log;
        CMainFrame& made = MakeFrame(true);
        made.SetBoardLibrary(std::make_unique<RecordingBoard>(log, c.failedInits));
        ASSERT_EQ(made.OnCreate(), 0);
        EXPECT_EQ(g_hBoard, c.opened ? 77u : 0u);
        EXPECT_EQ(messages.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(messages[0], "Can not initialize Jida DLL, trying to load driver");
        }
        made.OnDestroy();
        EXPECT_EQ(g_hBoard, 0u);
        std::vector<std::string> expected;
        // A failed first init is followed by the driver install and a second init. The register
        // writes and the close appear only when the board was opened.
        if (c.failedInits)
            expected = {"init", "driver 1", "init"};
        else
            expected = {"init", "init"};
        if (c.opened)
            expected.insert(expected.end(), {"open CPU", "write 77 0x50 0 0", "write 77 0x50 1 0xf0",
                                             "write 77 0x50 0 0xff", "write 77 0x50 1 0xff", "close 77"});
        EXPECT_EQ(log, expected) << c.failedInits;
        // Resets the fixture's frame before the next pass creates a new one with a new board
        // library.
        frame.reset();
    }
    a_SetMessageBoxHandler(a_PrintMessageBox);
}

TEST_F(MainFrame, LinuxHasNoBoard)
{
    CreateFrame(true);
    // A frame built through CreateFrame(true) with no board library set must leave the board
    // handle at 0.
    EXPECT_EQ(g_hBoard, 0u);
}

TEST_F(MainFrame, FullScreenHidesBarsAndRestoresThoseThatWereVisible)
{
    CMainFrame& made = CreateFrame();
    // Mode 1 alone does not enter full screen, as IsFullScreen stays 0.
    made.SetFullScreen(1);  // panel mode only
    EXPECT_EQ(made.IsFullScreen(), 0);

    made.GetObjectBar()->hide();
    made.SetFullScreen(2);
    EXPECT_EQ(made.IsFullScreen(), 1);
    for (QWidget* bar : std::initializer_list<QWidget*>{made.statusBar(), made.GetToolBar(), made.GetReBar2(),
                                                        made.GetObjectBar(), made.menuBar()})
        EXPECT_TRUE(bar->isHidden()) << bar->objectName().toStdString();
    // A second request for mode 2 while already in it changes nothing.
    made.SetFullScreen(2);  // already in: nothing changes
    EXPECT_EQ(made.IsFullScreen(), 1);

    made.SetFullScreen(0);
    EXPECT_EQ(made.IsFullScreen(), 0);
    EXPECT_FALSE(made.statusBar()->isHidden());
    EXPECT_FALSE(made.GetToolBar()->isHidden());
    EXPECT_FALSE(made.GetReBar2()->isHidden());
    EXPECT_TRUE(made.GetObjectBar()->isHidden());  // was hidden before
    EXPECT_FALSE(made.menuBar()->isHidden());

    // A user who is no administrator gets no menu back.
    made.SetAdministratorCheck([] { return false; });
    made.SetFullScreen(2);
    made.SetFullScreen(0);
    EXPECT_TRUE(made.menuBar()->isHidden());
}

// The progress display covers the first pane's message while it is shown and gives it back when
// it goes; a message set meanwhile is the one shown afterwards.
TEST_F(MainFrame, ProgressDisplayCoversTheMessageUntilItGoes)
{
    CMainFrame& made = CreateFrame();
    made.show();
    QStatusBar* bar = made.statusBar();
    made.SetStatusText("Reading ...");
    // Shows 40 of a 0-to-100 range with its label. While it shows, the status bar's current
    // message is empty.
    made.SetProgress("Loading...", 40);
    auto* progress = bar->findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->value(), 40);
    EXPECT_EQ(progress->maximum(), 100);
    bool labelled = false;
    for (QLabel* label : bar->findChildren<QLabel*>())
        labelled = labelled || (label->isVisible() && label->text() == "Loading...");
    EXPECT_TRUE(labelled);
    EXPECT_TRUE(bar->currentMessage().isEmpty());

    made.SetProgress("Loading...", 100);
    EXPECT_EQ(progress->value(), 100);
    // Hiding the progress puts back "Reading ...", the message set before it showed.
    made.HideProgress();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(bar->currentMessage(), "Reading ...");

    made.SetProgress("Finishing ...", 100);
    // A message set while progress shows is not displayed yet. It is the one that appears once the
    // progress is hidden.
    made.SetStatusText("Ready");
    EXPECT_TRUE(bar->currentMessage().isEmpty());
    made.HideProgress();
    EXPECT_EQ(bar->currentMessage(), "Ready");
}
