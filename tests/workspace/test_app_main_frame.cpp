// The application's links between the main frame, the workspace view and the document.
#include "AppMainFrame.h"
#include "CPNDoc.h"
#include "CPNView.h"
#include "CSplitterWndEx.h"
#include "MainFrameFixture.h"

#include <QMainWindow>
#include <QScrollArea>

#include <memory>

namespace {

class AppMainFrameTest : public MainFrameFixture {
protected:
    // The frame of the application around `view`, its services on free local ports.
    AppMainFrame& MakeAppFrame(QWidget* client)
    {
        app = std::make_unique<AppMainFrame>(false);
        ConfigureServices(*app->GetFrame());
        app->Connect(*doc, "V 9.9.9", [](UINT) { return false; }, [](CCmdUI&) { return false; });
        EXPECT_TRUE(app->Create(*doc, client));
        return *app;
    }

    void TearDown() override
    {
        app.reset();
        doc.reset();
        MainFrameFixture::TearDown();
    }

    std::unique_ptr<CPNDoc> doc = std::make_unique<CPNDoc>();
    std::unique_ptr<AppMainFrame> app;
};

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
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 3; }, 2000));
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
    EXPECT_TRUE(pumpUntil([&] { return doc->GetLayerList().Size() > 0; }, 2000));
}

}  // namespace
