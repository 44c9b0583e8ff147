#include "CPNDoc.h"

#include "basalt.h"

#include <array>

namespace {

// A changed stamp of an existing file; a file whose status cannot be read changes nothing.
bool Changed(TempFileStamp& file, FileStamp& known)
{
    const FileStamp now = file.Read();
    if (!now.exists || now == known)
        return false;
    known = now;
    return true;
}

}  // namespace

CPNDoc::CPNDoc() = default;

CPNDoc::~CPNDoc() { SchedulerStop(&m_scheduler); }

void CPNDoc::ProcessMacros()
{
    if (Changed(m_macroFile, m_macroStamp))
        LoadMacroList(m_macroList, MACRO_FILE);
    // The queue is moved out under the lock and run outside it: a macro may queue macros (they
    // run at the next tick) or stop the scheduler without waiting for itself.
    const MacroQueue due = TakeMacroQueue(&m_scheduler);
    for (const MacroQueueEntry& entry : due)
        RunMacro(entry);
}

void CPNDoc::RunMacro(const MacroQueueEntry& entry)
{
    MacroRecord record;
    FindMacro(m_macroList, entry.number, record);
    TRACE("start macro %d\n", entry.number);
    if (record.number == 0)
        return;
    std::array<char, REQUEST_TEXT_SIZE> line{};
    record.command.copy(line.data(), line.size() - 1);
    OnLoad(0, reinterpret_cast<long>(line.data()));
}

void CPNDoc::ReloadConditions()
{
    if (!Changed(m_conditionFile, m_conditionStamp))
        return;
    ReadConditionFile(this, m_conditionList, CONDITION_FILE);
    // The triggers point into the condition list just replaced.
    ReadTriggerFile(m_triggerList, m_conditionList, TRIGGER_FILE);
}

void CPNDoc::EvaluateTriggers()
{
    const FileStamp stamp = m_triggerFile.Read();
    if (!stamp.exists)
        return;
    if (!(stamp == m_triggerStamp)) {
        m_triggerStamp = stamp;
        ReadTriggerFile(m_triggerList, m_conditionList, TRIGGER_FILE);
        return;
    }
    for (Trigger& trigger : m_triggerList) {
        if (!EvaluateCondition(trigger.condition))
            continue;
        const int macro = trigger.condition->state ? trigger.macroWhenTrue : trigger.macroWhenFalse;
        if (macro == 0)
            continue;
        if (QueueMacro(&m_scheduler, macro, MACRO_FROM_TRIGGER))
            TRACE("storing macro %d from trigger\n", macro);
        else
            TRACE("macro %d from trigger dropped: the scheduler does not run\n", macro);
    }
}

void CPNDoc::ResetAutomation()
{
    m_triggerList.clear();
    m_conditionList.clear();
    m_macroList.clear();
    m_macroStamp = m_conditionStamp = m_triggerStamp = FileStamp{};
}
