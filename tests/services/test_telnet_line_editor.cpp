// The console's line editor: which bytes end, discard, edit or join a line, the telnet bytes
// of clients that negotiate, and lines over the limit.
#include "TelnetLineEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct Completed {
    std::string line;
    bool overlong = false;
    bool operator==(const Completed& other) const { return line == other.line && overlong == other.overlong; }
};

void PrintTo(const Completed& c, std::ostream* out)
{
    *out << '"' << c.line.substr(0, 40) << (c.line.size() > 40 ? "..." : "") << "\" (" << c.line.size() << ")"
         << (c.overlong ? " overlong" : "");
}

// Feeds the pieces one after the other (a piece is what one receive delivered).
std::vector<Completed> Edit(const std::vector<std::string>& pieces, TelnetLineEditor& editor)
{
    std::vector<Completed> lines;
    for (const std::string& piece : pieces)
        editor.Feed(piece.data(), piece.size(),
                    [&](const std::string& line, bool overlong) { lines.push_back({line, overlong}); });
    return lines;
}

struct EditCase {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<Completed> lines;
};

void PrintTo(const EditCase& c, std::ostream* out)
{
    *out << c.name;
}

class TelnetLineEditorTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(TelnetLineEditorTest, BytesMakeLines)
{
    TelnetLineEditor editor;
    EXPECT_EQ(Edit(GetParam().pieces, editor), GetParam().lines);
}

const std::string kLimit(TelnetLineEditor::LINE_LIMIT, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetLineEditorTest,
    ::testing::Values(
        EditCase{"BlanksNeverReachALine", {"Fader1 * gain = -10\r"}, {{"Fader1*gain=-10"}}},
        EditCase{"LineFeedAloneEndsNothing", {"a\nb\n"}, {}},
        EditCase{"CarriageReturnWithLineFeedOrNul", {"a\r\nb\r"s + '\0' + "c\r"}, {{"a"}, {"b"}, {"c"}}},
        EditCase{"EmptyLines", {"\r\r\n"}, {{""}, {""}}},
        EditCase{"CtrlCDiscardsTheLineSoFar", {"abc\x03" "def\r"}, {{"def"}}},
        EditCase{"BackspaceRemovesTheLastCharacter", {"\b\bab\bc\r"}, {{"ac"}}},
        EditCase{"QuotesAndBangAreDropped", {"\"it's!\"\r"}, {{"its"}}},
        EditCase{"IgnoredControlBytes", {"a\x05\x18\x1b\x1f" "b\r"}, {{"ab"}}},
        EditCase{"DeleteIsKept", {"a\x7f\r"}, {{"a\x7f"}}},
        EditCase{"TelnetCommandBytesAreDropped", {"a\xf0\xfe" "b\xe9\r"}, {{"ab\xe9"}}},
        // Telnet command bytes are dropped one by one like any byte of the table; option and
        // subnegotiation bytes go through the table too, and nothing holds back a line's end.
        EditCase{"IacBeforeCarriageReturnStillRunsTheLine", {"ab\xff\r", "cd\xff", "\r"}, {{"ab"}, {"cd"}}},
        EditCase{"UnendedSubnegotiationKeepsLineEnds", {"\xff\xfa" "x\r" "y\r"}, {{"x"}, {"y"}}},
        EditCase{"OptionBytesFollowTheTable", {"\xff\xfb\x01\xff\xfd\x18\xff\xfb\x1f" "a\r"}, {{"\x01" "a"}}},
        EditCase{"WindowSizeBytesFollowTheTable", {"\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0" "c\r"s}, {{"Pc"}}},
        EditCase{"DoubledIacAndOneByteCommands", {"a\xff\xff" "b\xff\xf1" "c\r"}, {{"abc"}}},
        EditCase{"LineSplitAcrossReceives", {"Fad", "er1*gain=", "2\r"}, {{"Fader1*gain=2"}}},
        EditCase{"LineAtTheLimitRuns", {kLimit + "\r"}, {{kLimit}}},
        EditCase{"LineOverTheLimitIsMarkedAndTheNextIsNot", {kLimit + "yz\r", "ok\r"}, {{kLimit, true}, {"ok"}}},
        EditCase{"CtrlCEndsAnOverlongLine", {kLimit + "yz\x03", "ok\r"}, {{"ok"}}},
        EditCase{"BackspaceCannotSaveAnOverlongLine", {kLimit + "y\b\r"}, {{kLimit, true}}}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

}  // namespace
