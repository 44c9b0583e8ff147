// Console commands against a small object tree, line by line with their exact replies: the
// three line forms, host, "..", the listing, refused requests and the field limits.
#include "TelnetCommand.h"
#include "TelnetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <string>
#include <utility>
#include <vector>

namespace {

using telnettest::ConsoleTree;

// One line handed to the command, with the whole reply it must return, line end included.
struct Exchange {
    std::string line;
    std::string reply;
};

// A named conversation whose exchanges run in order against one session state, so each line sees
// the host, object and keyword that the lines before it left.
struct ConversationCase {
    const char* name;
    std::vector<Exchange> exchanges;
};

// gtest prints a failing parameter through this, and printing only the name keeps a case built of
// 128-character lines readable.
void PrintTo(const ConversationCase& c, std::ostream* out)
{
    *out << c.name;
}

// 128 characters is one past the field limit and is refused in the host, object path, keyword or
// value alike; 127 is still taken, as FieldsOverTheLimitAreRefused traces.
const std::string kLong(128, 'A');
const std::string k127(127, 'B');

class TelnetCommandTest : public ::testing::TestWithParam<ConversationCase> {
protected:
    // The root holds Fader1, Page1 and Knob1, and Page1*Fader1 lies inside Page1, so "dir" lists
    // only the three; only the nested fader starts with gain 3, while Fader1's gain reads 0.
    TelnetCommandTest()
    {
        m_tree.Add("Fader1");
        m_tree.Add("Page1");
        m_tree.Add("Page1*Fader1", "Page1").values["gain"] = "3";
        m_tree.Add("Knob1");
    }

