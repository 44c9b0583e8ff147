// The application's links between the main frame, the workspace view and the document.
#include "AppFrameFixture.h"
#include "AppMainFrame.h"
#include "CLogView.h"
#include "CMachineInfo.h"
#include "CPNDoc.h"
#include "CSettingsDlg.h"
#include "CommandIds.h"
#include "CPNView.h"
#include "CSplitterWndEx.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>
#include <QScrollArea>

#include <memory>

namespace {

TEST_F(AppMainFrameTest, ViewBecomesTheRootWindowAndTheFrameDrivesTheDocument)
{
    WriteSettings("logging=online\r\n");
    auto* view = new CPNView(doc.get(), &doc->GetLayerList());
    doc->SetRootWindow(view);
    EXPECT_EQ(doc->GetRootWindow(), nullptr);  // the stand-in window is gone
    EXPECT_EQ(doc->m_hWnd, view);

    AppMainFrame& made = MakeAppFrame(view);
    EXPECT_EQ(made.GetWindow()->centralWidget(), view);
    EXPECT_EQ(made.GetFrame()->GetTelnetContext().root, doc.get());
    EXPECT_EQ(doc->m_hInvalidateWnd, made.GetWindow());
    // The options of "Kelo.INI", read while the window is built.
    EXPECT_TRUE(doc->m_loggingOption(CMainFrame::LOG_ONLINE));
    EXPECT_FALSE(doc->m_loggingOption(CMainFrame::LOG_APPLICATIONSTART));
    // The frame's timer runs the document's idle tick.
    int ticks = 0;
    CPNDoc::SetTickSource([&ticks] {
        ++ticks;
        return CIdleTick::MonotonicTicks();
    });
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 3; }));
    made.Destroy();
    CPNDoc::SetTickSource({});
}

// The root keyword `logview` sets and reads the log pane's height in the frame's splitter.
TEST_F(AppMainFrameTest, LogViewKeywordSizesTheLogPane)
{
    auto* splitter = new CSplitterWndEx;
    splitter->addWidget(new QWidget);
    splitter->addWidget(new QWidget);
    AppMainFrame& made = MakeAppFrame(splitter);
    EXPECT_EQ(doc->LoadLine("logview=120"), 1);
    EXPECT_EQ(splitter->GetLowerPaneHeight(), 120);
    EXPECT_EQ(a_SetObjectText(doc.get(), "logview", "abc"), 1) << "text that does not parse is ignored";
    EXPECT_EQ(splitter->GetLowerPaneHeight(), 120);

    std::string text;
    EXPECT_EQ(a_GetObjectText(doc.get(), "logview", text), 1);
    EXPECT_EQ(text, "120");
    int height = 120;  // a poller's current value: unchanged gets answer 0
    REQUESTITEM get{REQ_GET, uint32_t(doc->FindKeyword("logview")), TYPE_INT, 0, &height, nullptr, 0};
    EXPECT_EQ(doc->OnMessage(0, reinterpret_cast<long>(&get)), 0);
    made.Destroy();
}

// The frame's option "start with the last project" writes or clears "LastProject" through the
// document, which knows the project's path.
TEST_F(AppMainFrameTest, StartWithLastProjectOptionStoresTheOpenProject)
{
    AppMainFrame& made = MakeAppFrame(new QWidget);
    doc->SetPathName(folder.file("Show.pn"));
    made.GetFrame()->SetStartWithLastProject(TRUE);
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), folder.file("Show.pn"));
    made.GetFrame()->SetStartWithLastProject(FALSE);
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), "");
}

// A failed open queues a new project; that still happens once the document's own window has
// made way for the view.
TEST_F(AppMainFrameTest, FailedOpenStillQueuesANewProjectWithTheViewAsRootWindow)
{
    CPNView view(doc.get(), &doc->GetLayerList());
    doc->SetRootWindow(&view);
    EXPECT_FALSE(doc->OnOpenDocument(folder.file("missing.pn").c_str()));
    EXPECT_EQ(doc->GetLayerList().Size(), 0u);
    EXPECT_TRUE(pumpUntil([&] { return doc->GetLayerList().Size() > 0; }));
}

