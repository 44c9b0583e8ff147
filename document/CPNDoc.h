#pragma once
// The project document: the root object together with the automation it owns (macros,
// conditions, triggers, the calendar scheduler and the lock of the macro queue) and the three
// automation steps of the idle tick.

#include "CDocumentHost.h"

#include "../automation/Condition.h"
#include "../automation/FileStamp.h"
#include "../automation/MacroRecord.h"
#include "../automation/SchedulerContext.h"
#include "../automation/TempFileStamp.h"
#include "../automation/Trigger.h"

#include <mutex>

class CPNDoc : public CDocumentHost {
public:
    static constexpr const char* MACRO_FILE = "macro.asc";
    static constexpr const char* CONDITION_FILE = "condition.asc";
    static constexpr const char* TRIGGER_FILE = "trigger.asc";

    CPNDoc();
    ~CPNDoc();  // stops the scheduler before the lists and the lock go
    CPNDoc(const CPNDoc&) = delete;
    CPNDoc& operator=(const CPNDoc&) = delete;

    // Reloads the macro list when "macro.asc" changed, then runs every queued macro.
    void ProcessMacros();
    // Reads conditions and triggers again when "condition.asc" changed.
    void ReloadConditions();
    // Reads the triggers again when "trigger.asc" changed (nothing evaluated in that tick);
    // otherwise queues the macro of every trigger whose condition changed.
    void EvaluateTriggers();

    // Empties the lists and forgets the file stamps, so the next tick reads all three files.
    void ResetAutomation();

    SchedulerContext& GetSchedulerContext() { return m_scheduler; }
    const MacroList& GetMacroList() const { return m_macroList; }
    const ConditionList& GetConditionList() const { return m_conditionList; }
    const TriggerList& GetTriggerList() const { return m_triggerList; }

private:
    void RunMacro(const MacroQueueEntry& entry);

    MacroList m_macroList;
    ConditionList m_conditionList;
    TriggerList m_triggerList;  // points into m_conditionList
    std::mutex m_macroQueueLock;
    SchedulerContext m_scheduler{m_macroQueueLock};
    // Stamps of the files when they were last read, and their current ones.
    FileStamp m_macroStamp;
    FileStamp m_conditionStamp;
    FileStamp m_triggerStamp;
    TempFileStamp m_macroFile{MACRO_FILE};
    TempFileStamp m_conditionFile{CONDITION_FILE};
    TempFileStamp m_triggerFile{TRIGGER_FILE};
};
