// The label page of a wall station: template, blocks, escaping, names and the open request.
#include "CBoundedRead.h"
#include "CFakeCommandRunner.h"
#include "CVexoLabelPage.h"
#include "CVexoManager.h"
#include "FakeVexoStation.h"
#include "TestSupport.h"
#include "WithoutBlocking.h"
#include "basalt.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

const char kFolder[] = "Tools/Vexo Label Generator";

class VexoLabelPage : public ::testing::Test {
protected:
    VexoLabelPage()
    {
        // Each test gets a fresh temporary program folder. Creating this subfolder up front lets
        // PrintLabels find a place to write without making the folder itself.
        std::filesystem::create_directories(folder.file(kFolder));
        // The runner is set on the class, not on the manager. The destructor must reset it so no
        // later test reaches this fixture's runner after the fixture is gone.
        CVexoLabelPage::SetRunner(runner);
    }
    ~VexoLabelPage() override { CVexoLabelPage::SetRunner(nullptr); }

    // PrintLabels reads the template under this fixed name from kFolder.
    void WriteTemplate(const std::string& text) { folder.write(std::string(kFolder) + "/vexo_labeling.tmpl", text); }
    // The page file is named after the station, so the default "Vexo_1" gives Vexo_1.html.
    std::string PagePath(const std::string& station) const
    {
        return folder.file(std::string(kFolder) + "/" + station + ".html");
    }
    std::string Page(const std::string& station = "Vexo_1") const
    {
        return folder.read(std::string(kFolder) + "/" + station + ".html");
    }
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.file(kFolder)))
            names.push_back(entry.path().filename().string());
        // Sorting makes the comparison independent of the order in which the directory iterator
        // yields entries.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A unit without type in slot 1 (skipped), a Vexo-4 in slot 2 and a Vexo-6 in slot 3.
    void BuildModel()
    {
        model.AddFrontUnit(1);
        // Slot 1 gets a control and a label but no unit type, so kBlocks has no block for it.
        model.PlaceControl(1, 1, VexoControlType::SBC, 0);
        model.SetLabel(1, 1, "Untyped");
        model.AddFrontUnit(2);
        model.SetUnitType(2, "Vexo-4");
        for (int row : {1, 2, 5})
            model.PlaceControl(2, row, VexoControlType::SBC, 0);
        model.SetLabel(2, 1, "Hall");
        model.SetLabel(2, 2, "<script>\"x\"&'y'</script>");
        // Row 3 of the Vexo-4 has a label but no control. Its block in kBlocks has an empty value,
        // so a label is written only where a control stands.
        model.SetLabel(2, 3, "No control");
        model.SetLabel(2, 5, "Volume");
        model.AddFrontUnit(3);
        model.SetUnitType(3, "Vexo-6");
        model.PlaceControl(3, 6, VexoControlType::PBC, 0);
        model.SetLabel(3, 6, "Six");
    }

    TempProgramFolder folder;
    std::shared_ptr<CFakeCommandRunner> runner = std::make_shared<CFakeCommandRunner>();
    FakeVexoStation station;
    // Members are built in declaration order, so station exists before model takes its address.
    CVexoManager model{&station};
};