    ConsoleTree m_tree;
    TraceCollector m_trace;
};

// Each case gets a fresh state that all its lines share; the expectation names the line, so a
// failure points at its exchange.
TEST_P(TelnetCommandTest, RepliesLineByLine)
{
    TelnetSessionState state;
    for (const Exchange& exchange : GetParam().exchanges)
        EXPECT_EQ(TelnetCommand(&m_tree.root, exchange.line, state), exchange.reply) << "line: " << exchange.line;
}

// Each case runs with its own fixture and tree, so values set in one conversation never reach
// another; the generator makes each case's name its test name, so names must stay unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Conversations, TelnetCommandTest,
    ::testing::Values(
        ConversationCase{"SetThenReadThenBareValue",
                         {{"Fader1*gain=-10", "Fader1*gain=-10 \r\n"},
                          {"", "Fader1*gain=-10 \r\n"},
                          {"-5", "Fader1*gain=-5 \r\n"},
                          {"", "Fader1*gain=-5 \r\n"}}},
        ConversationCase{"NestedPathWithEmptyParameterReads", {{"Page1*Fader1*gain=", "Page1*Fader1*gain=3 \r\n"}}},
        ConversationCase{"HostIsEchoedFromThenOn",
                         {{"pc1:Fader1*gain=", "pc1:Fader1*gain=0 \r\n"},
                          {"-2", "pc1:Fader1*gain=-2 \r\n"},
                          {"text=hello", "pc1:Fader1*text=hello \r\n"},
                          {"..", "pc1:Fader1*\r\n"}}},
        ConversationCase{"DotDotClearsKeywordThenObject",
                         {{"Fader1*gain=1", "Fader1*gain=1 \r\n"},
                          {"..", "Fader1*\r\n"},
                          {"..", "\r\n"},
                          {"..", "\r\n"}}},
        ConversationCase{"KeywordLineSwitchesTheKeyword",
                         {{"Fader1*gain=", "Fader1*gain=0 \r\n"},
                          {"text=abc", "Fader1*text=abc \r\n"},
                          {"gain=", "Fader1*gain=0 \r\n"}}},
        ConversationCase{"UnknownObjectChangesNothing",
                         {{"Nobody*gain=5", "\r\n"},
                          {"Fader1*gain=1", "Fader1*gain=1 \r\n"},
                          {"Nobody*gain=5", "Fader1*gain=1 \r\n"},
                          {"Page1*Nobody*gain=5", "Fader1*gain=1 \r\n"}}},
        ConversationCase{"UnknownKeywordWithoutPathIsIgnored",
                         {{"Fader1*gain=1", "Fader1*gain=1 \r\n"}, {"volume=3", "Fader1*gain=1 \r\n"}}},
        // With a path the keyword is taken as it is; the next bare line finds it unknown.
        ConversationCase{"UnknownKeywordWithPathIsDroppedByTheNextValueLine",
                         {{"Fader1*gain=1", "Fader1*gain=1 \r\n"},
                          {"Fader1*volume=3", "Fader1*volume=\r\n"},
                          {"", "Fader1*\r\n"}}},
        ConversationCase{"RefusedSetKeepsTheValue",
                         {{"Fader1*fixed=9", "Fader1*fixed=\r\n"}, {"", "Fader1*fixed=42 \r\n"}}},
        // A refused request never shows a value that another keyword left behind.
        ConversationCase{"RefusedRequestShowsTheKeywordWithoutAValue",
                         {{"Fader1*gain=8", "Fader1*gain=8 \r\n"},
                          {"Fader1*fixed=9", "Fader1*fixed=\r\n"},
                          {"gain=", "Fader1*gain=8 \r\n"},
                          {"fixed=9", "Fader1*fixed=\r\n"},
                          {"text=abc", "Fader1*text=abc \r\n"},
                          {"Fader1*volume=", "Fader1*volume=\r\n"},
                          {"Fader1*fixed=", "Fader1*fixed=42 \r\n"},
                          {"7", "Fader1*fixed=\r\n"}}},
        ConversationCase{"PathWithoutEqualsOnlySelects",
                         {{"Fader1*gain", "Fader1*\r\n"}, {"gain=", "Fader1*gain=0 \r\n"}}},
        ConversationCase{"BareValueWithoutObjectChangesNothing", {{"17", "\r\n"}, {"", "\r\n"}}},
        ConversationCase{"DirListsTheObjectsOfTheRootWindow", {{"dir", "Fader1,Page1,Knob1\r\n\r\n"}}},
        ConversationCase{"DirWithAnObjectSelectedIsAValue",
                         {{"Fader1*text=", "Fader1*text=\r\n"}, {"dir", "Fader1*text=dir \r\n"}}},
        ConversationCase{"DirWithHostOnlyStillLists",
                         {{"pc7:Nobody*gain=", "pc7:\r\n"}, {"dir", "Fader1,Page1,Knob1\r\npc7:\r\n"}}},
        ConversationCase{"FieldsOverTheLimitAreRefused",
                         {{"Fader1*gain=1", "Fader1*gain=1 \r\n"},
                          {kLong + "*gain=2", "Fader1*gain=1 \r\n"},
                          {"Fader1*" + kLong + "=2", "Fader1*gain=1 \r\n"},
                          {"Fader1*gain=" + kLong, "Fader1*gain=1 \r\n"},
                          {kLong, "Fader1*gain=1 \r\n"},
                          {kLong + ":Fader1*gain=2", "Fader1*gain=1 \r\n"},
                          {"Fader1*gain=" + k127, "Fader1*gain=" + k127 + " \r\n"}}},
        ConversationCase{"LongValueIsKeptTo127Characters",
                         {{"Fader1*long=", "Fader1*long=" + std::string(127, 'x') + " \r\n"}}}),
    [](const ::testing::TestParamInfo<ConversationCase>& info) { return info.param.name; });

// Counts the requests that reach the object for one set line: a find for the keyword's row and the
// set, with no get and no second find between them.
TEST(TelnetCommand, SetIsOneLookUpAndOneSetToTheWindow)
{
    ConsoleTree tree;
    telnettest::ConsoleObject& fader = tree.Add("Fader1");
    TelnetSessionState state;
    TelnetCommand(&tree.root, "Fader1*gain=-10", state);
    EXPECT_EQ(fader.values["gain"], "-10");
    EXPECT_EQ(fader.requests, 2) << "one look-up, one set";
}

