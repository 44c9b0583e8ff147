// The log pane, the text-file view of the "Errors" window and the splitter around them.
#include "CContainerFrameWnd.h"
#include "CLogView.h"
#include "CSplitterWndEx.h"
#include "CTextFileView.h"
#include "TestSupport.h"

#include <QLabel>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

// ---- log pane ----

TEST(LogView, ReceivesTraceLinesFromTheUiThreadAndFromWorkers)
{
    CLogView log;
    EDITTRACE(log.GetTraceWindow(), "Can not create Control: %s\n", "x");
    std::thread worker([&] { EDITTRACE(log.GetTraceWindow(), "from worker \x80%d", 5); });
    worker.join();
    // Pumps events until the worker's line shows in the pane. The exact-text check after it then
    // does not depend on when a line written on another thread is delivered.
    ASSERT_TRUE(pumpUntil([&] { return log.toPlainText().contains("from worker"); }));
    EXPECT_EQ(log.toPlainText(), QString::fromUtf8("Can not create Control: x\nfrom worker \u20AC5"));
}

// ---- text-file view ----

class TextFileViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh temporary stream that is both read and written. TearDown closes
        // it only if it was opened.
        m_file = tmpfile();
        ASSERT_NE(m_file, nullptr);
    }
    void TearDown() override
    {
        if (m_file)
            fclose(m_file);
    }
    void Write(const std::string& text)
    {
        // Seeks to the end before each write. New text then always follows what was written
        // before, wherever the view's reads left the stream position.
        fseek(m_file, 0, SEEK_END);
        fwrite(text.data(), 1, text.size(), m_file);  // left in the stream's buffer
    }
    static std::string Pattern(size_t n, char first)
    {
        std::string text;
        // Cycles through 26 consecutive characters from first. For example, Pattern(3, 'a') is
        // "abc", and index 26 wraps back to first. A load that skipped or repeated a chunk would
        // then show as a shifted letter.
        for (size_t i = 0; i < n; ++i)
            text.push_back(char(first + i % 26));
        return text;
    }

    FILE* m_file = nullptr;
    CTextFileView view;
};

TEST_F(TextFileViewTest, LoadsInPiecesAndAppendsWhatWasWrittenLater)
{
    const std::string first = Pattern(2500, 'a');
    Write(first);
    view.LoadFile(m_file);
    EXPECT_EQ(view.toPlainText().toStdString(), first);
    EXPECT_EQ(view.GetReadPosition(), 2500u);
    // The three reads that return text add up to the file: 1023 + 1023 + 454 = 2500. This matches
    // the read position checked on the line above.
    EXPECT_EQ(view.GetLastReadCount(), 4) << "1023, 1023, 454, then the empty read";

    const std::string more = Pattern(100, 'A');
    Write(more);
    view.AppendNewText();
    EXPECT_EQ(view.toPlainText().toStdString(), first + more);
    // The position moves on by the 100 new bytes: 2500 + 100 = 2600. Only the unread tail was
    // appended, not the whole file again.
    EXPECT_EQ(view.GetReadPosition(), 2600u);

    view.AppendNewText();
    EXPECT_EQ(view.toPlainText().toStdString(), first + more) << "nothing new, nothing added";
}

TEST_F(TextFileViewTest, NewTextGoesWhereTheUserClicked)
{
    Write("Hello World");
    view.LoadFile(m_file);
    QTextCursor cursor = view.textCursor();
    // Position 5 lies between "Hello" and " World", so the appended "!" must land there rather
    // than at the end of the text.
    cursor.setPosition(5);
    view.setTextCursor(cursor);
    Write("!");
    view.AppendNewText();
    EXPECT_EQ(view.toPlainText(), "Hello! World");
}

TEST_F(TextFileViewTest, ReadingLeavesTheWritersPositionAlone)
{
    Write("one\r\n");
    view.LoadFile(m_file);
    // This writes through the same FILE right after the view has read from it. The expected text
    // shows "two" following "one", and each CR LF pair shown as a single newline.
    fputs("two\r\n", m_file);  // continues where the writer was
    view.AppendNewText();
    EXPECT_EQ(view.toPlainText(), "one\ntwo\n");
}

TEST(TextFileViewNoFile, AppendWithoutAFileDoesNothing)
{
    CTextFileView view;
    // With no file loaded, the call must add no text and leave the read position at 0.
    view.AppendNewText();
    EXPECT_TRUE(view.toPlainText().isEmpty());
    EXPECT_EQ(view.GetReadPosition(), 0u);
}

