// The document's commands that reach the main frame: the tool bar, the tool windows from
// templates, the "Errors" window with the log file, and the function keys pressed in the view.
#include "AppFrameFixture.h"
#include "CContainerFrameWnd.h"
#include "CPNView.h"
#include "CTextFileView.h"
#include "CommandIds.h"
#include "../document/DocumentTestFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolBar>

#include <cstdio>

namespace {

std::vector<CContainerFrameWnd*> ErrorsWindows()
{
    std::vector<CContainerFrameWnd*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<CContainerFrameWnd*>(widget); frame && frame->isVisible())
            found.push_back(frame);
    return found;
}

QWidget* g_toolWindow = nullptr;

HWND MakeToolWindow(const CREATESTRUCT& cs)
{
    g_toolWindow = new QWidget(cs.hwndParent);
    g_toolWindow->setWindowTitle(QString::fromStdString(cs.name));
    return g_toolWindow;
}

class FrameCommands : public AppMainFrameTest {
protected:
    void SetUp() override
    {
        AppMainFrameTest::SetUp();
        MakeAppFrame(new QWidget);
        g_toolWindow = nullptr;
    }
    void TearDown() override
    {
        app->Destroy();
        CPNDoc::SetTickSource({});
        AppMainFrameTest::TearDown();
    }
    void Log(const char* text)
    {
        fputs(text, doc->GetLogFile());
        fflush(doc->GetLogFile());
    }
    void TickAt(uint32_t ms)
    {
        CPNDoc::SetTickSource([ms] { return ms; });
        doc->ProcessIdle();
    }
};

TEST_F(FrameCommands, ToolbarTogglesTheMainToolBar)
{
    QToolBar* bar = app->GetFrame()->GetToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(doc->IsToolBarVisible());
    doc->OnViewToolbar();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(doc->IsToolBarVisible());
    doc->OnViewToolbar();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(doc->IsToolBarVisible());
}

// A known template is shown on top with its title; an unknown one shows nothing and is traced.
TEST_F(FrameCommands, ToolWindowCommandsLoadTheirTemplates)
{
    TraceCollector trace;
    a_RegisterTemplate("splcalculator", MakeToolWindow);
    EXPECT_TRUE(doc->OnToolWindowCommand(ID_SPL_CALCULATOR));
    ASSERT_NE(g_toolWindow, nullptr);
    EXPECT_TRUE(g_toolWindow->isVisible());
    EXPECT_EQ(g_toolWindow->windowTitle(), "SPL Calculator");
    delete g_toolWindow;
    a_UnregisterTemplate("splcalculator");

    g_toolWindow = nullptr;
    EXPECT_TRUE(doc->OnToolWindowCommand(ID_EVENT_SCHEDULER));
    EXPECT_EQ(g_toolWindow, nullptr);
    EXPECT_TRUE(trace.contains("chronel"));

    EXPECT_FALSE(doc->OnToolWindowCommand(ID_FILE_SAVE));
}

TEST_F(FrameCommands, ErrorsWindowShowsTheLogFileOnceAndFollowsIt)
{
    Log("first line\n");
    doc->ShowTextFileWindow();
    doc->ShowTextFileWindow();
    std::vector<CContainerFrameWnd*> windows = ErrorsWindows();
    ASSERT_EQ(windows.size(), 1u);
    CContainerFrameWnd* errors = windows.front();
    EXPECT_EQ(errors->windowTitle(), "Errors");
    EXPECT_EQ(errors->size(), QSize(400, 400));
    EXPECT_TRUE(errors->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(errors->windowFlags() & Qt::Tool, Qt::Tool);
    EXPECT_EQ(errors->GetView()->toPlainText(), "first line\n");

    Log("second line\n");
    TickAt(20000);  // the spool step of the idle tick
    EXPECT_EQ(errors->GetView()->toPlainText(), "first line\nsecond line\n");

    // Closed by the user, it comes back when new text is logged.
    errors->close();
    ASSERT_TRUE(pumpUntil([] { return ErrorsWindows().empty(); }));
    EXPECT_FALSE(doc->HasTextFileWindow());
    doc->m_dwNewLogText = 1;
    TickAt(40000);
    EXPECT_EQ(ErrorsWindows().size(), 1u);
    EXPECT_EQ(doc->m_dwNewLogText, 0u);
}

TEST_F(FrameCommands, ALeftClickOnTheTrayIconOpensTheErrorsWindow)
{
    app->GetFrame()->OnTrayNotify(IDR_TRAYICON, WM_RBUTTONDOWN);
    EXPECT_TRUE(ErrorsWindows().empty());
    app->GetFrame()->OnTrayNotify(IDR_TRAYICON, WM_LBUTTONDOWN);
    EXPECT_EQ(ErrorsWindows().size(), 1u);
}

// Function keys with a text run it and go no further; other keys reach the view as before.
TEST_F(FrameCommands, TheViewOffersKeyPressesToTheDocumentFirst)
{
    TempProgramFolder folder;
    a_RegisterWindowClass("PAGEOBJ", doctest::CreatePageWindow);
    folder.write("Default.pn", doctest::Control("Obj1") + "\r\n");
    doc->OnNewDocument();
    doc->LoadLine("F2=Obj1*value=pressed");
    CPNView view(doc.get(), &doc->GetLayerList());

    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&view, &f1);
    EXPECT_FALSE(f1.isAccepted());
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(&view, &f2);
    auto* object = dynamic_cast<doctest::PageObject*>(a_FindHostinfo(doc.get(), "Obj1"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_value, "pressed");
    doc->OnNewDocument();  // the page objects go before their class
    a_UnregisterWindowClass("PAGEOBJ");
}

}  // namespace
