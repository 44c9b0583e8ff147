/*
 * Tests the text helpers for setup lines: splitting a line into object path, keyword and value,
 * preparing a raw line, partial strings and comma lists, rectangle strings, reading a file line by
 * line under a size bound and a stop check, loading a file into a root, and handing lines and
 * files to an object's load and save slots. Each test builds its own input, either as a table of
 * cases, as files written into a temporary program folder, or as a tmpfile. It then compares what
 * the helpers return, what they write out and what they trace.
 */
#include "CBoundedRead.h"
#include "ScopedStopCheck.h"
#include "TestObjects.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

TEST(KeywordLine, SplitsIntoObjectPathKeywordAndValue)
{
    // An empty expected part also means its getter must return FALSE. For example, "exit" gives
    // TRUE for the keyword "exit" but FALSE for the empty value.
    struct Case {
        const char* line;
        const char* objectPath;
        const char* keyword;
        const char* value;
    } cases[] = {
        {"volume=-10", "", "volume", "-10"},
        {"Page1*Fader1*gain=-10", "Page1*Fader1", "gain", "-10"},
        {"Page1*text=a*b=c", "Page1", "text", "a*b=c"},
        {"*function=Fader1", "", "function", "Fader1"},
        {";Page1*gain=1", ";Page1*gain=1", "", ""},
        {"gain=5\r\nnext=1", "", "gain", "5"},
        {"gain=5\n\r", "", "gain", "5"},
        {"gain=5\n", "", "gain", "5"},
        {"exit", "", "exit", ""},
        {"Dialog*Fader1*exit", "Dialog*Fader1", "exit", ""},
        {"text= a, \"b\" ", "", "text", " a, \"b\" "},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        std::string objectPath, keyword, value;
        EXPECT_EQ(a_GetObjectName(c.line, objectPath), *c.objectPath ? TRUE : FALSE) << c.line;
        EXPECT_EQ(a_GetKeyword(c.line, keyword), *c.keyword ? TRUE : FALSE) << c.line;
        EXPECT_EQ(a_GetParameter(c.line, value), *c.value ? TRUE : FALSE) << c.line;
        EXPECT_EQ(objectPath, c.objectPath) << c.line;
        EXPECT_EQ(keyword, c.keyword) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
    // Starting from "stale" shows that a null line clears the output instead of leaving the old
    // text in place.
    std::string out = "stale";
    EXPECT_FALSE(a_GetKeyword(nullptr, out));
    EXPECT_EQ(out, "");
}

TEST(KeywordLine, PrepareLine)
{
    struct Case {
        const char* line;
        const char* prepared;
        int result;
    } cases[] = {
        {"  \tvolume=1\r\n", "volume=1", 1},
        {"a=1\rb=2", "a=1", 1},
        {"", "", 0},
        {" \t \r\n", "", 0},
        {";comment=1", ";comment=1", 0},
        {"   ;indented", ";indented", 0},
    };
    // Each line is prepared twice, as a std::string and as a nul-terminated copy in a char buffer,
    // so both overloads must agree. By the table, "   ;indented" is trimmed to ";indented" and
    // still returns 0, like an empty line.
    for (const Case& c : cases) {
        std::string text = c.line;
        EXPECT_EQ(a_PrepareLine(text), c.result) << c.line;
        EXPECT_EQ(text, c.prepared);
        std::vector<char> buffer(c.line, c.line + strlen(c.line) + 1);
        EXPECT_EQ(a_PrepareLine(buffer.data()), c.result) << c.line;
        EXPECT_STREQ(buffer.data(), c.prepared);
    }
}

TEST(KeywordLine, PartialStringAndStringLists)
{
    std::string out;
    // Fields count from 0. In "a,,c", field 2 is "c" and field 1 is empty but still found, while
    // field 3 and field -1 are refused.
    EXPECT_TRUE(a_GetPartialStringFromLine("a,,c", ',', out, 2));
    EXPECT_EQ(out, "c");
    EXPECT_TRUE(a_GetPartialStringFromLine("a,,c", ',', out, 1));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(a_GetPartialStringFromLine("a,,c", ',', out, 3));
    EXPECT_FALSE(a_GetPartialStringFromLine("a", ',', out, -1));

    // Empty fields survive the split and the rebuild. An empty string gives an empty list, not one
    // empty item.
    CStringList list = a_SplitString("Fader1,Fader2,,x");
    EXPECT_EQ(list, (CStringList{"Fader1", "Fader2", "", "x"}));
    EXPECT_EQ(a_BuildString(list), "Fader1,Fader2,,x");
    EXPECT_TRUE(a_SplitString("").empty());
}

TEST(KeywordLine, RectStringRoundTripAndRejects)
{
    RECT rect{10, -20, 110, 30};
    // The string is left,top,widthxheight: 110 − 10 = 100 wide and 30 − (−20) = 50 high.
    EXPECT_EQ(a_GetRectString(rect), "10,-20,100x50");
    RECT back;
    ASSERT_TRUE(a_ParseRectString("10,-20,100x50", back));
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.top, -20);
    EXPECT_EQ(back.right, 110);
    EXPECT_EQ(back.bottom, 30);

    TraceCollector trace;
    // The rejects cover too few fields, non-numbers, a negative width or height, and trailing
    // text. They also cover sums past the int range: 2147483000 + 1000 is above 2147483647, and
    // 99999999999 does not fit at all. An unchanged right edge shows that a refused string leaves
    // the rect untouched.
    for (const char* bad : {"", "10,20", "10,20,30", "a,b,cxd", "1,2,-3x4", "1,2,3x-4", "1,2,3x4junk",
                            "2147483000,0,1000x1", "99999999999,0,1x1"}) {
        RECT untouched{1, 2, 3, 4};
        EXPECT_FALSE(a_ParseRectString(bad, untouched)) << bad;
        EXPECT_EQ(untouched.right, 3) << bad;
    }
    EXPECT_TRUE(trace.contains("a_ParseRectString"));
}

