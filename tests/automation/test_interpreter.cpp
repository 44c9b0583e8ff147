// The interpreter object without its worker: keyword lines, the configuration file, binding of
// requests to objects as they come and go, and results read by name.
#include "NotPlainFile.h"
#include "test_interpreter_objects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using interpreter_test::InterpreterFixture;

// Fixture with a helper that reads the size of the interpreter's request vector; the request and
// result line tables below share it.
class InterpreterKeywords : public InterpreterFixture {
protected:
    // Reads the size under the interpreter's lock, like every other read of its lists. Empty slots
    // below the highest defined one are counted, because Request() reports such entries as "".
    size_t SlotCount()
    {
        std::lock_guard<std::recursive_mutex> lock(interpreter->GetLock());
        return interpreter->GetRequests().size();
    }
};

// Slot 2 is taken first. The two pending functions then pair with each object, function by
// function: gain goes to Amp1 and Amp2, then mute goes to Amp1 and Amp2. These four requests fill
// the lowest empty slots 1, 3, 4 and 5, and slot 2 is passed over.
TEST_F(InterpreterKeywords, FunctionThenConnectionFillsTheLowestEmptySlots)
{
    EXPECT_EQ(Line("request=2,Other*x"), 1);
    EXPECT_EQ(Line("function=gain,mute"), 1);
    EXPECT_EQ(Line("connection=Amp1,Amp2"), 1);
    EXPECT_EQ(Request(1), "Amp1*gain");
    EXPECT_EQ(Request(2), "Other*x");
    EXPECT_EQ(Request(3), "Amp2*gain");
    EXPECT_EQ(Request(4), "Amp1*mute");
    EXPECT_EQ(Request(5), "Amp2*mute");
    // The pending functions are used up.
    EXPECT_EQ(Line("connection=Amp3"), 1);
    // Amp3 finds no function to pair with, so slot 6 stays empty even though the line answered 1.
    EXPECT_EQ(Request(6), "");
    // A connection line with no object at all answers 0, unlike a list whose objects find no
    // function.
    EXPECT_EQ(Line("connection="), 0);
}

// One function over 101 objects would need slots 1 to 101. Filling stops at slot 99, so Amp100 is
// the first pair that finds no free slot and is traced.
TEST_F(InterpreterKeywords, ConnectionNeverPassesSlot99)
{
    Line("function=gain");
    std::string objects;
    // Builds "Amp1,Amp2,...,Amp101", with a comma only between names.
    for (int i = 1; i <= 101; ++i)
        objects += (i > 1 ? "," : "") + std::string("Amp") + std::to_string(i);
    EXPECT_EQ(Line("connection=" + objects), 1);
    EXPECT_EQ(SlotCount(), 99u);
    EXPECT_EQ(Request(99), "Amp99*gain");
    EXPECT_TRUE(trace.contains("no free request for Amp100*gain"));
}

// One request line, the slot it must define, and the text that slot must then hold.
struct RequestCase {
    const char* line;
    int slot;              // 0: nothing may be defined
    const char* expected;  // object*keyword of that slot
};

class InterpreterRequestLine : public InterpreterKeywords, public ::testing::WithParamInterface<RequestCase> {};

// Each request line answers 1, valid or not. A refused line defines no slot at all and leaves
// "request ignored" in the trace.
TEST_P(InterpreterRequestLine, DefinesOnlyValidSlots)
{
    const RequestCase& c = GetParam();
    EXPECT_EQ(Line(c.line), 1);
    if (c.slot == 0) {
        EXPECT_EQ(SlotCount(), 0u);
        EXPECT_TRUE(trace.contains("request ignored"));
    } else {
        EXPECT_EQ(Request(c.slot), c.expected);
    }
}

