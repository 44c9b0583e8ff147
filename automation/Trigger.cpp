#include "Trigger.h"

#include "TextFileLines.h"
#include "TextScanner.h"
#include "basalt.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr size_t TRACE_EXCERPT = 80;

}  // namespace

bool ParseTriggerLine(std::string_view line, Trigger& trigger)
{
    TextScanner scanner(line);
    Trigger parsed;
    std::string_view name;
    if (!scanner.Quoted(name) || name.empty())
        return false;
    parsed.name.assign(name.substr(0, CONDITION_NAME_LIMIT));
    // Each number is read only when all before it were.
    (void)(scanner.Int(parsed.conditionId) && scanner.Int(parsed.macroWhenTrue) && scanner.Int(parsed.macroWhenFalse));
    trigger = std::move(parsed);
    return true;
}

void LinkTriggers(TriggerList& list, ConditionList& conditions)
{
    // The first condition of each id, as FindConditionById finds it, without a search through the
    // list per trigger: ids in order, equal ids in list order.
    std::vector<std::pair<int, Condition*>> byId;
    byId.reserve(conditions.size());
    for (Condition& condition : conditions)
        byId.emplace_back(condition.id, &condition);
    std::stable_sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (Trigger& trigger : list) {
        const auto found = std::lower_bound(byId.begin(), byId.end(), trigger.conditionId,
                                            [](const auto& entry, int id) { return entry.first < id; });
        trigger.condition = found != byId.end() && found->first == trigger.conditionId ? found->second : nullptr;
    }
}

bool ReadTriggerFile(TriggerList& list, ConditionList& conditions, const char* fileName)
{
    TextFileLines file;
    const bool opened = file.Read(a_MakeFullTempPathName(fileName));
    if (opened) {
        TriggerList loaded;
        loaded.reserve(file.LineCountBound());
        int lineNumber = 0;
        file.ForEach([&](std::string_view line) {
            ++lineNumber;
            Trigger& trigger = loaded.emplace_back();  // parsed in place
            if (ParseTriggerLine(line, trigger))
                return;
            loaded.pop_back();
            if (line.find_first_not_of(" \t") != std::string_view::npos)
                TRACE("trigger line %d skipped (expected \"name\" condition macro macro): %s\n", lineNumber,
                      std::string(line.substr(0, TRACE_EXCERPT)).c_str());
        });
        list = std::move(loaded);
    }
    LinkTriggers(list, conditions);
    return opened;
}
