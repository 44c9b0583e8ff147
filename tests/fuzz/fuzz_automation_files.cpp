// The automation files a project brings in its temporary folder (macros, conditions, triggers,
// appointments, holidays, day programs): one input read as each of them, every condition
// evaluated once, appointments and holidays matched against fixed moments, and every line
// through the time-rule, duration and weekday readers.
#include "Appointment.h"
#include "CDocumentHost.h"
#include "Condition.h"
#include "DayProgram.h"
#include "FuzzSupport.h"
#include "Holiday.h"
#include "MacroRecord.h"
#include "TimeRuleText.h"
#include "Trigger.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    const char* name = "fuzz.asc";
    fuzz::Folder().write(std::string("Temp/") + name, fuzz::Text(data, size));

    CDocumentHost root;
    ConditionList conditions;
    ReadConditionFile(&root, conditions, name);
    for (auto& condition : conditions)
        EvaluateCondition(&condition);
    TriggerList triggers;
    ReadTriggerFile(triggers, conditions, name);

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

    for (const std::string& line : fuzz::Lines(fuzz::Text(data, size))) {
        ParseTimeRuleText(line);
        ParseDuration(line);
        ParseWeekdayMask(line);
    }
    return 0;
}
