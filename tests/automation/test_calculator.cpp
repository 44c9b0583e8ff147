// The expression calculator: grammar and values as one table, input statements, selective
// re-evaluation, beat and clock.
#include "CCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A quiet NaN. It is the expected value where the calculator yields NaN, as in sqrt(-1), and it is
// also an input to Truncate.
const double NaN = std::nan("");

// Counts as equal on an exact match, on two NaNs (NaN never compares equal to itself), or when the
// gap is within 1e-12 of |b|. With b = 0, only an exact 0 passes, because the tolerance becomes 0.
bool SameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= 1e-12 * std::fabs(b);
}

// One row of the evaluation table: the statement, the value Evaluate must return, and the exact
// error text it must leave behind.
struct EvalCase {
    std::string statement;
    double value;
    std::string errors;  // the error text the evaluation leaves, "" for none
};

// gtest finds this overload by argument-dependent lookup and uses it to name a row in failure
// output. The statement is cut to 60 characters so the generated 100000-character rows stay
// readable.
void PrintTo(const EvalCase& c, std::ostream* os) { *os << '"' << c.statement.substr(0, 60) << '"'; }

// Concatenates piece times times; zero or a negative count gives an empty string. It builds the
// long and deeply nested inputs at the end of the table.
std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

class CalculatorEvaluate : public ::testing::TestWithParam<EvalCase> {};

// Each row gets a fresh calculator, so names assigned by earlier rows cannot leak in. The last
// check ties the error count to the text: nonzero exactly when some error text was left.
TEST_P(CalculatorEvaluate, ValueAndErrors)
{
    const EvalCase& c = GetParam();
    CCalculator calculator;
    const double value = calculator.Evaluate(c.statement);
    EXPECT_TRUE(SameValue(value, c.value)) << "value " << value << ", expected " << c.value;
    EXPECT_EQ(calculator.GetErrorText(), c.errors);
    EXPECT_EQ(calculator.GetErrorCount() != 0, !c.errors.empty());
}