// An object whose find reports row 0 as none while a get or set of row 0 runs its connection, as
// a wall station's table has it.
class LiveRowZeroObject : public HOSTINFO {
public:
    // param carries a REQUESTITEM whose pValue is both the keyword or value handed in and the
    // buffer a get writes into. A find of any keyword but "gain" leaves dwIndex at 0 and returns
    // 0, so a command that went on after a failed find would act on row 0, the connection.
    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        char* text = static_cast<char*>(request->pValue);
        switch (request->dwOperation) {
        case REQ_FIND:
            request->dwIndex = strcmp(text, "gain") == 0 ? 1 : 0;
            return request->dwIndex != 0;
        case REQ_GET:
            // snprintf bounds the write to REQUEST_TEXT_SIZE, and "%s" keeps percent signs in a
            // value from being read as a format.
            snprintf(text, REQUEST_TEXT_SIZE, "%s", Value(request->dwIndex).c_str());
            return 1;
        case REQ_SET:
            Value(request->dwIndex) = text;
            return 1;
        default:
            return 0;
        }
    }
    // Row 0 is connection and every other row is gain; both come back by reference, so REQ_SET
    // assigns in place.
    std::string& Value(uint32_t row) { return row == 0 ? connection : gain; }

    std::string connection = "Z1";
    std::string gain = "0";
};

// In every line form a keyword no row holds reads and sets nothing, whatever row 0 does.
TEST(TelnetCommand, KeywordWithoutARowRunsNothing)
{
    CDocumentHost root;
    CRootWindow window(&root, RootWindowProc(root));
    telnettest::ObjectWindowOf<LiveRowZeroObject> station(&root, &window, "Station");
    struct Case {
        std::vector<std::string> lines;
        std::string reply;  // to the last line
    };
    const Case cases[] = {
        {{"Station*zzz=Z2"}, "Station*zzz=\r\n"},
        {{"Station*zzz="}, "Station*zzz=\r\n"},
        {{"Station*gain=1", "zzz=Z2"}, "Station*gain=1 \r\n"},
        {{"Station*zzz=", "Z2"}, "Station*\r\n"},
    };
    // Each case starts from an empty state and keeps only the reply to its last line. In the third
    // case the bare keyword line is ignored, so the reply keeps gain=1; in the fourth the bare
    // value drops the unknown keyword and the reply shows "Station*".
    for (const Case& c : cases) {
        TelnetSessionState state;
        std::string reply;
        for (const std::string& line : c.lines)
            reply = TelnetCommand(&root, line, state);
        // An unchanged connection shows that no set reached row 0, and replies that never show Z1
        // show that no get did.
        EXPECT_EQ(station.object.connection, "Z1") << c.lines.back();
        EXPECT_EQ(reply, c.reply) << c.lines.back();
    }
}

TEST(TelnetCommand, ReplyLineShowsTheState)
{
    // The state's fields are given in the order host, object path, keyword, value, as the last
    // case's reply bears out.
    struct Case {
        TelnetSessionState state;
        std::string reply;
    };
    // A host adds "host:", an object "path*" and a keyword "keyword="; a value follows, with a
    // trailing space, only when a keyword is set. So {"", "Fader1", "", "7"} gives "Fader1*\r\n",
    // and an empty value gives "Fader1*gain=\r\n" with no space.
    const Case cases[] = {
        {{"", "", "", ""}, "\r\n"},
        {{"pc1", "", "", ""}, "pc1:\r\n"},
        {{"", "Fader1", "", "7"}, "Fader1*\r\n"},
        {{"", "Fader1", "gain", ""}, "Fader1*gain=\r\n"},
        {{"h", "Page1*Fader1", "gain", "-3"}, "h:Page1*Fader1*gain=-3 \r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TelnetReplyLine(c.state), c.reply);
}

}  // namespace
