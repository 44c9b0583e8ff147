// The automation files a project brings in its temporary folder (macros, conditions, triggers,
// appointments, holidays, day programs): one input read as each of them, every condition
// evaluated once, appointments and holidays matched against fixed moments, and every line
// through the time-rule, duration and weekday readers. The condition and trigger tables must hold
// one entry, in order and by name, for each line the input names one on.
#include "Appointment.h"
#include "CDocumentHost.h"
#include "CEntryBudget.h"
#include "Condition.h"
#include "DayProgram.h"
#include "FuzzSupport.h"
#include "Holiday.h"
#include "MacroRecord.h"
#include "TimeRuleText.h"
#include "Trigger.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The names of the entries a condition or trigger file gives, found apart from the readers: each
// line, or each LINE_PIECE_SIZE piece of a longer one, that begins with a double-quoted name of at
// least one byte gives one, named by the name's first CONDITION_NAME_LIMIT bytes.
std::vector<std::string> EntryNames(std::string_view text)
{
    std::vector<std::string> names;
    for (const std::string& line : fuzz::Lines(text))
        for (size_t at = 0; at < line.size(); at += LINE_PIECE_SIZE) {
            const std::string_view piece = std::string_view(line).substr(at, LINE_PIECE_SIZE);
            const size_t close = piece.find('"', 1);
            if (piece[0] == '"' && close != std::string_view::npos && close > 1)
                names.emplace_back(piece.substr(1, std::min(close - 1, CONDITION_NAME_LIMIT)));
        }
    return names;
}

template <class List>
void ExpectNames(const List& list, const std::vector<std::string>& names)
{
    if (list.size() != names.size())
        abort();
    for (size_t i = 0; i < names.size(); ++i)
        if (!(list[i].name == names[i]))
            abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    const char* name = "fuzz.asc";
    const std::string text = fuzz::Text(data, size);
    fuzz::Folder().write(std::string("Temp/") + name, text);
    const std::vector<std::string> names = EntryNames(text);
    // Within the tables' bound every entry is kept: each costs its record and at most its line.
    const bool allKept =
        size + names.size() * std::max(sizeof(Condition), sizeof(Trigger)) <= CEntryBudget::TABLE_BOUND;

    CDocumentHost root;
    ConditionList conditions;
    if (!ReadConditionFile(&root, conditions, name))
        abort();
    for (auto& condition : conditions)
        EvaluateCondition(&condition);
    TriggerList triggers;
    if (!ReadTriggerFile(triggers, conditions, name))
        abort();
    if (allKept) {
        ExpectNames(conditions, names);
        ExpectNames(triggers, names);
    }

    MacroList macros;
    LoadMacroList(macros, name);
    MacroRecord macro;
    FindMacro(macros, 1, macro);

    FileStamp stamp;
    auto appointments = std::make_unique<AppointmentSlots>();
    ReadAppointFile(name, *appointments, stamp);
    // Fixed moments, so a run does not depend on the clock: 2026-03-29 02:30 (a DST change in
    // Europe), and the last second of signed 32-bit time.
    for (int64_t now : {int64_t(1774751400), int64_t(0x7fffffff)})
        for (const Appointment& appointment : *appointments)
            AppointmentFires(appointment, now);
    auto holidays = std::make_unique<HolidaySlots>();
    ReadHolidayFile(name, *holidays, stamp);
    for (const CivilTime& date : {CivilTime{2026, 2, 29, 2, 30, 0, 0}, CivilTime{2038, 0, 19, 3, 14, 8, 2}})
        FindHoliday(*holidays, date);
    auto dayProgram = std::make_unique<DayProgramSlots>();
    ReadDayProgramFile(name, *dayProgram, stamp);
    SortDayProgram(*dayProgram);

    for (const std::string& line : fuzz::Lines(text)) {
        ParseTimeRuleText(line);
        ParseDuration(line);
        ParseWeekdayMask(line);
    }
    return 0;
}
