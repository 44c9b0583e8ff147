#include "Trigger.h"

#include "TextScanner.h"
#include "basalt.h"

#include <unordered_map>

namespace {

constexpr size_t TRACE_EXCERPT = 80;

}  // namespace

bool ParseTriggerLine(const std::string& line, Trigger& trigger)
{
    TextScanner scanner(line);
    Trigger parsed;
    std::string name;
    if (!scanner.Quoted(name) || name.empty())
        return false;
    parsed.name = Truncated(std::move(name), CONDITION_NAME_LIMIT);
    // Each number is read only when all before it were.
    (void)(scanner.Int(parsed.conditionId) && scanner.Int(parsed.macroWhenTrue) && scanner.Int(parsed.macroWhenFalse));
    trigger = std::move(parsed);
    return true;
}

void LinkTriggers(TriggerList& list, ConditionList& conditions)
{
    // The first condition of each id, as FindConditionById finds it, without a search per trigger.
    std::unordered_map<int, Condition*> byId;
    byId.reserve(conditions.size());
    for (Condition& condition : conditions)
        byId.emplace(condition.id, &condition);
    for (Trigger& trigger : list) {
        const auto found = byId.find(trigger.conditionId);
        trigger.condition = found == byId.end() ? nullptr : found->second;
    }
}

bool ReadTriggerFile(TriggerList& list, ConditionList& conditions, const char* fileName)
{
    TriggerList loaded;
    int lineNumber = 0;
    const BOOL opened = a_ReadLines(a_MakeFullTempPathName(fileName), [&](std::string& line) {
        ++lineNumber;
        Trigger trigger;
        if (ParseTriggerLine(line, trigger))
            loaded.push_back(std::move(trigger));
        else if (line.find_first_not_of(" \t") != std::string::npos)
            TRACE("trigger line %d skipped (expected \"name\" condition macro macro): %s\n", lineNumber,
                  line.substr(0, TRACE_EXCERPT).c_str());
    });
    if (opened)
        list = std::move(loaded);
    LinkTriggers(list, conditions);
    return opened;
}
