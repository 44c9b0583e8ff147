// "macro.asc": the line format, the list in file order, look-up by number, a missing file.
#include "MacroRecord.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each case holds a line, whether it should parse, and the fields expected when it does.
struct MacroLineCase {
    const char* line;
    bool valid;
    const char* name;
    int number;
    const char* command;
};

TEST(MacroLine, FieldsAreNameNumberAndTheCommandUpToABlank)
{
    // The name is the quoted text that starts the line, and blanks or tabs separate it from a
    // signed int, which may carry a plus sign. The command runs up to the next blank; anything
    // after it is dropped, and a line with no command gives an empty one.
    const MacroLineCase cases[] = {
        {"\"Scene 1\" 5 Page1*Fader1*gain=-10", true, "Scene 1", 5, "Page1*Fader1*gain=-10"},
        {"\"Scene 1\" 5 Page1*Fader1*text=a b", true, "Scene 1", 5, "Page1*Fader1*text=a"},
        {"\"Tabs\"\t\t-3 \t x=1 ignored", true, "Tabs", -3, "x=1"},
        {"\"No command\" 7", true, "No command", 7, ""},
        {"\"No command\" 7   ", true, "No command", 7, ""},
        {"\"Plus\" +8 a=1", true, "Plus", 8, "a=1"},
        {"\"\" 5 a=1", false, "", 0, ""},              // the name must not be empty
        {" \"Lead\" 5 a=1", false, "", 0, ""},         // the line must begin with the quote
        {"Bare 5 a=1", false, "", 0, ""},
        {"\"Open 5 a=1", false, "", 0, ""},            // the name never ends
        {"\"Word\" five a=1", false, "", 0, ""},
        {"\"Name only\"", false, "", 0, ""},
        {"\"Huge\" 99999999999 a=1", false, "", 0, ""},  // no int
        {"", false, "", 0, ""},
    };
    for (const MacroLineCase& c : cases) {
        SCOPED_TRACE(c.line);
        MacroRecord record;
        // ASSERT ends the loop at the first wrong verdict, so the field checks never read a record
        // from a parse that gave the wrong answer.
        ASSERT_EQ(ParseMacroLine(c.line, record), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(record.name, c.name);
        EXPECT_EQ(record.number, c.number);
        EXPECT_EQ(record.command, c.command);
    }
}

// Each test gets its own temporary program folder, a collector for trace lines, and an empty list.
class MacroFile : public ::testing::Test {
protected:
    // The file is written under Temp in the program folder, while LoadMacroList is given only its
    // bare name.
    void Write(const std::string& content) { m_folder.write("Temp/macro.asc", content); }

    TempProgramFolder m_folder;
    TraceCollector m_trace;
    MacroList m_list;
};

TEST_F(MacroFile, ValidLinesInFileOrderAndMalformedOnesTraced)
{
    Write("\"Morning\" 5 Obj1*gain=-10\r\n"
          "broken line\r\n"
          "\r\n"
          "\"Alarm\" 7 Obj2*gain=-20\r\n"
          "\"Again\" 5 Obj1*gain=0\r\n"
          "\"Last without line end\" 9 a=1");
    // Six lines give four macros: the broken line is traced and skipped, the blank line is ignored
    // without a trace, and the last line is read without a line end.
    ASSERT_TRUE(LoadMacroList(m_list, "macro.asc"));
    ASSERT_EQ(m_list.size(), 4u);
    EXPECT_EQ(m_list[0].command, "Obj1*gain=-10") << "CR LF is no part of the command";
    EXPECT_EQ(m_list[3].name, "Last without line end");
    EXPECT_TRUE(m_trace.contains("macro line 2 skipped"));
    EXPECT_FALSE(m_trace.contains("macro line 3")) << "blank lines are no error";

    MacroRecord found;
    // FindMacro returns 1 and copies the first macro with number 5 in file order; for an unknown
    // number it returns 0 and sets found.number to 0.
    ASSERT_EQ(FindMacro(m_list, 5, found), 1);
    EXPECT_EQ(found.name, "Morning") << "the first of two macros with one number";
    found.number = 42;
    EXPECT_EQ(FindMacro(m_list, 6, found), 0);
    EXPECT_EQ(found.number, 0);
}

TEST_F(MacroFile, AMissingFileKeepsTheListAndAnEmptyFileEmptiesIt)
{
    Write("\"Morning\" 5 a=1\n");
    ASSERT_TRUE(LoadMacroList(m_list, "macro.asc"));
    std::filesystem::remove(m_folder.file("Temp/macro.asc"));
    // A missing file returns false and leaves the list as it was.
    EXPECT_FALSE(LoadMacroList(m_list, "macro.asc"));
    ASSERT_EQ(m_list.size(), 1u);

    Write("");
    ASSERT_TRUE(LoadMacroList(m_list, "macro.asc"));
    EXPECT_TRUE(m_list.empty());
}

TEST_F(MacroFile, AnOverlongLineIsReadInPiecesAndTheRestIsNoMacro)
{
    const std::string command = "Obj1*text=" + std::string(5000, 'a');
    Write("\"Long\" 3 " + command + "\n\"Next\" 4 b=1\n");
    ASSERT_TRUE(LoadMacroList(m_list, "macro.asc"));
    ASSERT_EQ(m_list.size(), 2u);
    // The command starts 9 characters into the line, after "Long" in quotes, a blank, 3 and a
    // blank, so it keeps 4095 - 9 = 4086 characters; the rest of that line, read as a later piece,
    // does not parse as a macro.
    EXPECT_EQ(m_list[0].command, command.substr(0, 4095 - 9)) << "the first piece holds 4095 characters";
    EXPECT_EQ(m_list[1].name, "Next");
}

}  // namespace