class ReadLinesTest : public ::testing::Test {
protected:
    std::vector<std::string> Read(const std::string& content)
    {
        folder.write("Temp/lines.txt", content);
        std::vector<std::string> lines;
        // Read requires success, and its callback copies each line as it is handed over.
        EXPECT_TRUE(a_ReadLines(folder.file("Temp/lines.txt"), [&](std::string& line) { lines.push_back(line); }));
        return lines;
    }

    TempProgramFolder folder;
};

TEST_F(ReadLinesTest, LineEndsAndLastLineWithoutEnd)
{
    EXPECT_EQ(Read("a=1\nb=2\n"), (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(Read("a=1\r\nb=2\r\n"), (std::vector<std::string>{"a=1", "b=2"}));
    // The blank line between two CRLFs comes through as "", and a last line without an end is
    // still delivered.
    EXPECT_EQ(Read("a=1\r\n\r\nlast=3"), (std::vector<std::string>{"a=1", "", "last=3"}));
    EXPECT_EQ(Read(""), std::vector<std::string>{});
}

TEST_F(ReadLinesTest, LongLinesComeInPieces)
{
    std::string longLine(100000, 'x');
    std::vector<std::string> lines = Read(longLine + "\r\nnext=1\r\n");
    // Ceiling division gives the number of pieces the 100000 characters split into. Each piece is
    // at most LINE_PIECE_SIZE long, and the pieces joined give the line back; the extra 1 is
    // "next=1".
    size_t pieces = (longLine.size() + LINE_PIECE_SIZE - 1) / LINE_PIECE_SIZE;
    ASSERT_EQ(lines.size(), pieces + 1);
    std::string joined;
    for (size_t i = 0; i < pieces; ++i) {
        EXPECT_LE(lines[i].size(), LINE_PIECE_SIZE);
        joined += lines[i];
    }
    EXPECT_EQ(joined, longLine);
    EXPECT_EQ(lines.back(), "next=1");

    // A line exactly one piece long is one line, whatever its line end.
    std::string exact(LINE_PIECE_SIZE, 'y');
    EXPECT_EQ(Read(exact + "\r\n" + exact), (std::vector<std::string>{exact, exact}));
}

TEST_F(ReadLinesTest, MissingFileFails)
{
    TraceCollector trace;
    EXPECT_FALSE(a_ReadLines(folder.file("Temp/none.txt"), [](std::string&) {}));
    EXPECT_TRUE(trace.contains("none.txt"));
}

// A file too large by its size is not read; one that grows beyond the bound while read (/proc's
// pagemap is plain and empty by its size, endless when read) or the program's stop ends the
// reading as a read error after the lines before it.
TEST_F(ReadLinesTest, TheBoundAndTheStopEndTheReading)
{
    folder.write("Temp/huge.txt", "");
    // truncate makes the file one byte over the bound without writing any data, so the refusal
    // rests on its size alone.
    ASSERT_EQ(truncate(folder.file("Temp/huge.txt").c_str(), off_t(CBoundedRead::TEXT_BOUND + 1)), 0);
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "line" + std::to_string(i) + "\n";
    folder.write("Temp/many.txt", many);
    const struct {
        std::string path;
        int asksBeforeStop;
        const char* traced;
    } cases[] = {
        {folder.file("Temp/huge.txt"), 1 << 30, "huge.txt is larger than 268435456 bytes: not read"},
        {"/proc/self/pagemap", 1 << 30, "pagemap is longer than 268435456 bytes: read no further"},
        {folder.file("Temp/many.txt"), 3, "many.txt stopped: the program ends"},
    };
    // The first two rows allow so many stop checks that only the bound can end their reading. The
    // third row lets the stop end the read of the plain many-line file after a few checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TraceCollector trace;
        const ScopedStopCheck stop(c.asksBeforeStop);
        size_t lines = 0;
        EXPECT_FALSE(a_ReadLines(c.path, [&](std::string&) { ++lines; }));
        EXPECT_TRUE(trace.contains(c.traced));
        // Fewer lines than the file holds shows the reading ended early, after only the lines
        // before the cut.
        EXPECT_LT(lines, 100000u);
    }
}

TEST_F(ReadLinesTest, LoadFileHandsPreparedLinesToTheRootWithLoadCodeOne)
{
    // By the expected lines, the comment line and the blank line are not handed on and the leading
    // spaces are trimmed. The name "menu\\M.pn" still finds Menu/m.pn.
    folder.write("Menu/m.pn", "; menu\r\n  insertmenuitem=Tools*X=doc*run=\r\n\r\nlast=1");
    TestRoot root;
    EXPECT_TRUE(a_LoadFile(&root, nullptr, "menu\\M.pn"));
    ASSERT_EQ(root.lines.size(), 2u);
    EXPECT_EQ(root.lines[0], std::make_pair(1u, std::string("insertmenuitem=Tools*X=doc*run=")));
    EXPECT_EQ(root.lines[1], std::make_pair(1u, std::string("last=1")));
    EXPECT_FALSE(a_LoadFile(&root, nullptr, "Menu\\missing.pn"));
}

// The slots get the caller's text and file at their own addresses, with the code; null and empty
// texts pass as they are, and without an object nothing is called.
TEST(SlotCalls, LoadLineAndSaveObjectHandTheAddressWhole)
{
    // The slots record what they receive and return 7 and 5, so the test can see each slot's
    // result passed back.
    struct Recorder : HOSTINFO {
        long OnLoad(UINT code, long line) override
        {
            text = a_LineText(line);
            loadCode = code;
            return 7;
        }
        long OnSave(UINT code, long file) override
        {
            saved = static_cast<FILE*>(a_SaveFile(file));
            saveCode = code;
            return 5;
        }
        const char* text = "unset";
        UINT loadCode = 99;
        FILE* saved = nullptr;
        UINT saveCode = 99;
    };
    const std::string line = "gain=1";
    const char empty[] = "";
    const struct {
        const char* line;
        UINT code;
    } cases[] = {{line.c_str(), 0}, {line.c_str(), 1}, {empty, 0}, {nullptr, 1}};
    for (const auto& c : cases) {
        Recorder object;
        EXPECT_EQ(a_LoadLine(&object, c.line, c.code), 7);
        // EXPECT_EQ on const char* compares pointers, so this checks that the slot got the
        // caller's own address, and null stays null.
        EXPECT_EQ(object.text, c.line) << (c.line ? c.line : "(null)");
        EXPECT_EQ(object.loadCode, c.code);
    }
    // Without an object no slot runs and the result is 0.
    EXPECT_EQ(a_LoadLine(nullptr, "gain=1"), 0);

    Recorder object;
    // The unique_ptr closes the file with fclose even when a later assertion ends the test early.
    std::unique_ptr<FILE, int (*)(FILE*)> file(tmpfile(), &fclose);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(a_SaveObject(&object, file.get(), 1), 5);
    EXPECT_EQ(object.saved, file.get());
    EXPECT_EQ(object.saveCode, 1u);
    EXPECT_EQ(a_SaveObject(nullptr, file.get()), 0);
}

TEST(WriteText, WritesBytesAndRefusesNoFile)
{
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(a_WriteText(file, "gain=1\r\n"));
    rewind(file);
    char buffer[16] = {};
    // Exactly 8 bytes come back, "gain=1\r\n" with both line-end characters, so the text is
    // written byte for byte.
    EXPECT_EQ(fread(buffer, 1, sizeof buffer, file), 8u);
    EXPECT_STREQ(buffer, "gain=1\r\n");
    fclose(file);
    EXPECT_FALSE(a_WriteText(nullptr, "x"));
}