TEST(ContainerFrame, ErrorsWindowHoldsATextFileView)
{
    CContainerFrameWnd frame;
    // The frame titled "Errors" must have a view, and that view must be its central widget.
    EXPECT_EQ(frame.windowTitle(), "Errors");
    ASSERT_NE(frame.GetView(), nullptr);
    EXPECT_EQ(frame.centralWidget(), frame.GetView());
}

// ---- splitter ----

class DraggableSplitter : public CSplitterWndEx {
public:
    using CSplitterWndEx::moveSplitter;  // what the user's drag of the bar does
};

class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The label widgets become children of the splitter, which then owns and deletes them.
        splitter.addWidget(new QLabel("view"));
        splitter.addWidget(new QLabel("log"));
        splitter.resize(800, 600);
        splitter.show();
        // Waits until the resize has taken effect. Every test then starts from a 600-pixel-high
        // splitter whose sizes() reflect that height.
        ASSERT_TRUE(pumpUntil([&] { return splitter.height() == 600; }));
    }
    // sizes().value(1) returns 0 when there is no second pane, so Lower() never reads past the
    // list.
    int Lower() const { return splitter.sizes().value(1); }
    void ResizeTo(int height)
    {
        splitter.resize(800, height);
        // Does not assert the outcome. A test that needs the height checks the pane sizes
        // afterwards.
        pumpUntil([&] { return splitter.height() == height; });
    }

    DraggableSplitter splitter;
};

TEST_F(SplitterTest, LogPaneStartsClosedAndKeepsItsHeightOnResize)
{
    EXPECT_EQ(splitter.GetLowerPaneHeight(), 0);
    EXPECT_EQ(Lower(), 0);
    splitter.SetLowerPaneHeight(150);
    EXPECT_EQ(Lower(), 150);
    for (int height : {900, 400, 700}) {
        ResizeTo(height);
        EXPECT_EQ(Lower(), 150) << height;
        // For height 900 the upper pane gets 900 - 150 - handleWidth(). The lower pane keeps its
        // 150 and the upper pane takes all the change.
        EXPECT_EQ(splitter.sizes().value(0), height - 150 - splitter.handleWidth()) << height;
    }
    splitter.SetLowerPaneHeight(0);
    EXPECT_EQ(Lower(), 0) << "0 closes the log pane";
}

TEST_F(SplitterTest, HeightsOutsideTheClientAreaAreClamped)
{
    struct Case {
        int asked;
        int stored;
    };
    // Each pair is the height asked for and the height kept. -20 is raised to 0, and 5000 is
    // lowered to 600, the splitter's height. 600 and 300 are kept as given.
    const Case cases[] = {{-20, 0}, {600, 600}, {5000, 600}, {300, 300}};
    // The space left for the two panes once the handle is taken away. A kept height of 600 is more
    // than this, so the lower pane is cut to rows and the upper pane gets 0.
    const int rows = 600 - splitter.handleWidth();
    for (const Case& c : cases) {
        splitter.SetLowerPaneHeight(c.asked);
        EXPECT_EQ(splitter.GetLowerPaneHeight(), c.stored) << c.asked;
        // The log pane takes what it keeps, up to the whole of the rows; the view the rest.
        EXPECT_EQ(Lower(), std::min(c.stored, rows)) << c.asked;
        EXPECT_EQ(splitter.sizes().value(0), rows - Lower()) << c.asked;
    }
}

TEST_F(SplitterTest, DraggedHeightHoldsForLaterResizing)
{
    splitter.SetLowerPaneHeight(100);
    const int y = 350;
    // Moves the bar's top edge to y = 350, as a drag would. This is the only way the stored height
    // changes here, since SetLowerPaneHeight(100) came before it.
    splitter.moveSplitter(y, 1);
    // What lies below the bar: 600 - 350 - handleWidth(). The dragged height must replace the 100
    // set before and survive the resize to 800.
    const int dragged = 600 - y - splitter.handleWidth();
    EXPECT_EQ(splitter.GetLowerPaneHeight(), dragged);
    ResizeTo(800);
    EXPECT_EQ(Lower(), dragged);
}

TEST(SplitterSingleRow, IgnoresTheLowerPaneHeight)
{
    CSplitterWndEx splitter;
    splitter.addWidget(new QLabel("view"));
    splitter.resize(400, 300);
    splitter.SetLowerPaneHeight(100);
    // With one pane the lower height has nothing to apply to, so sizes() still lists a single
    // entry.
    EXPECT_EQ(splitter.sizes().size(), 1);
}
