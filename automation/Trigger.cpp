#include "Trigger.h"

#include "CEntryBudget.h"
#include "TextFileLines.h"
#include "TextScanner.h"
#include "basalt.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr size_t TRACE_EXCERPT = 80;

// The first entry whose id is not below `id`, where every entry before `hint` is known to be below
// it: searched in steps that double from the hint. Triggers written in the order of their
// conditions find theirs a step from the last one's, without a search over the whole list that
// meets a new stretch of memory at every step.
template <class Iterator>
Iterator LowerBoundFrom(Iterator hint, Iterator last, int id)
{
    const auto below = [](const auto& entry, int value) { return entry.id < value; };
    Iterator low = hint;
    Iterator high = hint;
    std::ptrdiff_t step = 1;
    while (high != last && below(*high, id)) {
        low = std::next(high);
        high = last - low > step ? low + step : last;
        step *= 2;
    }
    return std::lower_bound(low, high, id, below);
}

// The first condition of each id, as FindConditionById finds it, without a search through the
// list per trigger: entries in id order, equal ids in list order.
template <class Entries, class Pointer>
void LinkByOrderedIds(TriggerList& list, Entries& entries, Pointer pointer)
{
    auto hint = entries.begin();
    for (Trigger& trigger : list) {
        // A smaller id than the last trigger's lies before the hint.
        if (hint != entries.begin() && !(std::prev(hint)->id < trigger.conditionId))
            hint = entries.begin();
        const auto found = LowerBoundFrom(hint, entries.end(), trigger.conditionId);
        trigger.condition = found != entries.end() && found->id == trigger.conditionId ? pointer(*found) : nullptr;
        hint = found;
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
    const std::string path = a_MakeFullTempPathName(fileName);
    const bool opened = file.Read(path);
    if (opened) {
        // Refilled in place: the memory of the last reading is used again.
        list.clear();
        CEntryBudget budget(path);
        budget.Reserve(list, CountNamedLines(file));
        size_t lineNumber = 0;
        file.ForEach([&](std::string_view line) {
            ++lineNumber;
            if (budget.Full())
                return;
            Trigger trigger;
            if (ParseTriggerLine(line, trigger)) {
                const size_t bytes = CEntryBudget::Bytes<Trigger>(trigger.name);
                budget.Keep(list, std::move(trigger), bytes, lineNumber);
            } else if (line.find_first_not_of(" \t") != std::string_view::npos) {
                TRACE("trigger line %zu skipped (expected \"name\" condition macro macro): %s\n", lineNumber,
                      std::string(line.substr(0, TRACE_EXCERPT)).c_str());
            }
        });
    }
    LinkTriggers(list, conditions);
    return opened;
}