// What the frame shows follows the document while the program runs: the version in the
// discovery service, the online state on the tool bar, the logging options of the settings
// dialog.
TEST_F(AppMainFrameTest, FrameFollowsTheDocument)
{
    CMainFrame& frame = *MakeAppFrame(new QWidget).GetFrame();
    EXPECT_EQ(frame.GetUdpContext().version, "V 9.9.9");

    auto checked = [&frame](UINT id) {
        for (QAction* action : frame.GetToolBar2()->actions())
            if (action->data().toUInt() == id)
                return action->isChecked();
        return false;
    };
    doc->SetOnline(1);
    EXPECT_TRUE(checked(ID_WORKING_ONLINE));
    doc->SetOnline(0);
    EXPECT_TRUE(checked(ID_WORKING_OFFLINE));

    EXPECT_FALSE(doc->m_loggingOption(CMainFrame::LOG_ONLINE));
    {
        CSettingsDlg dialog(&frame);
        dialog.findChild<QCheckBox*>(QString::number(CSettingsDlg::IDC_LOG_USERCHANGE + CMainFrame::LOG_ONLINE))
            ->setChecked(true);
        dialog.OnOK();
    }
    EXPECT_TRUE(doc->m_loggingOption(CMainFrame::LOG_ONLINE)) << "the option works without a restart";
    frame.OnDestroy();
}

// The status bar's user pane shows who is logged in; the administrator with the account the
// program runs for.
TEST_F(AppMainFrameTest, UserPaneFollowsTheLogin)
{
    auto* view = new CPNView(doc.get(), &doc->GetLayerList());
    AppMainFrame& made = MakeAppFrame(view);
    made.ConnectView(*doc, *view);
    ASSERT_TRUE(doc->OnNewDocument());  // the administrator
    doc->LoadLine("password=Operator,op,1");
    auto* pane = made.GetWindow()->findChild<QLabel*>(QString::number(ID_INDICATOR_USER));
    ASSERT_NE(pane, nullptr);
    const std::string account = CMachineInfo::Current().GetUserName();
    ASSERT_FALSE(account.empty());
    const std::pair<const char*, std::string> cases[] = {
        {"Administrator", "Administrator (\"" + account + "\")"},
        {"Operator", "Operator"},
    };
    for (const auto& [user, text] : cases) {
        ASSERT_TRUE(doc->GetUserTable().SetCurrentUser(user)) << user;
        EXPECT_TRUE(pumpUntil([&, expected = text] { return pane->text().toStdString() == expected; }))
            << user << ": " << pane->text().toStdString();
    }
    made.Destroy();
}

// Full screen gives the whole window to the view: the log pane goes and comes back after.
TEST_F(AppMainFrameTest, FullScreenHidesTheLogPane)
{
    auto* splitter = new CSplitterWndEx;
    splitter->addWidget(new QWidget);
    auto* log = new CLogView;
    splitter->addWidget(log);
    CMainFrame& frame = *MakeAppFrame(splitter).GetFrame();
    frame.SetFullScreen(2);
    EXPECT_TRUE(log->isHidden());
    frame.SetFullScreen(0);
    EXPECT_FALSE(log->isHidden());
    frame.OnDestroy();
}

// Each new or opened project starts with an empty log pane, without the lines the pane had not
// shown yet either.
TEST_F(AppMainFrameTest, LogPaneIsClearedForEachProject)
{
    AppMainFrame& made = MakeAppFrame(new QWidget);
    CLogView log;
    made.ConnectLogPane(&log);
    for (auto start : {+[](CPNDoc& d) { return d.OnNewDocument() != FALSE; },
                       +[](CPNDoc& d) { return d.OnOpenDocument("/no/such/project.pn") != FALSE; }}) {
        log.setPlainText("line of the last project");
        EDITTRACE(log.GetTraceWindow(), "last line of the last project");
        start(*doc);
        QCoreApplication::processEvents();
        EXPECT_FALSE(log.toPlainText().contains("of the last project")) << log.toPlainText().toStdString();
    }
    made.Destroy();
}

}  // namespace