// This is the page text that BuildModel's model produces. The Vexo-4 gives five rows: one first
// button, three button2-4 rows and an up/down row for row 5. The Vexo-6 gives six rows. Labels are
// HTML-escaped, with <, >, ", & and ' turned into entities.
const char kBlocks[] =
    "<div id='vexo_frontUnit_2'><div id='vexo-4-6_cut_border'>\n"
    "<div id='vexo-4_button1' ><input value='Hall'></div>\n"
    "<div id='vexo-4_button2-4' ><input value='&lt;script&gt;&quot;x&quot;&amp;&#39;y&#39;&lt;/script&gt;'></div>\n"
    "<div id='vexo-4_button2-4' ><input value=''></div>\n"
    "<div id='vexo-4_button2-4' ><input value=''></div>\n"
    "<div id='up_down'><img src='updown.gif' height='40px'><div id='up_down_label'><input class='schmalesInput' "
    "value='Volume'></div></div>\n"
    "</div></div>\n"
    "<div id='vexo_frontUnit_3'><div id='vexo-4-6_cut_border'>\n"
    "<div id='vexo-4_button1' ><input value=''></div>\n"
    "<div id='vexo-4_button2-4' ><input value=''></div>\n"
    "<div id='vexo-4_button2-4' ><input value=''></div>\n"
    "<div id='vexo-4_button2-4' ><input value=''></div>\n"
    "<div id='vexo-4_button2-4' ><input value=''></div>\n"
    "<div id='vexo-4_button2-4' ><input value='Six'></div>\n"
    "</div></div>\n";

TEST_F(VexoLabelPage, WritesTheLabelsOfTheUnitsAndOpensThePage)
{
    BuildModel();
    WriteTemplate("<html><body>\n<form>\n###CONTENT###\n</form>\n</body></html>\n");
    folder.write(std::string(kFolder) + "/Vexo_1.html", "an older page");
    EXPECT_TRUE(model.PrintLabels());
    EXPECT_EQ(Page(), std::string("<html><body>\n<form>\n") + kBlocks + "</form>\n</body></html>\n");
    // Opening the page is a single command: the opener with the page's full path.
    EXPECT_EQ(runner->Commands(), (std::vector<std::vector<std::string>>{{"xdg-open", PagePath("Vexo_1")}}));
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Vexo_1.html", "vexo_labeling.tmpl"}));
}

// Where no browser opener is installed the page is still written, and the trace blames the opener,
// not the page that exists.
TEST_F(VexoLabelPage, AMissingOpenerIsNamedAndThePageStays)
{
    BuildModel();
    WriteTemplate("###CONTENT###\n");
    // The next command reports that it did not start, with ENOENT. PrintLabels still returns true
    // because the page was written.
    runner->PushResult(CommandResult::Of(CommandResult::Status::NotStarted, 0, ENOENT));
    TraceCollector traces;
    EXPECT_TRUE(model.PrintLabels());
    EXPECT_EQ(Page(), kBlocks);
    EXPECT_TRUE(traces.contains("xdg-open can not be started: No such file or directory"))
        << ::testing::PrintToString(traces.lines());
    EXPECT_FALSE(traces.contains("can not be opened"));
}

TEST_F(VexoLabelPage, TemplateLinesAreCopiedAroundTheMarkers)
{
    BuildModel();
    // A line is looked at for the marker up to a line piece; a longer one is copied unread.
    const std::string kPiece =
        std::string(LINE_PIECE_SIZE - strlen(CVexoLabelPage::MARKER), 'x') + CVexoLabelPage::MARKER;
    const std::string kLonger = "y" + kPiece;
    const std::string kHuge = std::string(200000, 'z') + CVexoLabelPage::MARKER;
    // In the "two markers" case, each line holding the marker is replaced whole by the blocks. The
    // text around the second marker ("  <!-- " and " -->") is dropped, while the line ending that
    // follows a replaced line is not written.
    const struct {
        const char* name;
        std::string templateText;
        std::string page;
    } cases[] = {
        {"no marker", "<p>a</p>\n<p>b</p>\n", "<p>a</p>\n<p>b</p>\n"},
        {"two markers", "x\n###CONTENT###\ny\n  <!-- ###CONTENT### -->\n", std::string("x\n") + kBlocks + "y\n" + kBlocks},
        {"last line without line feed", "a\n###CONTENT###\nb", std::string("a\n") + kBlocks + "b"},
        {"line ends kept", "a\r\n###CONTENT###\r\nb\r\n", std::string("a\r\n") + kBlocks + "b\r\n"},
        {"a marker line of a whole line piece", kPiece + "\n", kBlocks},
        {"longer lines go as they are", kLonger + "\n" + kLonger, kLonger + "\n" + kLonger},
        {"a line longer than a read block", kHuge + "\n###CONTENT###", kHuge + "\n" + kBlocks},
    };
    // Each case rewrites the template and regenerates the same page, so Page() reads only this
    // case's output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTemplate(c.templateText);
        EXPECT_TRUE(model.PrintLabels());
        EXPECT_EQ(Page(), c.page);
    }
}