// Slots 1 and 99 are the bounds. A text without "*" becomes keyword only, with an empty object
// ("gain" gives "*gain"). Slot 100, slot 0, a negative slot, a missing text, a non-number and a
// number too large for an integer are all refused.
INSTANTIATE_TEST_SUITE_P(Table, InterpreterRequestLine, ::testing::Values(
    RequestCase{"request=1,Amp1*gain", 1, "Amp1*gain"},
    RequestCase{"request=99,Dlg*Amp1*gain", 99, "Dlg*Amp1*gain"},
    RequestCase{"request=3,Amp1.ch2*gain", 3, "Amp1.ch2*gain"},
    RequestCase{"request=4,gain", 4, "*gain"},
    RequestCase{"request=100,Amp1*gain", 0, ""},
    RequestCase{"request=0,Amp1*gain", 0, ""},
    RequestCase{"request=-3,Amp1*gain", 0, ""},
    RequestCase{"request=5", 0, ""},
    RequestCase{"request=x,Amp1*gain", 0, ""},
    RequestCase{"request=99999999999999999999,Amp1*gain", 0, ""}));

// One result line, whether it must define a result, and the name and target that result must then
// have.
struct ResultCase {
    std::string line;
    bool defined;
    std::string name;
    std::string target;
};

// gtest prints parameter values through this overload. Cutting the line to 60 characters keeps the
// 255- and 256-character cases readable in test output.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.line.substr(0, 60); }

class InterpreterResultLine : public InterpreterKeywords, public ::testing::WithParamInterface<ResultCase> {};

// The results are read under the interpreter's lock. A refused line must leave them empty, and an
// accepted one must be the last result.
TEST_P(InterpreterResultLine, DefinesOnlyBoundedResults)
{
    const ResultCase& c = GetParam();
    EXPECT_EQ(Line(c.line), 1);
    std::lock_guard<std::recursive_mutex> lock(interpreter->GetLock());
    auto& results = interpreter->GetResults();
    if (!c.defined) {
        EXPECT_TRUE(results.empty());
        return;
    }
    // ASSERT, not EXPECT, so back() is never called on an empty vector.
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back().name, c.name);
    EXPECT_EQ(results.back().target, c.target);
}

// Result numbers 1 to 9999 are accepted; 0, -1, 10000 and a number past integer range are refused.
// A name may have up to 255 characters, may be empty, and must be quoted. A 256-character
// expression, an empty expression, a 255-character target keyword or a bare number refuse the
// line. A missing target gives "", and text after a space in the target is dropped ("Sum1*value
// rest" gives "Sum1*value").
INSTANTIATE_TEST_SUITE_P(Table, InterpreterResultLine, ::testing::Values(
    ResultCase{"result=1,\"Sum\",in1+in2,Sum1*value", true, "Sum", "Sum1*value"},
    ResultCase{"result=2,\"\",1,Sum1*value", true, "", "Sum1*value"},
    ResultCase{"result=3,\"Sum\",1", true, "Sum", ""},
    ResultCase{"result=4,\"Sum\",1,Sum1*value rest", true, "Sum", "Sum1*value"},
    ResultCase{"result=9999,\"Far\",1,X*y", true, "Far", "X*y"},
    ResultCase{"result=1,\"" + std::string(255, 'n') + "\",1,X*y", true, std::string(255, 'n'), "X*y"},
    ResultCase{"result=10000,\"Big\",1,X*y", false, "", ""},
    ResultCase{"result=0,\"Zero\",1,X*y", false, "", ""},
    ResultCase{"result=-1,\"Neg\",1,X*y", false, "", ""},
    ResultCase{"result=99999999999999999999,\"Huge\",1,X*y", false, "", ""},
    ResultCase{"result=1,\"" + std::string(256, 'n') + "\",1,X*y", false, "", ""},
    ResultCase{"result=1,\"N\"," + std::string(256, '1') + ",X*y", false, "", ""},
    ResultCase{"result=1,\"N\",1,X*" + std::string(255, 'k'), false, "", ""},
    ResultCase{"result=1,\"N\",,X*y", false, "", ""},
    ResultCase{"result=1,N,1,X*y", false, "", ""},
    ResultCase{"result=1", false, "", ""}));

// An unknown keyword answers 0, is traced by name and leaves m_bModified at 0. A known keyword
// such as function does set it.
TEST_F(InterpreterKeywords, UnknownKeywordIsTracedAndAnswersZero)
{
    EXPECT_EQ(Line("volume=3"), 0);
    EXPECT_TRUE(trace.contains("Interpreter Keyword not found: volume"));
    EXPECT_EQ(interpreter->m_bModified, 0);
    EXPECT_EQ(Line("function=gain"), 1);
    EXPECT_NE(interpreter->m_bModified, 0);
}

