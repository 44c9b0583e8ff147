#pragma once
// Triggers of "trigger.asc": a condition and the macros to start when it becomes true or false.

#include "Condition.h"

#include <string>
#include <string_view>
#include <vector>

struct Trigger {
    ShortText name;
    Condition* condition = nullptr;  // into the condition list; none when no condition has the id
    int conditionId = 0;
    int macroWhenTrue = 0;
    int macroWhenFalse = 0;
};

using TriggerList = std::vector<Trigger>;

// One line: "name" conditionId macroWhenTrue macroWhenFalse; missing numbers are 0. False when
// not even the name can be read.
bool ParseTriggerLine(std::string_view line, Trigger& trigger);
// When the file can be opened, replaces the list by its triggers (true). Either way every trigger
// is linked to the condition with its id in `conditions`: the triggers point into that list and
// must follow it whenever it is read again. `file` as for ReadConditionFile.
bool ReadTriggerFile(TriggerList& list, ConditionList& conditions, const char* fileName, TextFileLines& file);
bool ReadTriggerFile(TriggerList& list, ConditionList& conditions, const char* fileName);
void LinkTriggers(TriggerList& list, ConditionList& conditions);