// When two errors occur, their texts are joined with no separator, as "." shows with "bad
// tokenprimary expected". A failing part is replaced by 1 and evaluation goes on, so "5/0+3" gives
// 1+3 = 4.
INSTANTIATE_TEST_SUITE_P(Table, CalculatorEvaluate, ::testing::Values(
    // precedence and grouping
    EvalCase{"1+2*3", 7, ""},
    EvalCase{"(1+2)*3", 9, ""},
    EvalCase{"10-4-3", 3, ""},
    EvalCase{"8/4/2", 1, ""},
    EvalCase{"1+2<<1", 6, ""},          // one level for + and <<, from the left
    EvalCase{"1|2&3", 3, ""},
    EvalCase{"2pow3pow2", 64, ""},
    EvalCase{"2pow-1", 0.5, ""},
    EvalCase{"2*3pow2", 18, ""},
    // unary minus binds to the primary, below pow
    EvalCase{"-2pow2", 4, ""},
    EvalCase{"--3", 3, ""},
    EvalCase{"4--3", 7, ""},
    // bit and logic operators on truncated values
    EvalCase{"6^3", 5, ""},
    EvalCase{"6xor3", 5, ""},
    EvalCase{"1<<31", 2147483648.0, ""},
    EvalCase{"-1>>28", 15, ""},
    EvalCase{"1<<33", 2, ""},
    EvalCase{"0.9and1", 0, ""},
    EvalCase{"2and3", 1, ""},
    EvalCase{"0or5", 1, ""},
    EvalCase{"-7mod3", -1, ""},
    EvalCase{"-7div2", -3, ""},
    EvalCase{"99999999999&1", 1, ""},    // saturates to INT32_MAX
    EvalCase{"-99999999999&1", 0, ""},   // saturates to INT32_MIN
    EvalCase{"-2147483648div-1", INT32_MIN, ""},
    EvalCase{"-2147483648mod-1", 0, ""},
    EvalCase{"sqrt(-1)and1", 0, ""},     // NaN truncates to 0
    // comparisons end the expression
    EvalCase{"1==1", 1, ""},
    EvalCase{"1!=1", 0, ""},
    EvalCase{"3<=3", 1, ""},
    EvalCase{"4>=5", 0, ""},
    EvalCase{"2>1+5", 1, ""},
    // functions (angles in degrees)
    EvalCase{"sin(90)", 1, ""},
    EvalCase{"cos(0)", 1, ""},
    EvalCase{"log(1000)", 3, ""},
    EvalCase{"ln(e)", 1, ""},
    EvalCase{"sqrt(16)", 4, ""},
    EvalCase{"inc(1)", 2, ""},
    EvalCase{"dec(1)", 0, ""},
    EvalCase{"not(0)", 1, ""},
    EvalCase{"not(3)", 0, ""},
    EvalCase{"~(0)", -1, ""},
    EvalCase{"~(5)", -6, ""},
    EvalCase{"sqrt(-1)", NaN, ""},
    // numbers and names
    EvalCase{"1.5.2", 1.5, ""},
    EvalCase{".5", 0.5, ""},
    EvalCase{"1e3", 1, ""},              // no exponent: 1, then the name e3
    EvalCase{"pi", 3.141592653589793, ""},
    EvalCase{"newname", 0, ""},
    // errors: 1.0 stands in for the failing part
    EvalCase{"5/0", 1, "divide by 0"},
    EvalCase{"5/0+3", 4, "divide by 0"},
    EvalCase{"7mod0", 1, "divide by 0"},
    EvalCase{"7div0", 1, "divide by 0"},
    EvalCase{"7div0.5", 1, "divide by 0"},
    EvalCase{"1 + 2", 1, "bad token"},
    EvalCase{".", 1, "bad tokenprimary expected"},
    EvalCase{"cost", 1, "synthax error"},   // cos followed by the name t
    EvalCase{"order", 1, "primary expected"},  // or followed by the name der
    EvalCase{"1!2", 1, "synthax error"},
    EvalCase{"(1+2", 1, ") expected"},
    EvalCase{"sqrt(4", 1, "synthax error"},
    EvalCase{"2*", 2, "primary expected"},
    EvalCase{"", 1, "primary expected"},
    // size: long flat input is fine, deep nesting is refused before the stack runs out
    EvalCase{Repeat("1+", 100000) + "1", 100001, ""},
    EvalCase{Repeat("(", 150) + "7" + Repeat(")", 150), 7, ""},
    EvalCase{Repeat("a", 100000), 0, ""},
    EvalCase{Repeat("(", 100000) + "1" + Repeat(")", 100000), 1, "nesting too deep"},
    EvalCase{Repeat("-", 1000000) + "1", 1, "nesting too deep"},
    EvalCase{Repeat("sqrt(", 5000) + "1" + Repeat(")", 5000), 1, "nesting too deep"}));

// SetExpression evaluates at once. The output of expression 0 is 6, the sum after the comparison,
// while out1 received the comparison's result, 1. An expression's output and the variable it
// assigns can therefore differ.
TEST(CalculatorStatement, AssignmentTakesTheComparisonWhileTheStatementGoesOn)
{
    CCalculator calculator;
    calculator.SetExpression(0, "out1=2>1+5;");
    EXPECT_EQ(calculator.GetOutput(0), 6);
    double out1 = 0;
    ASSERT_TRUE(calculator.GetVariable("out1", out1));
    EXPECT_EQ(out1, 1);
}

TEST(CalculatorStatement, ErrorValueIsStoredAndAssigned)
{
    CCalculator calculator;
    calculator.SetExpression(0, "out1=5/0;");
    EXPECT_EQ(calculator.GetOutput(0), 1);
    double out1 = 0;
    ASSERT_TRUE(calculator.GetVariable("out1", out1));
    EXPECT_EQ(out1, 1);
}

