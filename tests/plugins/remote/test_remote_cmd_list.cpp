// The remote-command list alone: parsing the main command's output and folding, and the split of
// a command line into the program's arguments.
#include "remote/CRemoteCmdList.h"
#include "RemoteCmdOutput.h"
#include "SplitCommandLine.h"

#include <gtest/gtest.h>

// Parsing kSample with a remote and a local prefix yields one header row for the key Monday and
// two message rows, whose paths have the remote prefix replaced by the local one.
TEST(RemoteCmdList, ParsesGroupsMessagesAndPrefixes)
{
    CRemoteCmdList list;
    list.Parse(kSample, "/srv/msg/", "/mnt/share/");
    const auto& rows = list.Messages();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind, REMOTECMDMESSAGE::HEADER);
    EXPECT_EQ(rows[0].key, "Monday");
    EXPECT_EQ(rows[1].Height(), 50);
    EXPECT_EQ(rows[1].text1, "10:15");
    EXPECT_EQ(rows[1].text2, "4711");
    EXPECT_EQ(rows[1].text3, "0815");
    EXPECT_EQ(rows[1].length, 320000);
    EXPECT_EQ(rows[1].path, "/mnt/share/P1");
    EXPECT_EQ(rows[2].Height(), 25);
    EXPECT_EQ(rows[2].path, "/mnt/share/P2");
    // Rows under the 50-pixel title: header 50..75, first message 75..125, second 125..150.
    int top = 0;
    // Rows start under the 50-pixel title, so y 124 falls in the first message (75..125) and sets
    // top to 75, y 149 falls in the second (125..150), and y 150 lies past the last row, giving
    // -1.
    EXPECT_EQ(list.HitTest(124, &top), 1);
    EXPECT_EQ(top, 75);
    EXPECT_EQ(list.HitTest(149), 2);
    EXPECT_EQ(list.HitTest(150), -1);

    // With empty prefixes the paths stay as the output gives them, and of 150 lines only
    // MAX_MESSAGES messages are kept, the last being m100.
    list.Parse(Lines(150), "", "");
    EXPECT_EQ(std::count_if(list.Messages().begin(), list.Messages().end(),
                            [](const REMOTECMDMESSAGE& m) { return m.kind == REMOTECMDMESSAGE::MESSAGE; }),
              CRemoteCmdList::MAX_MESSAGES);
    EXPECT_EQ(list.Messages().back().path, "/srv/msg/m100");

    // A line of one word still makes a header and a message, with that word in both text1 and
    // text3.
    list.Parse("single\n", "", "");
    ASSERT_EQ(list.Messages().size(), 2u);
    EXPECT_EQ(list.Messages()[1].text1, "single");
    EXPECT_EQ(list.Messages()[1].text3, "single");
}

TEST(RemoteCmdList, HeaderFoldsEveryMessageOfItsKey)
{
    CRemoteCmdList list;
    // Each line gets a header of its own, even when its key repeats, so key A heads rows 0 and 4.
    list.Parse("A 1 2 3\nB 1 2 3\nA 4 5 6\n", "", "");
    ASSERT_EQ(list.Messages().size(), 6u);  // A, a1, B, b1, A, a2
    // Folding a header hides the messages under every header with the same key, while the messages
    // of key B stay visible.
    ASSERT_TRUE(list.Fold(0));
    EXPECT_FALSE(list.Messages()[1].visible);
    EXPECT_FALSE(list.Messages()[5].visible) << "a later group of the same key folds too";
    EXPECT_TRUE(list.Messages()[3].visible);
    // With row 1 hidden, B's header moves up to 75..100, so y 75 hits row 2.
    EXPECT_EQ(list.HitTest(75), 2) << "folded rows take no room";
    // Folding the later A header shows the rows of both A groups again, so a fold toggles by key.
    ASSERT_TRUE(list.Fold(4));
    EXPECT_TRUE(list.Messages()[1].visible);
    EXPECT_FALSE(list.Fold(1)) << "a message is no header";
}

TEST(SplitCommandLine, QuotesGroupWordsAndNothingIsExpanded)
{
    // Quotes group words and are dropped, a lone quote stays as a literal character, and empty
    // quotes give an empty argument; a program beginning with '-', even inside quotes, or a blank
    // line gives no result.
    const struct {
        const char* line;
        std::optional<std::vector<std::string>> argv;
    } cases[] = {
        {"/bin/x a;b $(id) \"c | d\" '", std::vector<std::string>{"/bin/x", "a;b", "$(id)", "c | d", "'"}},
        {"  prog\t\"\"  ", std::vector<std::string>{"prog", ""}},
        {"-rf /", std::nullopt},
        {"\"-x\" a", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.argv) << c.line;
}
