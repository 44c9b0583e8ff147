// What the document shows in the frame's status bar while it opens, reads, saves and empties a
// project: the texts in order, a progress display that moves one way, at most once per percent,
// and is gone when the work is done.
#include "DocumentTestFixture.h"
#include "NullDocumentFrame.h"

#include <string>
#include <vector>

using namespace doctest;

namespace {

// A frame that records what the document shows, one entry per call.
class RecordingFrame : public NullDocumentFrame {
public:
    struct Event {
        std::string kind;  // "text", "progress" or "hide"
        std::string text;
        int percent = 0;
    };
    void SetStatusText(const char* text) override { events.push_back({"text", text, 0}); }
    void SetProgress(const char* label, int percent) override { events.push_back({"progress", label, percent}); }
    void HideProgress() override { events.push_back({"hide", {}, 0}); }

    // The texts, and each progress display as its label, in order.
    std::vector<std::string> Outline() const
    {
        std::vector<std::string> outline;
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].kind == "text" || (events[i].kind == "progress" && (i == 0 || events[i - 1].kind != "progress")))
                outline.push_back(events[i].text);
        return outline;
    }
    // The percentages of every display with this label; each display ends with a hide.
    std::vector<std::vector<int>> Displays(const std::string& label) const
    {
        std::vector<std::vector<int>> displays;
        bool open = false;
        for (const Event& event : events) {
            if (event.kind == "progress" && event.text == label) {
                if (!open)
                    displays.emplace_back();
                open = true;
                displays.back().push_back(event.percent);
            } else if (event.kind == "hide") {
                open = false;
            } else if (event.kind == "progress" && open) {
                ADD_FAILURE() << "display " << event.text << " began while " << label << " was shown";
            }
        }
        EXPECT_FALSE(open) << label << " is still shown";
        return displays;
    }
    std::vector<Event> events;
};

class StatusProgress : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Doc().SetFrame(&frame);
    }
    void TearDown() override
    {
        Doc().SetFrame(nullptr);
        DocumentTest::TearDown();
    }
    // A project of `objects` page objects, each with a value line.
    std::string WriteProject(int objects)
    {
        std::string text = "password=Administrator,,1\r\n";
        for (int i = 0; i < objects; ++i) {
            const std::string name = "Obj" + std::to_string(i);
            text += Control(name.c_str()) + "\r\n" + name + "*value=" + std::to_string(i) + "\r\n";
        }
        m_folder.write("Projects/big.pn", text);
        return m_folder.file("Projects/big.pn");
    }

    RecordingFrame frame;
};

void ExpectRising(const std::vector<int>& percents, const char* what)
{
    ASSERT_FALSE(percents.empty()) << what;
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << what;
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end()) << what << ": repeated";
    EXPECT_EQ(percents.back(), 100) << what;
    EXPECT_LE(percents.size(), 101u) << what;
}

TEST_F(StatusProgress, OpeningReadsWithProgressAndEndsReady)
{
    const std::string project = WriteProject(1500);
    ASSERT_TRUE(Doc().OnOpenDocument(project.c_str()));
    EXPECT_EQ(frame.Outline(), (std::vector<std::string>{"Finishing ...", "Reading ...", "Loading...", "Ready"}));
    const auto loading = frame.Displays("Loading...");
    ASSERT_EQ(loading.size(), 1u);
    ExpectRising(loading[0], "loading");
    EXPECT_GE(loading[0].size(), 3u) << "the bar moves while the file is read";
}

TEST_F(StatusProgress, EmptyingEmptiesTheBarObjectByObject)
{
    ASSERT_TRUE(Doc().OnOpenDocument(WriteProject(400).c_str()));
    frame.events.clear();
    ASSERT_TRUE(Doc().OnNewDocument());
    const auto finishing = frame.Displays("Finishing ...");
    ASSERT_EQ(finishing.size(), 1u);
    std::vector<int> falling = finishing[0];
    EXPECT_EQ(falling.front(), 100);
    EXPECT_EQ(falling.back(), 0);
    std::reverse(falling.begin(), falling.end());
    ExpectRising(falling, "finishing");
}

TEST_F(StatusProgress, SavingShowsItsProgress)
{
    ASSERT_TRUE(Doc().OnOpenDocument(WriteProject(300).c_str()));
    frame.events.clear();
    ASSERT_TRUE(Doc().SaveAs(m_folder.file("Projects/saved.pn").c_str()));
    EXPECT_EQ(frame.Outline(), std::vector<std::string>{"Saving ..."});
    const auto saving = frame.Displays("Saving ...");
    ASSERT_EQ(saving.size(), 1u);
    ExpectRising(saving[0], "saving");
}

TEST_F(StatusProgress, AFailedOpenEndsReadyWithNoDisplayLeft)
{
    EXPECT_FALSE(Doc().OnOpenDocument(m_folder.file("Projects/missing.pn").c_str()));
    const std::vector<std::string> outline = frame.Outline();
    ASSERT_FALSE(outline.empty());
    EXPECT_EQ(outline.back(), "Ready");
    (void)frame.Displays("Finishing ...");  // every display was removed
}

}  // namespace