// AddExpression appends, giving indexes 0..2. Outputs read at 5 or at -1 are 0, and a negative
// index passed to SetExpression adds nothing.
TEST(CalculatorStatement, OutputsBeyondTheExpressionsAreZero)
{
    CCalculator calculator;
    for (int i = 0; i < 3; ++i)
        calculator.AddExpression("out" + std::to_string(i + 1) + "=7;");
    EXPECT_EQ(calculator.GetExpressionCount(), 3);
    EXPECT_EQ(calculator.GetOutput(2), 7);
    EXPECT_EQ(calculator.GetOutput(5), 0);
    EXPECT_EQ(calculator.GetOutput(-1), 0);
    calculator.SetExpression(-1, "out0=1;");
    EXPECT_EQ(calculator.GetExpressionCount(), 3);
}

// Setting index 4 on an empty calculator fills indexes 0..3 with empty texts, whose outputs are 0.
TEST(CalculatorStatement, SettingAFarExpressionGrowsWithEmptyOnes)
{
    CCalculator calculator;
    calculator.SetExpression(4, "out5=3;");
    EXPECT_EQ(calculator.GetExpressionCount(), 5);
    EXPECT_EQ(calculator.GetExpression(2), "");
    EXPECT_EQ(calculator.GetOutput(2), 0);
    EXPECT_EQ(calculator.GetOutput(4), 3);
}

// The term (n=n+1) counts evaluations, and the first SetExpression leaves n at 1. After the text
// is cleared, the output is 0 and EvaluateLine finds nothing to re-evaluate: it returns 0 and n
// stays 1.
TEST(CalculatorStatement, EmptyExpressionIsNotEvaluatedAndOutputsZero)
{
    CCalculator calculator;
    calculator.SetExpression(0, "out1=(n=n+1)+5;");
    ASSERT_EQ(calculator.GetOutput(0), 6);
    calculator.SetExpression(0, "");
    EXPECT_EQ(calculator.GetOutput(0), 0);
    EXPECT_EQ(calculator.EvaluateLine("in1=2"), 0);
    double n = 0;
    calculator.GetVariable("n", n);
    EXPECT_EQ(n, 1);
}

// Input statements: what is assigned and what is re-evaluated.
struct InputCase {
    std::string statement;
    // The count EvaluateLine must return, i.e. how many expressions were re-evaluated.
    int reevaluated;
    const char* variable;  // checked afterwards
    double value;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << '"' << c.statement << '"'; }

// The four expressions read in1, in10, in2 and in3. interval is set to 100 first, so the row
// "in1=interval=0" can show that interval keeps that value.
class CalculatorInput : public ::testing::TestWithParam<InputCase> {
protected:
    void SetUp() override
    {
        calculator.SetExpression(0, "out1=in1*2;");
        calculator.SetExpression(1, "out2=in10+1;");
        calculator.SetExpression(2, "out3=in2+1;");
        calculator.SetExpression(3, "out4=in3*4;");
        calculator.Evaluate("interval=100");
    }
    CCalculator calculator;
};

// value starts at -12345, so the check fails whenever GetVariable leaves it untouched.
TEST_P(CalculatorInput, AssignsAndReevaluates)
{
    const InputCase& c = GetParam();
    EXPECT_EQ(calculator.EvaluateLine(c.statement), c.reevaluated);
    double value = -12345;
    calculator.GetVariable(c.variable, value);
    EXPECT_EQ(value, c.value);
}

// "in1=5" re-evaluates 2 expressions because "in1" is a substring of "in10", so out2's expression
// is selected as well. "in2=12.5dB" takes the number prefix 12.5, which gives out3 = 13.5.
INSTANTIATE_TEST_SUITE_P(Table, CalculatorInput, ::testing::Values(
    InputCase{"in1=5", 2, "out1", 10},            // in1 also selects in10 (substring)
    InputCase{"in1=5;", 2, "in1", 5},
    InputCase{"in1=-3", 2, "out1", -6},
    InputCase{"in2=12.5dB", 1, "out3", 13.5},     // a number prefix counts
    InputCase{"in2=on", 0, "in2", 0},             // a name assigns its value, nothing re-evaluated
    InputCase{"in2=1 5", 0, "in2", 1},            // the number before the blank stays
    InputCase{"in3=1e3", 0, "in3", 1},
    InputCase{"in3=.5", 1, "out4", 2},
    InputCase{"in3=.", 0, "in3", 1},              // an error: 1 stands in for the value
    InputCase{"in1=interval=0", 0, "interval", 100},  // an input never sets another variable
    InputCase{"in1=in2=7", 0, "in2", 0},
    InputCase{"x=5", 0, "x", 0},                  // no input statement: nothing assigned
    InputCase{"in1==5", 0, "in1", 0}));