TEST_F(VexoLabelPage, AStationWithoutUnitsGetsTheTemplateWithoutMarker)
{
    // With no units the blocks are empty, so the marker line disappears and its line feed with it.
    WriteTemplate("a\n###CONTENT###\nb\n");
    EXPECT_TRUE(model.PrintLabels());
    EXPECT_EQ(Page(), "a\nb\n");
}

TEST_F(VexoLabelPage, NoPageForANameThatIsNoPlainFileName)
{
    BuildModel();
    WriteTemplate("###CONTENT###\n");
    // The names include path separators, a parent reference, an empty name and characters such as
    // ':', '*', '|' and a tab. Each one is refused before anything is written or run.
    for (const char* name : {"..\\x", "a/b", "..", "", "x:y", "a\tb", "Vexo*", "a|b"}) {
        SCOPED_TRACE(name);
        TraceCollector traces;
        // The fake station's name is what the page file is named after.
        station.name = name;
        EXPECT_FALSE(model.PrintLabels());
        EXPECT_TRUE(traces.contains("not a plain file name"));
    }
    // Only the template remains, so no rejected name left a file behind, and the opener was never
    // started.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"vexo_labeling.tmpl"});
    EXPECT_EQ(runner->Count(), 0u);
}

// A template that is not a plain file (a pipe without a writer would block its open) or is larger
// than the bound of text is one that can not be read: no page, the older one stays.
TEST_F(VexoLabelPage, ATemplateThatIsNoPlainFileOrOverTheBoundIsNotRead)
{
    BuildModel();
    const std::string path = folder.file(std::string(kFolder) + "/vexo_labeling.tmpl");
    const struct {
        const char* name;
        std::function<void()> make;
        const char* trace;
    } cases[] = {
        {"pipe", [&] { mkfifo(path.c_str(), 0600); }, "is not a plain file"},
        {"folder", [&] { std::filesystem::create_directory(path); }, "is not a plain file"},
        {"over the bound",
         [&] {
             WriteTemplate("###CONTENT###\n");
             // Extending the file with truncate makes it one byte over the read bound without
             // writing that much data.
             truncate(path.c_str(), off_t(CBoundedRead::TEXT_BOUND + 1));
         },
         "is larger than 268435456 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever the previous case left at the template path (a pipe, a folder or a file) is
        // removed first.
        std::filesystem::remove_all(path);
        folder.write(std::string(kFolder) + "/Vexo_1.html", "an older page");
        c.make();
        TraceCollector traces;
        // Opening the pipe for reading would block with no writer, so the whole check runs under
        // the non-blocking guard. Two traces are expected: one naming the cause and one saying the
        // template can not be read.
        EXPECT_TRUE_WITHOUT_BLOCKING(!model.PrintLabels() && Page() == "an older page" &&
                                     traces.contains(path + " " + c.trace) &&
                                     traces.contains("the template " + path + " can not be read"));
    }
}

TEST_F(VexoLabelPage, WithoutTemplateTheOlderPageStays)
{
    BuildModel();
    folder.write(std::string(kFolder) + "/Vexo_1.html", "an older page");
    TraceCollector traces;
    // A missing template fails PrintLabels, leaves the older page as it was and starts no opener.
    EXPECT_FALSE(model.PrintLabels());
    EXPECT_EQ(Page(), "an older page");
    EXPECT_EQ(runner->Count(), 0u);
    EXPECT_TRUE(traces.contains("template"));
}

} // namespace
