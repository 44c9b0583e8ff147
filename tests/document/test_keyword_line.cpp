// Splitting of keyword lines and dotted object paths.
#include "CDottedName.h"
#include "CKeywordLine.h"

#include <gtest/gtest.h>

namespace {

// One keyword line and the path, keyword and value it must split into.
struct LineCase {
    const char* line;
    const char* path;
    const char* keyword;
    const char* value;
};

// A line that starts with ';' is all path, with no keyword. Splitting stops at the first CR or LF.
// A line with no '=' is all keyword, after any path. A leading '*' gives an empty path, and spaces
// and quotes are kept as they are.
const LineCase kLines[] = {
    {"volume=-10", "", "volume", "-10"},
    {"Page1*Fader1*gain=-10", "Page1*Fader1", "gain", "-10"},
    {"Page1*text=a*b=c", "Page1", "text", "a*b=c"},
    {"*function=Fader1", "", "function", "Fader1"},
    {"; Page1*gain=3", "; Page1*gain=3", "", ""},
    {";", ";", "", ""},
    {"gain=3\r\nnext=4", "", "gain", "3"},
    {"gain=3\n\rnext=4", "", "gain", "3"},
    {"gain=3\nnext=4", "", "gain", "3"},
    {"F1=x\r;y", "", "F1", "x"},
    {"exit", "", "exit", ""},
    {"Page1*exit", "Page1", "exit", ""},
    {"", "", "", ""},
    {"=", "", "", ""},
    {"**=", "*", "", ""},
    {" gain = \"a, b\" ", "", " gain ", " \"a, b\" "},
    {"Dev1.sub*gain=3", "Dev1.sub", "gain", "3"},
};

TEST(KeywordLine, SplitsIntoPathKeywordAndValue)
{
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.line);
        CKeywordLine line(c.line);
        EXPECT_EQ(line.GetObjectName(), c.path);
        EXPECT_EQ(line.GetKeyword(), c.keyword);
        EXPECT_EQ(line.GetValue(), c.value);
    }
}

struct DottedCase {
    const char* text;
    const char* head;
    const char* member;
};

// Only the first dot splits and '*' is no separator, so "Page1*Dev1.sub" keeps "Page1*Dev1" as its
// head. A leading dot gives an empty head.
const DottedCase kDotted[] = {
    {"Dev1.sub", "Dev1", "sub"},
    {"Dev1", "Dev1", ""},
    {"a.b.c", "a", "b.c"},
    {".x", "", "x"},
    {"Page1*Dev1.sub", "Page1*Dev1", "sub"},
    {"", "", ""},
};

TEST(DottedName, SplitsAtTheFirstDot)
{
    for (const DottedCase& c : kDotted) {
        SCOPED_TRACE(c.text);
        CDottedName name(c.text);
        EXPECT_EQ(name.GetHead(), c.head);
        EXPECT_EQ(name.GetMember(), c.member);
    }
}

}  // namespace