// Each text adds (n<i>=n<i>+1)*0: the value is unchanged, but n<i> counts evaluations.
// SetExpression evaluates once, which is why before is all 1. "in2=4" selects in2+in1, in2*3 and
// time+1, the last because its text holds "time". That makes 3 re-evaluations, with output 1 = 4+0
// = 4 and output 2 = 4*3 = 12.
TEST(CalculatorInputSelection, OnlyExpressionsNamingTheChangedInputAreEvaluated)
{
    CCalculator calculator;
    // Each expression counts its own evaluations in a variable n<i>.
    const char* formulas[] = {"in1*2", "in2+in1", "in2*3", "in10-1", "in3", "time+1"};
    for (int i = 0; i < 6; ++i) {
        const std::string n = "n" + std::to_string(i);
        calculator.SetExpression(i, "out" + std::to_string(i + 1) + "=" + formulas[i] + "+(" + n + "=" + n + "+1)*0;");
    }
    // Reads n0..n5 in order, one count per expression.
    auto counts = [&] {
        std::vector<double> values;
        for (int i = 0; i < 6; ++i) {
            double v = 0;
            calculator.GetVariable(("n" + std::to_string(i)).c_str(), v);
            values.push_back(v);
        }
        return values;
    };
    const std::vector<double> before = counts();
    EXPECT_EQ(calculator.EvaluateLine("in2=4"), 3);
    EXPECT_EQ(counts(), (std::vector<double>{1, 2, 2, 1, 1, 2}));
    EXPECT_EQ(calculator.GetOutput(1), 4);
    EXPECT_EQ(calculator.GetOutput(2), 12);
    EXPECT_EQ(before, (std::vector<double>{1, 1, 1, 1, 1, 1}));
}

// Every expression counts its own evaluations in its output; the changed input must select
// exactly the expressions whose text holds in<n> or "time", also after expressions change.
TEST(CalculatorInputSelection, IndexSelectsWhatTheSubstringRuleSelects)
{
    // The bodies place in<n> and "time" inside longer names, next to other digits, in function
    // arguments and side by side. This tests that selection uses a plain substring match on the
    // text, not whole names.
    const std::vector<std::string> bodies = {
        "in1",     "in10",      "in100",     "in12+in3", "main1",     "din10",    "sin(in2)",
        "inc(in3)", "cos(in0)", "inin5",     "in01",     "timer",     "x0time",   "in2in3",
        "amod5",   "pi+e",      "in1000",    "in3time",  "ain7b",     "in7",      "winding",
    };
    CCalculator calculator;
    std::vector<std::string> texts;
    // Builds "out<k+1>=out<k+1>+1+0*(body);", so each evaluation raises the output by exactly 1.
    // The 0*(body) keeps body's names in the text without changing the value. An empty body clears
    // the expression. texts mirrors what the calculator holds, so expected selections can be
    // computed from it.
    auto set = [&](size_t k, const std::string& body) {
        const std::string out = "out" + std::to_string(k + 1);
        texts.resize(std::max(texts.size(), k + 1));
        texts[k] = body.empty() ? "" : out + "=" + out + "+1+0*(" + body + ");";
        calculator.SetExpression(int(k), texts[k]);
        ASSERT_EQ(calculator.GetErrorCount(), 0) << texts[k];
    };
    for (size_t k = 0; k < bodies.size(); ++k)
        set(k, bodies[k]);

    // For each n, sets in<n> to n+1. Every non-empty text containing "in<n>" or "time" must
    // advance its output by 1, all others must stay, and the returned count must match. For in1,
    // "main1", "din10" and "in1000" count, but "in01" does not.
    auto check = [&](const char* stage) {
        // 4 names no body until "in4+in1" is added, and 0 matches only "cos(in0)", so both edges
        // of the selection are covered.
        for (int n : {0, 1, 2, 3, 5, 7, 10, 12, 100, 1000, 4}) {
            const std::string input = "in" + std::to_string(n);
            std::vector<double> before;
            for (size_t k = 0; k < texts.size(); ++k)
                before.push_back(calculator.GetOutput(int(k)));
            int expected = 0;
            const int count = calculator.EvaluateLine(input + "=" + std::to_string(n + 1));
            for (size_t k = 0; k < texts.size(); ++k) {
                const bool named = !texts[k].empty() &&
                                   (texts[k].find(input) != std::string::npos || texts[k].find("time") != std::string::npos);
                expected += named ? 1 : 0;
                EXPECT_EQ(calculator.GetOutput(int(k)), before[k] + (named ? 1 : 0)) << stage << ' ' << input << ' ' << texts[k];
            }
            EXPECT_EQ(count, expected) << stage << ' ' << input;
        }
    };
    // The changes between the two checks replace, delete and add texts, including one beyond the
    // end, so the second check shows the selection follows the current texts.
    check("first");
    set(0, "in7");         // no longer names in1
    set(19, "in12");       // no longer names in7
    set(2, "");            // deleted
    set(bodies.size() + 3, "in4+in1");  // beyond the end, with empty ones between
    set(10, "time");
    check("after changes");
}