// "a,,b," gives a, "", b: an empty piece between two commas is kept, but the one after the final
// comma is not. An empty string gives an empty list.
TEST_F(InterpreterKeywords, SplitCommaListKeepsInnerEmptyPiecesOnly)
{
    CStringList list;
    CInterpreter::SplitCommaList("a,,b,", list);
    EXPECT_EQ(list, (CStringList{"a", "", "b"}));
    list.clear();
    CInterpreter::SplitCommaList("", list);
    EXPECT_TRUE(list.empty());
}

// ---- the configuration file -----------------------------------------------------------------

class InterpreterFile : public InterpreterFixture {};

// Save writes requests in slot order and then results in number order, each ending in "\r\n",
// whatever order they were defined in. Result 2, whose expression was cleared, is left out.
TEST_F(InterpreterFile, SaveWritesRequestsAndResultsThatHaveExpressions)
{
    Line("request=2,Amp1.ch2*gain");
    Line("request=1,Meter1*level");
    Line("result=3,\"Sum\",in1+in2,Sum1*value");
    Line("result=1,\"\",in1*2,Sum1*other");
    Line("result=2,\"Gone\",7,Sum1*x");
    interpreter->ClearExpression(2);
    EXPECT_EQ(SavedConfiguration(),
              "request=1,Meter1*level\r\n"
              "request=2,Amp1.ch2*gain\r\n"
              "result=1,\"\",in1*2,Sum1*other\r\n"
              "result=3,\"Sum\",in1+in2,Sum1*value\r\n");
}

// run=1 loads the file and run=0 stops the worker. Only request and result lines are loaded; every
// other keyword line and the keyword-less line are traced as "skipped". A last line without a
// newline is still read.
TEST_F(InterpreterFile, RunLoadsOnlyRequestAndResultLinesAndTracesTheRest)
{
    WriteConfiguration("request=1,Amp1*gain\n"
                       "garbage without keyword\r\n"
                       "request=abc,Amp1*gain\n"
                       "request=100,Amp1*gain\n"
                       "result=0,\"Zero\",1,Sum1*value\n"
                       "result=3,noquote,1,Sum1*value\n"
                       "run=1\n"
                       "destroy=1\n"
                       "connection=Amp1\n"
                       "; a comment\n"
                       "\n"
                       "result=1,\"\",in1*2,Sum1*value");
    Line("run=1");
    Line("run=0");
    // The interpreter is still in the tree, so the file's "destroy=1" line was skipped and not
    // run.
    EXPECT_EQ(a_FindHostinfo(&root, CInterpreter::OBJECT_NAME), interpreter);
    EXPECT_TRUE(trace.contains("skipped: garbage without keyword"));
    EXPECT_TRUE(trace.contains("skipped: run=1"));
    EXPECT_TRUE(trace.contains("skipped: destroy=1"));
    EXPECT_TRUE(trace.contains("request ignored"));
    // This message comes from result=0; the unquoted name of result 3 gives "result ignored".
    EXPECT_TRUE(trace.contains("result number out of 1 to 9999"));
    EXPECT_TRUE(trace.contains("result ignored"));
    // The empty name comes back.
    EXPECT_EQ(SavedConfiguration(), "request=1,Amp1*gain\r\nresult=1,\"\",in1*2,Sum1*value\r\n");
}

// With no configuration file, run=1 still starts the worker. Passes(2) proves it keeps passing,
// and the saved file stays empty.
TEST_F(InterpreterFile, RunWithoutFileStartsTheWorkerWithNothingLoaded)
{
    Line("run=1");
    EXPECT_TRUE(interpreter->IsRunning());
    EXPECT_TRUE(Passes(2));
    Line("run=0");
    EXPECT_FALSE(interpreter->IsRunning());
    EXPECT_EQ(SavedConfiguration(), "");
}

