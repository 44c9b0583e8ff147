#pragma once
// Where the event logger's writer hands each event it wrote when the events also go to the
// system journal. The fields are built here, so a test's own journal sees exactly what the
// system journal would receive.

#include "EventRecord.h"

#include <string>
#include <vector>

class EventJournal {
public:
    virtual ~EventJournal() = default;
    // Called on the logger's writer thread only.
    virtual void Send(const std::vector<std::string>& fields) = 0;

    // The journal priority of a level (syslog's 0 emerg .. 7 debug); every level up to 31.
    static int Priority(uint32_t level);
    // The event as "NAME=value" journal fields: MESSAGE, PRIORITY, SYSLOG_IDENTIFIER and the
    // columns under KELONET_ names.
    static std::vector<std::string> Fields(const EventRecord& record);
};