// A re-evaluation gives what evaluating the text gives: value, errors and assignments, also
// when a zero divisor sends the parse another way after an assignment.
TEST(CalculatorInputSelection, ReevaluationMatchesTextEvaluation)
{
    // Every text names in1. Some assign x, some carry syntax errors, and some divide by in1, in1-2
    // or in1-3, so some inputs hit a zero divisor after an assignment has already run.
    const std::string expressions[] = {
        "out1=(x=x+1)+10/in1;",      "out1=in1mod(in1-2)+x;",   "out1=(in1+2;",
        "out1=sin(in1;",             "out1=!in1+x;",            "out1=in1*2>3+1;",
        "out1=-(-in1)pow2;",         "out1=cost+in1;",          "out1=in1/0.5/(in1-3)*7+(x=5);",
        "out1=~(in1)&255|in1<<3;",   "out1=(x=in1)div(in1-2);", "out1=sqrt(in1-3)+.;",
    };
    // 0, 2 and 3 each zero one of the divisors. Repeating 2 and 0 catches state left over from an
    // earlier input.
    const char* inputs[] = {"in1=0", "in1=2", "in1=3", "in1=-1", "in1=2.5", "in1=2", "in1=0"};
    // recorded holds the text as expression 0 and re-evaluates it on input; text evaluates the
    // same text directly after each input. The first Evaluate on text matches the evaluation
    // SetExpression does, so x counts stay aligned.
    for (const std::string& expression : expressions) {
        CCalculator recorded;
        CCalculator text;
        recorded.SetExpression(0, expression);
        text.Evaluate(expression);
        for (const char* input : inputs) {
            // Every expression names in1, so each input must re-evaluate exactly one expression.
            ASSERT_EQ(recorded.EvaluateLine(input), 1) << expression << ' ' << input;
            text.EvaluateLine(input);
            const double value = text.Evaluate(expression);
            EXPECT_TRUE(SameValue(recorded.GetOutput(0), value)) << expression << ' ' << input;
            EXPECT_EQ(recorded.GetErrorCount(), text.GetErrorCount()) << expression << ' ' << input;
            EXPECT_EQ(recorded.GetErrorText(), text.GetErrorText()) << expression << ' ' << input;
            // Both whether each name exists and its value must agree.
            for (const char* name : {"x", "out1"}) {
                double a = 0, b = 0;
                EXPECT_EQ(recorded.GetVariable(name, a), text.GetVariable(name, b)) << name;
                EXPECT_TRUE(SameValue(a, b)) << expression << ' ' << input << ' ' << name;
            }
        }
    }
}

