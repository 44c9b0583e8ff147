#pragma once
// Conditions of "condition.asc": an object's integer keyword equal to or lower than a constant, or
// the current time inside a time rule's window.

#include "HOSTINFO.h"
#include "LocalTimeMemo.h"
#include "ShortText.h"
#include "TimeRule.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextFileLines;

enum ConditionType : int {
    CONDITION_NONE = 0,  // a type word not in the table: never evaluated
    CONDITION_EQUAL = 1,
    CONDITION_LOWER = 2,
    CONDITION_TIME = 3,
};

constexpr size_t CONDITION_NAME_LIMIT = 63;
constexpr size_t CONDITION_TYPE_LIMIT = 63;
constexpr size_t CONDITION_TEXT_LIMIT = 127;

// Where a value condition reads its value. The object is looked up by its path at every
// evaluation, so an object deleted at run time is never used; no root means no target.
struct ConditionTarget {
    HOSTINFO* root = nullptr;
    const HOSTINFO* rowOwner = nullptr;  // the object the row was found on; compared, never used
    int compareValue = 0;
    uint32_t row = 0;                    // the keyword's row, got as an integer
};

struct Condition {
    Condition() : target() {}

    ShortText name;
    ShortText text;
    // A condition is either a value or a time condition, so the two share their room: every
    // condition of a large file is read at once, and each byte of the record is a page of memory
    // per 4,096 conditions that a fresh reading has to fault in. `target` holds for EQUAL and
    // LOWER, `rule` for TIME; ParseCondition sets the one of the condition's type.
    union {
        ConditionTarget target;
        TimeRule rule;
    };
    int id = 0;
    uint8_t type = CONDITION_NONE;
    uint8_t state = 0;          // 1 while true; every condition starts false
    // Path and keyword are parts of `text`, kept as places in it rather than strings of their
    // own: the path begins the text, the keyword follows the '*' that ends the path.
    uint8_t pathLength = 0;
    uint8_t keywordLength = 0;

    bool HasTarget() const;
    std::string_view TargetPath() const { return std::string_view(text).substr(0, pathLength); }
    std::string_view Keyword() const;
};

static_assert(CONDITION_TEXT_LIMIT <= UINT8_MAX, "path and keyword lengths fit a byte");

// Filled only by ReadConditionFile, within the bound of CEntryBudget; the triggers are linked anew
// after each reading, so the conditions never move while triggers point at them.
using ConditionList = std::vector<Condition>;

// The type word, compared exactly; 0 for a word not in the table.
int FindConditionType(const char* word);
// One line: "name" id x TYPE text. False when not even the name can be read.
bool ParseConditionLine(std::string_view line, Condition& condition);
// Sets the condition up from its text according to its type; value conditions find their object
// below the top object of `root` and confirm the keyword with it, and take `text` as their own.
void ParseCondition(HOSTINFO* root, Condition& condition, std::string_view text);
// The same, for one condition of many read together: local times come from `memo`.
void ParseCondition(HOSTINFO* root, Condition& condition, std::string_view text, LocalTimeMemo& memo);
// 1 when the condition's state changed (the new state is stored), else 0; null gives 0.
int EvaluateCondition(Condition* condition);
Condition* FindConditionById(ConditionList& list, int id);
// The lines of a file read that begin with a non-empty quoted name: as many as the conditions or
// triggers it gives.
size_t CountNamedLines(TextFileLines& file);
// When the file in the temporary folder can be opened, replaces the list by its conditions
// (true); otherwise the list keeps its conditions. A reader of the files at every change passes
// the same `file` each time, so that its memory is used again.
bool ReadConditionFile(HOSTINFO* root, ConditionList& list, const char* fileName, TextFileLines& file);
bool ReadConditionFile(HOSTINFO* root, ConditionList& list, const char* fileName);