// For each odd kind of filesystem entry placed at the configuration path, saving must trace the
// failure and write nothing into it. The path is removed before the next kind is made.
TEST_F(InterpreterFile, SaveWritesNothingIntoAPipeADeviceOrAFolder)
{
    Line("request=1,Meter1*level");
    const std::string path = folder.file("Temp/interpreter.pn");
    for (const NotPlainFile::Kind kind : NotPlainFile::KINDS) {
        const NotPlainFile odd(path, kind);
        SCOPED_TRACE(odd.Name());
        ASSERT_TRUE(odd.IsMade());
        // Cleared so that each kind's "can not write" message is checked on its own.
        trace.clear();
        interpreter->OnSave(0, 0);
        EXPECT_TRUE(trace.contains("Interpreter: can not write " + path));
        EXPECT_EQ(odd.Received(), "");
        std::filesystem::remove(path);
    }
}

// ---- binding requests to objects ------------------------------------------------------------

class InterpreterBinding : public InterpreterFixture {
protected:
    // The record in slot n (counted from 1), or nullptr past the vector's end. Unlike Request(),
    // this exposes the bound object and row index.
    CInterpreterRequest* Record(int n)
    {
        auto& requests = interpreter->GetRequests();
        return size_t(n) <= requests.size() ? requests[size_t(n) - 1].get() : nullptr;
    }
};

// Amp1 is already in the tree, so defining the request binds it at once. dwIndex is gain's 1-based
// row in {"mute","gain"}, which is 2. Variable in1 exists for request 1 with 0 before any value is
// read.
TEST_F(InterpreterBinding, ExistingObjectIsAskedForItsKeywordRow)
{
    auto amp = MakeObject("Amp1", {"mute", "gain"});
    Line("request=1,Amp1*gain");
    ASSERT_NE(Record(1), nullptr);
    EXPECT_EQ(Record(1)->pBound, &amp->object);
    EXPECT_EQ(Record(1)->dwIndex, 2u);
    EXPECT_EQ(Record(1)->dwOperation, REQ_FIND);
    double in1 = -1;
    EXPECT_TRUE(interpreter->GetCalculator().GetVariable("in1", in1));
    EXPECT_EQ(in1, 0);
}

// Request 1's object is Amp1 with the sub address ch2. Creating Amp10 binds only request 2, even
// though "Amp10" begins with "Amp1". Creating Amp1 then binds request 1 with one find, keeps ch2
// as its sub address and gives gain row 1.
TEST_F(InterpreterBinding, WaitingRequestBindsOnlyToItsOwnObjectName)
{
    Line("request=1,Amp1.ch2*gain");
    Line("request=2,Amp10*gain");
    ASSERT_NE(Record(1), nullptr);
    EXPECT_EQ(Record(1)->pBound, nullptr);
    EXPECT_EQ(Record(1)->dwOperation, REQ_GET);

    auto amp10 = MakeObject("Amp10", {"gain"});
    EXPECT_EQ(Record(1)->pBound, nullptr);
    EXPECT_EQ(Record(2)->pBound, &amp10->object);

    auto amp1 = MakeObject("Amp1", {"gain"});
    EXPECT_EQ(Record(1)->pBound, &amp1->object);
    EXPECT_STREQ(Record(1)->SubAddress(), "ch2");
    EXPECT_EQ(Record(1)->dwIndex, 1u);
    EXPECT_EQ(amp1->object.finds, 1);

    // A removed object's request waits again and binds to the next object of that name.
    amp1.reset();
    EXPECT_EQ(Record(1)->pBound, nullptr);
    // The new Amp1 has different rows, so gain is looked up again and is now row 2.
    auto again = MakeObject("Amp1", {"x", "gain"});
    EXPECT_EQ(Record(1)->pBound, &again->object);
    EXPECT_EQ(Record(1)->dwIndex, 2u);
}

// ---- results read by name -------------------------------------------------------------------

class InterpreterResultSource : public InterpreterFixture {
protected:
    // Result 1 is "Other" with expression 5 and result 2 is "Sum" with expression 2.7, both
    // targeting X*y.
    void SetUp() override
    {
        InterpreterFixture::SetUp();
        Line("result=1,\"Other\",5,X*y");
        Line("result=2,\"Sum\",2.7,X*y");
    }
    // Passes the REQUESTITEM's address as OnMessage's long parameter, the way objects receive
    // requests.
    long Ask(REQUESTITEM& request) { return interpreter->OnMessage(0, reinterpret_cast<long>(&request)); }
};