// beat grows by elapsed/interval: 1000/100 = 10, then 50/100 = 0.5, giving 10.5. The output
// follows because expressions naming beat are re-evaluated on the tick.
TEST(CalculatorBeat, AdvancesByElapsedOverInterval)
{
    CCalculator calculator;
    calculator.SetExpression(0, "out1=beat;");
    calculator.SetInterval(100);
    calculator.BeatTick(1000);
    EXPECT_EQ(calculator.GetOutput(0), 10);
    calculator.BeatTick(50);
    EXPECT_EQ(calculator.GetOutput(0), 10.5);
}

// With interval 0, the 1000 tick leaves beat at 0 and the output at 1. After interval becomes 100,
// a 100 tick makes beat 1. Setting interval back to 0 through Evaluate stops it, so beat stays 1
// and the output 2.
TEST(CalculatorBeat, StaysWhileIntervalIsZero)
{
    CCalculator calculator;
    calculator.SetExpression(0, "out1=beat+1;");
    calculator.BeatTick(1000);  // interval starts at 0
    EXPECT_EQ(calculator.GetOutput(0), 1);
    calculator.SetInterval(100);
    calculator.BeatTick(100);
    calculator.Evaluate("interval=0");
    calculator.BeatTick(100);
    EXPECT_EQ(calculator.GetOutput(0), 2);
    double beat = 0;
    calculator.GetVariable("beat", beat);
    EXPECT_EQ(beat, 1);
}

// The clock lambda captures now by reference, so each edit to now is seen by the next ClockTick.
// month reads 3 while tm_mon is 2: the variable counts months from 1.
TEST(CalculatorClock, ChangedFieldsReevaluateTheirExpressions)
{
    std::tm now{};
    now.tm_year = 2024 - 1900;
    now.tm_mon = 2;
    now.tm_mday = 9;
    now.tm_hour = 13;
    now.tm_min = 30;
    now.tm_sec = 5;
    CCalculator calculator([&now] { return now; });
    double month = 0;
    calculator.GetVariable("month", month);
    EXPECT_EQ(month, 3);
    calculator.SetExpression(0, "out1=sec+(a=a+1)*0;");
    calculator.SetExpression(1, "out2=min+(b=b+1)*0;");
    calculator.SetExpression(2, "out3=sec+min+(c=c+1)*0;");
    calculator.SetExpression(3, "out4=year*100+month;");

    // Only sec changed, so only expressions naming sec run: a goes from 1 to 2, and b stays 1.
    now.tm_sec = 6;
    calculator.ClockTick();
    EXPECT_EQ(calculator.GetOutput(0), 6);
    double a = 0, b = 0, c = 0;
    calculator.GetVariable("a", a);
    calculator.GetVariable("b", b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);

    // Both sec and min changed. c was 1 after SetExpression, became 2 at the first tick and gains
    // 2 here, giving 4. Output 2 is 7+31 = 38.
    now.tm_sec = 7;
    now.tm_min = 31;
    calculator.ClockTick();
    calculator.GetVariable("c", c);
    EXPECT_EQ(c, 4);  // named both changed fields: evaluated once for each
    EXPECT_EQ(calculator.GetOutput(2), 38);

    // The new year and month 0 give 2025*100 + 1 = 202501.
    now.tm_year = 2025 - 1900;
    now.tm_mon = 0;
    calculator.ClockTick();
    EXPECT_EQ(calculator.GetOutput(3), 202501);
}

// NaN gives 0. Values outside the int32 range clamp to the nearest limit, HUGE_VAL included.
// Others truncate toward zero, so -2.7 gives -2.
TEST(CalculatorTruncate, SaturatesInsteadOfOverflowing)
{
    EXPECT_EQ(CCalculator::Truncate(NaN), 0);
    EXPECT_EQ(CCalculator::Truncate(3e9), INT32_MAX);
    EXPECT_EQ(CCalculator::Truncate(-3e9), INT32_MIN);
    EXPECT_EQ(CCalculator::Truncate(HUGE_VAL), INT32_MAX);
    EXPECT_EQ(CCalculator::Truncate(-2.7), -2);
    EXPECT_EQ(CCalculator::Truncate(2147483647.9), INT32_MAX);
}

}  // namespace
