#include "Trigger.h"

#include "PrefaultedMemory.h"
#include "TextFileLines.h"
#include "TextScanner.h"
#include "basalt.h"

#include <algorithm>
#include <vector>

namespace {

constexpr size_t TRACE_EXCERPT = 80;

// The first condition of each id, as FindConditionById finds it, without a search through the
// list per trigger: entries in id order, equal ids in list order.
template <class Entries, class Pointer>
void LinkByOrderedIds(TriggerList& list, Entries& entries, Pointer pointer)
{
    for (Trigger& trigger : list) {
        const auto found = std::lower_bound(entries.begin(), entries.end(), trigger.conditionId,
                                            [](const auto& entry, int id) { return entry.id < id; });
        trigger.condition = found != entries.end() && found->id == trigger.conditionId ? pointer(*found) : nullptr;
    }
}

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
    const auto byId = [](const auto& a, const auto& b) { return a.id < b.id; };
    // A list written in id order is searched as it stands.
    if (std::is_sorted(conditions.begin(), conditions.end(), byId)) {
        LinkByOrderedIds(list, conditions, [](Condition& condition) { return &condition; });
        return;
    }
    struct Entry {
        int id;
        Condition* condition;
    };
    std::vector<Entry> entries;
    entries.reserve(conditions.size());
    for (Condition& condition : conditions)
        entries.push_back({condition.id, &condition});
    std::stable_sort(entries.begin(), entries.end(), byId);
    LinkByOrderedIds(list, entries, [](const Entry& entry) { return entry.condition; });
}

bool ReadTriggerFile(TriggerList& list, ConditionList& conditions, const char* fileName)
{
    TextFileLines file;
    return ReadTriggerFile(list, conditions, fileName, file);
}

bool ReadTriggerFile(TriggerList& list, ConditionList& conditions, const char* fileName, TextFileLines& file)
{
    const bool opened = file.Read(a_MakeFullTempPathName(fileName));
    if (opened) {
        // Refilled in place: the memory of the last reading is used again.
        list.clear();
        list.reserve(file.LineCountBound());
        PrefaultForWrite(list.data(), list.capacity() * sizeof(Trigger));
        int lineNumber = 0;
        file.ForEach([&](std::string_view line) {
            ++lineNumber;
            Trigger& trigger = list.emplace_back();  // parsed in place
            if (ParseTriggerLine(line, trigger))
                return;
            list.pop_back();
            if (line.find_first_not_of(" \t") != std::string_view::npos)
                TRACE("trigger line %d skipped (expected \"name\" condition macro macro): %s\n", lineNumber,
                      std::string(line.substr(0, TRACE_EXCERPT)).c_str());
        });
    }
    LinkTriggers(list, conditions);
    return opened;
}
