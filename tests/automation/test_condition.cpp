// Conditions and triggers: their lines, their evaluation through requests to the object's
// window, TIME conditions on a clock set by hand, and the two files.
#include "AutomationTestSupport.h"
#include "CDocumentHost.h"
#include "CRootWindow.h"
#include "RootWindowProc.h"
#include "Condition.h"
#include "ManualClock.h"
#include "TestSupport.h"
#include "TimeRuleText.h"
#include "Trigger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Matching is case-sensitive: EQUAL is 1, LOWER 2, TIME 3, and any other word, the empty one
// included, is 0.
TEST(ConditionType, WordsAreComparedExactly)
{
    struct Case {
        const char* word;
        int type;
    } cases[] = {{"EQUAL", 1}, {"LOWER", 2}, {"TIME", 3}, {"equal", 0}, {"Time", 0}, {"GREATER", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(FindConditionType(c.word), c.type);
    }
}

// A line holds a quoted name, the id, one skipped field, the type word and the rest as text, with
// trailing blanks trimmed. The name is cut to 63 characters and the text to 127. An unknown or
// overlong type gives 0 but the text is still read. An empty, unquoted or unterminated name makes
// the line invalid; missing later fields are 0 or empty.
TEST(ConditionLine, FieldsAndTheirLimits)
{
    const std::string longName(70, 'n'), longType(70, 'T'), longText(200, 'x');
    struct Case {
        std::string line;
        bool valid;
        std::string name;
        int id;
        int type;
        std::string text;
    } cases[] = {
        {"\"Gain low\" 1 x LOWER Page1*Fader1*gain=10", true, "Gain low", 1, 2, "Page1*Fader1*gain=10"},
        {"\"Night\"\t12 - TIME  DAY 22:00:00 1.1.24 00:00:00 1.1.30 8h 1   ", true, "Night", 12, 3,
         "DAY 22:00:00 1.1.24 00:00:00 1.1.30 8h 1"},
        {"\"Odd\" 3 x equal a*b=1", true, "Odd", 3, 0, "a*b=1"},
        {"\"Only a name\"", true, "Only a name", 0, 0, ""},
        {"\"No type\" 4 x", true, "No type", 4, 0, ""},
        {"\"" + longName + "\" 5 x EQUAL a*b=1", true, longName.substr(0, 63), 5, 1, "a*b=1"},
        {"\"T\" 6 x " + longType + " a*b=1", true, "T", 6, 0, "a*b=1"},
        {"\"T\" 7 x EQUAL " + longText, true, "T", 7, 1, longText.substr(0, 127)},
        {"\"\" 1 x EQUAL a*b=1", false, "", 0, 0, ""},
        {"Gain 1 x EQUAL a*b=1", false, "", 0, 0, ""},
        {"\"Open 1 x EQUAL a*b=1", false, "", 0, 0, ""},
    };
    // Every valid line starts with state 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Condition condition;
        ASSERT_EQ(ParseConditionLine(c.line, condition), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(condition.name, c.name);
        EXPECT_EQ(condition.id, c.id);
        EXPECT_EQ(condition.type, c.type);
        EXPECT_EQ(condition.text, c.text);
        EXPECT_EQ(condition.state, 0);
    }
}

// The string's explicit length of 24 keeps the NUL and the junk after it. The type still reads as
// EQUAL, so the type word stops at the NUL.
TEST(ConditionLine, TypeWordEndsAtANulByte)
{
    Condition condition;
    ASSERT_TRUE(ParseConditionLine(std::string("\"A\" 1 x EQUAL\0junk a*b=1", 24), condition));
    EXPECT_EQ(condition.type, CONDITION_EQUAL);
}

// The fields are the condition id, then the macros for true and false. In "Bad", reading stops at
// the non-number x, so the 9 after it is never read.
TEST(TriggerLine, MissingNumbersAreZero)
{
    struct Case {
        const char* line;
        bool valid;
        int id, whenTrue, whenFalse;
    } cases[] = {
        {"\"Alarm\" 1 7 8", true, 1, 7, 8},
        {"\"Only a name\"", true, 0, 0, 0},
        {"\"Half\" 2 7", true, 2, 7, 0},
        {"\"Bad\" 2 x 9", true, 2, 0, 0},
        {"\"\" 1 7 8", false, 0, 0, 0},
        {"Alarm 1 7 8", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Trigger trigger;
        ASSERT_EQ(ParseTriggerLine(c.line, trigger), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(trigger.conditionId, c.id);
        EXPECT_EQ(trigger.macroWhenTrue, c.whenTrue);
        EXPECT_EQ(trigger.macroWhenFalse, c.whenFalse);
    }
}

// Members are built in order and destroyed in reverse. The root comes before its window and
// Fader1, which register with it, and m_fader is torn down first, taking its object out of the
// root's table.
class Conditions : public ::testing::Test {
protected:
    // Parses the line, then resolves its text against the root, giving a condition ready for
    // EvaluateCondition.
    Condition Make(const std::string& line)
    {
        Condition condition;
        EXPECT_TRUE(ParseConditionLine(line, condition)) << line;
        ParseCondition(&m_root, condition, condition.text);
        return condition;
    }

    TempProgramFolder m_folder;
    TraceCollector m_trace;
    CDocumentHost m_root;
    CRootWindow m_rootWindow{&m_root, RootWindowProc(m_root)};
    std::unique_ptr<GainWindow> m_fader = std::make_unique<GainWindow>(&m_root, "Fader1");
};

// EvaluateCondition returns 1 only when the state flips. The first step reports a change because
// the state starts at 0.
TEST_F(Conditions, EqualBecomesTrueAtOnceAndFalseWhenTheValueMoves)
{
    m_fader->object.gain = 5;
    Condition equal = Make("\"Five\" 1 x EQUAL Fader1*gain=5");
    ASSERT_TRUE(equal.HasTarget());
    // The gain to set, the expected return of EvaluateCondition, and the expected state
    // afterwards.
    struct Step {
        int gain;
        int changed;
        int state;
    } steps[] = {{5, 1, 1}, {5, 0, 1}, {6, 1, 0}, {6, 0, 0}, {5, 1, 1}};
    for (const Step& s : steps) {
        m_fader->object.gain = s.gain;
        EXPECT_EQ(EvaluateCondition(&equal), s.changed) << "gain " << s.gain;
        EXPECT_EQ(equal.state, s.state);
    }
}

// -5 is not lower than -5, and INT32_MAX must not wrap below it, so the comparison is signed.
TEST_F(Conditions, LowerComparesSigned)
{
    Condition lower = Make("\"Low\" 2 x LOWER Fader1*gain=-5");
    struct Step {
        int gain;
        int state;
    } steps[] = {{0, 0}, {-6, 1}, {-5, 0}, {-100, 1}, {2147483647, 0}};
    for (const Step& s : steps) {
        m_fader->object.gain = s.gain;
        EvaluateCondition(&lower);
        EXPECT_EQ(lower.state, s.state) << "gain " << s.gain;
    }
}

// Each failure leaves the state at 0 and returns 0. Three of them leave a trace naming the failing
// part, and a null condition also returns 0.
TEST_F(Conditions, UnknownObjectsKeywordsAndTypesNeverChange)
{
    const char* lines[] = {
        "\"No object\" 1 x EQUAL Fader9*gain=0",
        "\"No keyword\" 2 x EQUAL Fader1*volume=0",
        "\"No path\" 3 x EQUAL gain=0",
        "\"No type\" 4 x MORE Fader1*gain=0",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        Condition condition = Make(line);
        EXPECT_EQ(EvaluateCondition(&condition), 0);
        EXPECT_EQ(condition.state, 0);
    }
    EXPECT_TRUE(m_trace.contains("condition 'No object': no object 'Fader9'"));
    EXPECT_TRUE(m_trace.contains("condition 'No keyword': object 'Fader1' has no keyword 'volume'"));
    EXPECT_TRUE(m_trace.contains("condition 'No type': unknown type 'MORE'"));
    EXPECT_EQ(EvaluateCondition(nullptr), 0);
}

// Resetting m_fader removes Fader1 from the root, so evaluation reports no change and keeps state
// 1. A new object under the same path is found and asked; its 3 is not 0, so the state becomes 0.
TEST_F(Conditions, AnObjectDeletedAtRunTimeIsLookedUpAgainByItsPath)
{
    Condition equal = Make("\"Zero\" 1 x EQUAL Fader1*gain=0");
    EXPECT_EQ(EvaluateCondition(&equal), 1);
    m_fader.reset();
    EXPECT_EQ(EvaluateCondition(&equal), 0) << "no object: the state stays";
    EXPECT_EQ(equal.state, 1);

    m_fader = std::make_unique<GainWindow>(&m_root, "Fader1");
    m_fader->object.gain = 3;
    EXPECT_EQ(EvaluateCondition(&equal), 1) << "the new object under the path is asked";
    EXPECT_EQ(equal.state, 0);
    EXPECT_GT(m_fader->object.requests, 0);
}

// Berlin is UTC+2 in July, so 06:00 UTC is 08:00 local time. The state turns 1 at 08:00 on July 1
// and back to 0 at 09:00 local on July 2, with no change one second earlier.
TEST_F(Conditions, TimeConditionFollowsTheClock)
{
    ScopedTimeZone zone(BERLIN);
    ManualClock clock(Utc(2024, 7, 1, 5, 59, 59));
    Condition night = Make("\"Morning\" 1 x TIME DAY 08:00:00 1.7.24 00:00:00 1.7.25 1h 1");
    EXPECT_EQ(EvaluateCondition(&night), 0);
    clock.Set(Utc(2024, 7, 1, 6));  // 08:00 summer time
    EXPECT_EQ(EvaluateCondition(&night), 1);
    EXPECT_EQ(night.state, 1);
    clock.Set(Utc(2024, 7, 2, 6, 59, 59));
    EXPECT_EQ(EvaluateCondition(&night), 0);
    clock.Set(Utc(2024, 7, 2, 7));
    EXPECT_EQ(EvaluateCondition(&night), 1);
    EXPECT_EQ(night.state, 0);
}

// Lists written in id order are searched as they stand, others through a sorted index; each search
// starts from where the last trigger's ended. All must find the condition FindConditionById finds,
// the first of equal ids, whatever the order of the triggers.
TEST(TriggerLinks, EveryIdOrderLinksTheFirstConditionWithTheId)
{
    // (i*7)%5 cycles 0,2,4,1,3, so the 200 entries hold 40 of each id.
    std::vector<int> manyEqual;  // long enough that an unstable sort mixes equal ids
    for (int i = 0; i < 200; ++i)
        manyEqual.push_back((i * 7) % 5);
    // The first 100 entries are i/3 (0,0,0,1,1,1,…,33); the rest run 200, 202, … with gaps.
    std::vector<int> longSorted;  // gaps and runs of equal ids, far apart
    for (int i = 0; i < 300; ++i)
        longSorted.push_back(i < 100 ? i / 3 : i * 2);
    // The orders cover empty, sorted, reversed and unsorted lists, with duplicates and a negative
    // id.
    const std::vector<int> orders[] = {
        manyEqual,
        longSorted,
        {},
        {1, 2, 3},
        {1, 1, 2, 2, 2, 5},
        {3, 2, 1},
        {2, 1, 2, 1, 7, -4},
        {5, 5, 5},
        {0, 9, 3, 9, 0},
    };
    // Each trigger list covers -5..600, ascending and descending. jumbled adds two ids per step;
    // C++ % keeps the sign, so id -5 gives -185-5 = -190 and -1, ids no condition has.
    std::vector<int> ascending, descending, jumbled;
    for (int id = -5; id <= 600; ++id) {
        ascending.push_back(id);
        descending.insert(descending.begin(), id);
        jumbled.push_back((id * 37) % 611 - 5);
        jumbled.push_back(id % 4);
    }
    for (const std::vector<int>& ids : orders) {
        SCOPED_TRACE(testing::PrintToString(ids));
        // The list is sized up front and only ids are set; the conditions are otherwise default.
        ConditionList conditions(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            conditions[i].id = ids[i];
        for (const std::vector<int>* triggerIds : {&ascending, &descending, &jumbled}) {
            TriggerList triggers;
            for (int id : *triggerIds)
                triggers.push_back(Trigger{"t", nullptr, id});
            // The same conditions are linked by all three trigger orders, and every link must
            // equal FindConditionById's answer for that trigger's id.
            LinkTriggers(triggers, conditions);
            for (const Trigger& trigger : triggers)
                ASSERT_EQ(trigger.condition, FindConditionById(conditions, trigger.conditionId))
                    << trigger.conditionId;
        }
    }
}

// Files are written under Temp/ in the temporary program folder, while the read functions take the
// bare file name.
class ConditionFiles : public Conditions {
protected:
    void Write(const std::string& name, const std::string& content) { m_folder.write("Temp/" + name, content); }

    ConditionList m_conditions;
    TriggerList m_triggers;
};

// The junk line is skipped, and "C" with only TIME DAY is still kept, giving 3 conditions. Two
// conditions share id 1, and t1 must link to "A" at index 0; t2 links to "C" at index 2.
TEST_F(ConditionFiles, TriggersLinkToTheFirstConditionWithTheirId)
{
    Write("condition.asc", "\"A\" 1 x EQUAL Fader1*gain=0\r\n"
                           "junk\r\n"
                           "\"B\" 1 x LOWER Fader1*gain=0\r\n"
                           "\"C\" 2 x TIME DAY\r\n");
    Write("trigger.asc", "\"t1\" 1 10 11\r\n\"t2\" 2 20 21\r\n\"t3\" 9 30 31\r\nno name\r\n");
    ASSERT_TRUE(ReadConditionFile(&m_root, m_conditions, "condition.asc"));
    ASSERT_TRUE(ReadTriggerFile(m_triggers, m_conditions, "trigger.asc"));
    ASSERT_EQ(m_conditions.size(), 3u);
    ASSERT_EQ(m_triggers.size(), 3u);
    EXPECT_EQ(m_triggers[0].condition, &m_conditions[0]);
    EXPECT_EQ(m_triggers[1].condition, &m_conditions[2]);
    EXPECT_EQ(m_triggers[2].condition, nullptr) << "an id without condition never fires";
    EXPECT_TRUE(m_trace.contains("condition line 2 skipped"));
    EXPECT_TRUE(m_trace.contains("trigger line 4 skipped"));
}

// A missing condition file returns false and leaves the list as it was. After a new condition file
// is read, a missing trigger file also returns false, yet the kept trigger points at A2, index 1
// of the new list.
TEST_F(ConditionFiles, MissingFilesKeepTheListsAndTriggersFollowNewConditions)
{
    Write("condition.asc", "\"A\" 1 x EQUAL Fader1*gain=0\n");
    Write("trigger.asc", "\"t1\" 1 10 11\n");
    ASSERT_TRUE(ReadConditionFile(&m_root, m_conditions, "condition.asc"));
    ASSERT_TRUE(ReadTriggerFile(m_triggers, m_conditions, "trigger.asc"));

    std::filesystem::remove(m_folder.file("Temp/condition.asc"));
    EXPECT_FALSE(ReadConditionFile(&m_root, m_conditions, "condition.asc"));
    EXPECT_EQ(m_conditions.size(), 1u);

    Write("condition.asc", "\"Z\" 0 x EQUAL Fader1*gain=0\n\"A2\" 1 x LOWER Fader1*gain=0\n");
    std::filesystem::remove(m_folder.file("Temp/trigger.asc"));
    ASSERT_TRUE(ReadConditionFile(&m_root, m_conditions, "condition.asc"));
    EXPECT_FALSE(ReadTriggerFile(m_triggers, m_conditions, "trigger.asc"));
    ASSERT_EQ(m_triggers.size(), 1u) << "the triggers stay";
    EXPECT_EQ(m_triggers[0].condition, &m_conditions[1]) << "and point into the new list";
}

// The ninth rule is the base, and each of the others differs from it in one field: time, start or
// end date, or winter versus summer time. Reading them from one file must give the same start and
// end as parsing each rule alone.
TEST_F(ConditionFiles, TimeRulesReadTogetherEqualRulesReadAlone)
{
    ScopedTimeZone zone(BERLIN);
    // Moments that differ in one field each, in winter and in summer time.
    const std::string rules[] = {
        "DAY 08:00:00 1.1.24 00:00:00 1.1.30 1h 1",  "DAY 08:00:01 1.1.24 00:00:00 1.1.30 1h 1",
        "DAY 08:01:00 1.1.24 00:00:00 1.1.30 1h 1",  "DAY 09:00:00 1.1.24 00:00:00 1.1.30 1h 1",
        "DAY 08:00:00 2.1.24 00:00:00 1.1.30 1h 1",  "DAY 08:00:00 1.7.24 00:00:00 1.1.30 1h 1",
        "DAY 08:00:00 1.1.25 00:00:00 1.1.30 1h 1",  "DAY 08:00:00 1.1.24 00:00:00 1.7.30 1h 1",
        "DAY 08:00:00 1.1.24 00:00:00 1.1.30 1h 1",
    };
    // Lines are named R0.. with ids 1..9 and CRLF endings.
    std::string content;
    for (size_t i = 0; i < std::size(rules); ++i)
        content += "\"R" + std::to_string(i) + "\" " + std::to_string(i + 1) + " x TIME " + rules[i] + "\r\n";
    Write("condition.asc", content);
    ASSERT_TRUE(ReadConditionFile(&m_root, m_conditions, "condition.asc"));
    ASSERT_EQ(m_conditions.size(), std::size(rules));
    for (size_t i = 0; i < std::size(rules); ++i) {
        SCOPED_TRACE(rules[i]);
        const TimeRule alone = ParseTimeRuleText(rules[i]);
        EXPECT_EQ(m_conditions[i].rule.start, alone.start);
        EXPECT_EQ(m_conditions[i].rule.end, alone.end);
    }
}

}  // namespace