// The first get carries only the name "Sum". It resolves the name to result 2's zero-based number
// 1, ORed with RESULT_REFERENCE, and answers 0 without a value. The next get writes "2" (2.7 cut
// toward zero). The one after answers 0 because the buffer already holds "2".
TEST_F(InterpreterResultSource, GetByResultNameResolvesThenReadsTheTruncatedValue)
{
    char buffer[REQUEST_TEXT_SIZE] = "";
    REQUESTITEM request;
    request.dwOperation = REQ_GET;
    request.dwType = TYPE_TEXT;
    request.pValue = buffer;
    request.pKeyword = "Sum";
    EXPECT_EQ(Ask(request), 0);
    EXPECT_EQ(request.dwIndex, 1u | CInterpreter::RESULT_REFERENCE);
    EXPECT_EQ(Ask(request), 1);
    EXPECT_STREQ(buffer, "2");
    EXPECT_EQ(Ask(request), 0);  // unchanged

    Line("result=2,\"Sum\",-2.7,X*y");
    EXPECT_EQ(Ask(request), 1);
    // -2.7 gives "-2", so the value is cut toward zero and not rounded down.
    EXPECT_STREQ(buffer, "-2");
}

// dwIndex is set directly to result 2's reference. An integer get gives 2 and a float get gives
// 2.7. A set and a sample-type get are both refused with 0.
TEST_F(InterpreterResultSource, IntegerAndFloatGetsAndOtherOperations)
{
    REQUESTITEM request;
    request.dwOperation = REQ_GET;
    request.dwIndex = 1u | CInterpreter::RESULT_REFERENCE;
    int32_t whole = 0;
    request.dwType = TYPE_INT;
    request.pValue = &whole;
    EXPECT_EQ(Ask(request), 1);
    EXPECT_EQ(whole, 2);
    float real = 0;
    request.dwType = TYPE_FLOAT;
    request.pValue = &real;
    EXPECT_EQ(Ask(request), 1);
    EXPECT_FLOAT_EQ(real, 2.7f);
    request.dwOperation = REQ_SET;
    EXPECT_EQ(Ask(request), 0);
    request.dwOperation = REQ_GET;
    request.dwType = TYPE_SAMPLES;
    EXPECT_EQ(Ask(request), 0);
}

// A keyword of the interpreter's own table gives its row ("run" is row 7). A result name gives its
// zero-based number with RESULT_REFERENCE. An unknown name still answers 1 but leaves dwIndex at
// the 0 it was reset to, which is why each find starts from 0.
TEST_F(InterpreterResultSource, FindAnswersKeywordRowsAndResultReferences)
{
    REQUESTITEM request;
    request.dwOperation = REQ_FIND;
    request.pValue = const_cast<char*>("run");
    EXPECT_EQ(Ask(request), 1);
    EXPECT_EQ(request.dwIndex, 7u);
    request.dwIndex = 0;
    request.pValue = const_cast<char*>("Other");
    EXPECT_EQ(Ask(request), 1);
    EXPECT_EQ(request.dwIndex, 0u | CInterpreter::RESULT_REFERENCE);
    request.dwIndex = 0;
    request.pValue = const_cast<char*>("Nothing");
    EXPECT_EQ(Ask(request), 1);
    EXPECT_EQ(request.dwIndex, 0u);
}

// A set on row 4 runs "function=gain", so "gain" becomes pending. Row 4000 lies past the table and
// answers 0.
TEST_F(InterpreterResultSource, SetThroughTheTableRunsTheKeyword)
{
    char value[REQUEST_TEXT_SIZE] = "gain";
    REQUESTITEM request;
    request.dwOperation = REQ_SET;
    request.dwType = TYPE_TEXT;
    request.dwIndex = 4;  // function
    request.pValue = value;
    EXPECT_EQ(Ask(request), 1);
    std::lock_guard<std::recursive_mutex> lock(interpreter->GetLock());
    EXPECT_EQ(interpreter->GetPendingFunctions(), (CStringList{"gain"}));
    request.dwIndex = 4000;
    EXPECT_EQ(Ask(request), 0);
}

}  // namespace
